#pragma once
// Data assets: a reflected struct read from a file through the record mapper. File form
// (".data.json"): {"type": "<registered name>", "data": {<the struct's fields>}}; asset fields
// inside (sprites, textures, other data assets) name assets by path.
//
//   struct AtlasData { std::vector<SpriteEntry> sprites; static void Reflect(StructBuilder<AtlasData>&); };
//   DataTypes::Register<AtlasData>("AtlasData");
//   auto atlas = bundle->LoadAsset<DataAssetOf<AtlasData>>("Assets/Res/ui/tiles.data.json");
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>

#include "stage/assets/AssetKinds.h"
#include "stage/core/Object.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/reflect/ValueJson.h"

namespace Stage {

class DataAsset : public Object {
 public:
  static constexpr const char* kTypeName = KindName(AssetKind::Data);

  // The registered name of the struct it holds.
  [[nodiscard]] const std::string& typeName() const { return typeName_; }
  // The record, when it is a T.
  template <ReflectedStruct T>
  [[nodiscard]] const T* As() const;
  template <ReflectedStruct T>
  [[nodiscard]] T* As();
  // The record as a dynamic value (dumps, scripts).
  [[nodiscard]] virtual Value ToValue() const = 0;

 protected:
  DataAsset(std::string name, std::string typeName) : Object(std::move(name)), typeName_(std::move(typeName)) {}

 private:
  std::string typeName_;
};

template <ReflectedStruct T>
class DataAssetOf final : public DataAsset {
 public:
  DataAssetOf(std::string name, std::string typeName, T record)
      : DataAsset(std::move(name), std::move(typeName)), value(std::move(record)) {}
  [[nodiscard]] Value ToValue() const override { return Codec<T>::To(value); }
  T value;
};

template <ReflectedStruct T>
const T* DataAsset::As() const {
  const auto* typed = dynamic_cast<const DataAssetOf<T>*>(this);
  return typed ? &typed->value : nullptr;
}
template <ReflectedStruct T>
T* DataAsset::As() {
  auto* typed = dynamic_cast<DataAssetOf<T>*>(this);
  return typed ? &typed->value : nullptr;
}

// The struct types data files may name: the record mapper's side of the reflection table.
class DataTypes {
 public:
  using Reader = std::function<std::shared_ptr<DataAsset>(std::string name, const Json& data,
                                                          const JsonReadOptions& options, std::string& error)>;

  // Registers T under `typeName`; registering the same name again replaces the reader.
  template <ReflectedStruct T>
  static void Register(std::string typeName) {
    Add(typeName, [typeName](std::string name, const Json& data, const JsonReadOptions& options,
                             std::string& error) -> std::shared_ptr<DataAsset> {
      Value value;
      if (!ReadJsonValue(data, Codec<T>::Type(), options, "/data", value, error)) return nullptr;
      T record{};
      if (auto problem = Codec<T>::From(value, record); !problem.empty()) {
        error = "/data: " + problem;
        return nullptr;
      }
      return std::make_shared<DataAssetOf<T>>(std::move(name), typeName, std::move(record));
    });
  }
  [[nodiscard]] static bool IsRegistered(std::string_view typeName);

  // Reads a data file; null with `error` set on a bad shape, an unknown type or a bad field.
  [[nodiscard]] static std::shared_ptr<DataAsset> Read(const Json& file, std::string name,
                                                       const JsonReadOptions& options, std::string& error);

 private:
  static void Add(const std::string& typeName, Reader reader);
};

}  // namespace Stage
