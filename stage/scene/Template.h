#pragma once
// A template object: a tree kept outside every scene, copied by instantiation.
#include <memory>

#include "stage/core/Instantiate.h"
#include "stage/core/SceneObject.h"
#include "stage/scene/ObjectFile.h"

namespace Stage {

class Template final : public Object {
 public:
  explicit Template(std::unique_ptr<SceneObject> root) : Object(root->name()), root_(std::move(root)) {}

  // A template from file text, or why the file does not read.
  [[nodiscard]] static Result<std::shared_ptr<Template>> Read(std::string_view text, std::string_view fileName,
                                                              const ObjectFileOptions& options = {}) {
    auto root = ReadTemplate(text, fileName, options);
    if (!root) return root.failure();
    return std::make_shared<Template>(std::move(*root));
  }

  [[nodiscard]] const SceneObject& root() const { return *root_; }

 private:
  std::unique_ptr<SceneObject> root_;
};

inline SceneObject& Instantiate(const Template& original) { return Instantiate(original.root()); }
inline SceneObject& Instantiate(const Template& original, Transform& parent, bool worldPositionStays = false) {
  return Instantiate(original.root(), parent, worldPositionStays);
}

}  // namespace Stage
