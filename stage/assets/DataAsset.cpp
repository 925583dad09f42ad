#include "stage/assets/DataAsset.h"

namespace Stage {

namespace {
struct Table {
  std::mutex mutex;
  std::map<std::string, DataTypes::Reader, std::less<>> readers;
};
Table& Readers() {
  static Table table;
  return table;
}
}  // namespace

void DataTypes::Add(const std::string& typeName, Reader reader) {
  auto& table = Readers();
  std::lock_guard lock(table.mutex);
  table.readers[typeName] = std::move(reader);
}

bool DataTypes::IsRegistered(std::string_view typeName) {
  auto& table = Readers();
  std::lock_guard lock(table.mutex);
  return table.readers.contains(typeName);
}

std::shared_ptr<DataAsset> DataTypes::Read(const Json& file, std::string name, const JsonReadOptions& options,
                                           std::string& error) {
  if (!file.is_object() || !file.contains("type") || !file["type"].is_string()) {
    error = "a data file needs a \"type\" text naming its struct";
    return nullptr;
  }
  for (const auto& [key, ignored] : file.items())
    if (key != "type" && key != "data") {
      error = "unknown member \"" + key + "\" (a data file holds \"type\" and \"data\")";
      return nullptr;
    }
  const auto typeName = file["type"].get<std::string>();
  Reader reader;
  {
    auto& table = Readers();
    std::lock_guard lock(table.mutex);
    auto it = table.readers.find(typeName);
    if (it == table.readers.end()) {
      error = "data type \"" + typeName + "\" is not registered";
      return nullptr;
    }
    reader = it->second;
  }
  static const Json kEmpty = Json::object();
  return reader(std::move(name), file.contains("data") ? file["data"] : kEmpty, options, error);
}

}  // namespace Stage
