#pragma once
// A loaded scene: its root objects, in sibling order.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "stage/object/Object.h"

namespace Stage {

class SceneObject;

class Scene final : public Object {
 public:
  explicit Scene(std::string name, std::string path = {});
  ~Scene() override;

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] bool isLoaded() const { return loaded_; }
  [[nodiscard]] std::span<const std::unique_ptr<SceneObject>> roots() const { return roots_; }
  [[nodiscard]] int rootCount() const { return static_cast<int>(roots_.size()); }

  // Takes a detached tree as its last root; lifecycle calls run when the scene is loaded.
  SceneObject& Add(std::unique_ptr<SceneObject> root);

 private:
  friend class SceneObject;
  friend class SceneManager;
  void SetLoaded(bool loaded);

  std::string path_;
  bool loaded_ = false;
  std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace Stage
