#pragma once
// A list of shader variants to prepare before they are first drawn, so the first frame that
// needs one does not stall. File form (".warmup.json"):
//   {"variants": [{"shader": "UI/Default", "keywords": ["CLIP_RECT"]}]}
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "stage/assets/AssetKinds.h"
#include "stage/object/Object.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/reflect/ValueJson.h"

namespace Stage {

struct ShaderVariant {
  std::string shader;
  std::vector<std::string> keywords;
  static void Reflect(StructBuilder<ShaderVariant>& s) {
    s.Field("shader", &ShaderVariant::shader).Field("keywords", &ShaderVariant::keywords);
  }
};

struct ShaderWarmupFile {
  std::vector<ShaderVariant> variants;
  static void Reflect(StructBuilder<ShaderWarmupFile>& s) { s.Field("variants", &ShaderWarmupFile::variants); }
};

class ShaderWarmup final : public Object {
 public:
  static constexpr const char* kTypeName = KindName(AssetKind::ShaderWarmup);
  // How a render back end prepares one variant; the null back end needs none.
  using Prepare = std::function<void(const ShaderVariant&)>;

  ShaderWarmup(std::string name, std::vector<ShaderVariant> variants)
      : Object(std::move(name)), variants_(std::move(variants)) {}

  [[nodiscard]] std::span<const ShaderVariant> variants() const { return variants_; }
  [[nodiscard]] int variantCount() const { return static_cast<int>(variants_.size()); }
  [[nodiscard]] bool isWarmedUp() const { return warmedUp_; }
  // Prepares every variant once; later calls do nothing.
  void WarmUp(const Prepare& prepare = {}) {
    if (warmedUp_) return;
    if (prepare)
      for (const auto& v : variants_) prepare(v);
    warmedUp_ = true;
  }

 private:
  std::vector<ShaderVariant> variants_;
  bool warmedUp_ = false;
};

}  // namespace Stage
