/*
 * Turns a JSON data file into a typed record: it checks the outer shape, looks the type up in the
 * registry, reads the fields into a dynamic value and has the type build its record from that.
 */
#include "stage/assets/DataAsset.h"

namespace Stage {

std::shared_ptr<DataAsset> DataAsset::Read(const Json& file, std::string name, const JsonReadOptions& options,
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
  const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
  // A registered type that is not a record is refused with the same message as an unknown name.
  if (!type || type->kind != TypeKind::Record) {
    error = "data type \"" + typeName + "\" is not registered";
    return nullptr;
  }
  // A file without "data" is read as if it held an empty object, so the field rules of the mapper
  // still apply.
  static const Json kEmpty = Json::object();
  Value value;
  if (!ReadJsonValue(file.contains("data") ? file["data"] : kEmpty, *type->recordType, options, "/data", value, error))
    return nullptr;
  std::string problem;
  auto record = type->makeRecord(value, problem);
  if (!record) {
    error = "/data: " + problem;
    return nullptr;
  }
  return std::make_shared<DataAsset>(std::move(name), *type, std::move(record));
}

}  // namespace Stage
