#pragma once
// A file's contents as they are: text, or the same bytes.
#include <cstdint>
#include <span>
#include <string>

#include "stage/assets/AssetKinds.h"
#include "stage/object/Object.h"

namespace Stage {

class TextAsset final : public Object {
 public:
  static constexpr const char* kTypeName = KindName(AssetKind::Text);

  TextAsset(std::string name, std::string contents) : Object(std::move(name)), contents_(std::move(contents)) {}

  [[nodiscard]] const std::string& text() const { return contents_; }
  [[nodiscard]] std::span<const std::uint8_t> bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(contents_.data()), contents_.size()};
  }

 private:
  std::string contents_;
};

}  // namespace Stage
