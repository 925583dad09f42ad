#pragma once
// Data assets: a record of a registered struct, read from a file through the record mapper.
// File form (".data.json"): {"type": "<registered name>", "data": {<the struct's fields>}};
// asset fields inside (sprites, textures, other data assets) name assets by path. A struct
// becomes a data type by naming itself and registering with the type:
//
//   struct AtlasData { static constexpr const char* kTypeName = "AtlasData"; ...
//                      static void Reflect(StructBuilder<AtlasData>&); };
//   const Stage::Registration<AtlasData> kAtlasDataRegistration;  // in AtlasData.cpp
//   const AtlasData* atlas = bundle->LoadAsset<DataAsset>("Assets/Res/ui/tiles.data.json")->As<AtlasData>();
#include <memory>
#include <string>
#include <typeinfo>

#include "stage/assets/AssetKinds.h"
#include "stage/object/Object.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/reflect/ValueJson.h"

namespace Stage {

class DataAsset final : public Object {
 public:
  static constexpr const char* kTypeName = KindName(AssetKind::Data);

  // `record` is a value of the record type `type` describes.
  DataAsset(std::string name, const TypeInfo& type, std::shared_ptr<void> record)
      : Object(std::move(name)), type_(&type), record_(std::move(record)) {}

  // Reads a data file; null with `error` set on a bad shape, an unknown type or a bad field.
  [[nodiscard]] static std::shared_ptr<DataAsset> Read(const Json& file, std::string name,
                                                       const JsonReadOptions& options, std::string& error);

  // The registered name of the struct it holds.
  [[nodiscard]] const std::string& typeName() const { return type_->name; }
  // The record, when it is a T.
  template <class T>
  [[nodiscard]] const T* As() const {
    return type_->cppType == typeid(T) ? static_cast<const T*>(record_.get()) : nullptr;
  }
  template <class T>
  [[nodiscard]] T* As() {
    return type_->cppType == typeid(T) ? static_cast<T*>(record_.get()) : nullptr;
  }
  // The record as a dynamic value (dumps, scripts).
  [[nodiscard]] Value ToValue() const { return type_->recordValue(record_.get()); }

 private:
  const TypeInfo* type_;
  std::shared_ptr<void> record_;
};

}  // namespace Stage
