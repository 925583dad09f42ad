#pragma once
// What an injection binds: a scene object or a component (by reference, so it reads as
// null once destroyed) or a shared asset.
#include <memory>
#include <string>

#include "stage/object/Object.h"
#include "stage/object/Ref.h"
#include "stage/reflect/Codec.h"

namespace scriptExt {

struct InjectedObject {
  Stage::Ref<Stage::Object> object;
  std::shared_ptr<Stage::Object> asset;

  InjectedObject() = default;
  explicit InjectedObject(Stage::Object* o) : object(o) {}
  explicit InjectedObject(std::shared_ptr<Stage::Object> a) : asset(std::move(a)) {}

  [[nodiscard]] Stage::Object* get() const { return asset ? asset.get() : object.get(); }
};

}  // namespace scriptExt

namespace Stage {

// In files an object reference inside the same tree; in memory also an asset.
template <>
struct Codec<scriptExt::InjectedObject> {
  static const ValueType& Type() {
    static const ValueType type{
        .kind = ValueKind::ObjectRef, .name = "object", .accepts = [](const Object&) { return true; }};
    return type;
  }
  static Value To(const scriptExt::InjectedObject& v) {
    if (v.asset) return AssetValue{v.asset, {}};
    return Ref<Object>(v.object.get());
  }
  static std::string From(const Value& v, scriptExt::InjectedObject& out) {
    if (v.IsNull()) return out = {}, std::string{};
    if (const auto* ref = v.Get<Ref<Object>>()) return out = scriptExt::InjectedObject(ref->get()), std::string{};
    if (const auto* asset = v.Get<AssetValue>()) return out = scriptExt::InjectedObject(asset->asset), std::string{};
    return std::string("expected an object, got ") + KindName(v);
  }
};

}  // namespace Stage
