#pragma once
// The kind of object a load asks for: a name for messages and a test of loaded objects.
// `AssetType::Of<Texture2D>()` asks for a texture; `AssetType::Any()` takes the file's main
// asset whatever it is. A field's value type converts too, so templates ask for what fits.
#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "stage/assets/AssetKinds.h"
#include "stage/object/Object.h"
#include "stage/reflect/ValueType.h"

namespace Stage {

class Template;

// The name an asset class goes by in messages: its kTypeName, or a name given here for
// classes of other folders.
template <class T>
struct AssetTypeName {
  static constexpr const char* value = T::kTypeName;
};
template <>
struct AssetTypeName<Template> {
  static constexpr const char* value = KindName(AssetKind::Template);
};

class AssetType {
 public:
  using Test = bool (*)(const Object&);

  template <class T>
  requires std::derived_from<T, Object>
  [[nodiscard]] static AssetType Of() {
    return AssetType(AssetTypeName<T>::value, [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; });
  }
  [[nodiscard]] static AssetType Any() { return AssetType("Object", nullptr); }
  // The type a kind's name stands for ("Texture2D", "Sprite"; "Object" for any), as scripts
  // name it; none for other names.
  [[nodiscard]] static std::optional<AssetType> Named(std::string_view name);
  // What an asset field of this value type accepts.
  [[nodiscard]] static AssetType ForField(const ValueType& type);

  [[nodiscard]] std::string_view name() const { return name_; }
  [[nodiscard]] bool isAny() const { return !test_ && !fieldTest_; }
  [[nodiscard]] bool Accepts(const Object& object) const {
    if (test_) return test_(object);
    if (fieldTest_) return fieldTest_(object);
    return true;
  }

 private:
  AssetType(std::string_view name, Test test) : name_(name), test_(test) {}
  std::string_view name_;  // static text: type names live for the program
  Test test_ = nullptr;
  std::function<bool(const Object&)> fieldTest_;
};

inline AssetType AssetType::ForField(const ValueType& type) {
  AssetType result(type.name.empty() ? std::string_view("asset") : std::string_view(type.name), nullptr);
  result.fieldTest_ = type.accepts;
  return result;
}

}  // namespace Stage
