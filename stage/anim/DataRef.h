#pragma once
// A field holding a data asset of one record type (a clip, a controller): files name it by
// asset path like any asset, and only a data asset of that type is accepted.
#include <memory>
#include <string>

#include "stage/assets/DataAsset.h"
#include "stage/reflect/Codec.h"

namespace Stage {

template <class T>
class DataRef {
 public:
  DataRef() = default;
  // Holds nothing when `asset` holds another type.
  DataRef(std::shared_ptr<DataAsset> asset)  // NOLINT: implicit, as a plain asset pointer is
      : record_(asset ? asset->template As<T>() : nullptr), asset_(record_ ? std::move(asset) : nullptr) {}

  [[nodiscard]] const T* get() const { return record_; }
  [[nodiscard]] const T* operator->() const { return get(); }
  [[nodiscard]] const T& operator*() const { return *get(); }
  explicit operator bool() const { return record_ != nullptr; }
  [[nodiscard]] const std::shared_ptr<DataAsset>& asset() const { return asset_; }
  // The asset's own name; empty when none is held.
  [[nodiscard]] const std::string& name() const {
    static const std::string kNone;
    return asset_ ? asset_->name() : kNone;
  }
  bool operator==(const DataRef& other) const { return asset_ == other.asset_; }

 private:
  const T* record_ = nullptr;  // inside the asset, which the handle keeps alive
  std::shared_ptr<DataAsset> asset_;
};

template <class T>
struct Codec<DataRef<T>> {
  static const ValueType& Type() {
    static const ValueType type{
        .kind = ValueKind::Asset, .name = std::string(T::kTypeName), .accepts = [](const Object& o) {
          const auto* data = dynamic_cast<const DataAsset*>(&o);
          return data && data->As<T>();
        }};
    return type;
  }
  static Value To(const DataRef<T>& v) { return AssetValue{v.asset(), {}}; }
  static std::string From(const Value& v, DataRef<T>& out) {
    if (v.IsNull()) return out = {}, std::string{};
    const auto* asset = v.Get<AssetValue>();
    if (!asset) return detail::Expected("an asset", v);
    if (!asset->asset) return out = {}, std::string{};
    auto data = std::dynamic_pointer_cast<DataAsset>(asset->asset);
    if (!data || !data->As<T>())
      return "the asset \"" + asset->path + "\" is not " + std::string(T::kTypeName) + " data";
    out = DataRef<T>(std::move(data));
    return {};
  }
};

}  // namespace Stage
