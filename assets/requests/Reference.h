#pragma once
// A reference count with a name, and the scene objects whose lifetime holds it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stage/core/SceneObject.h"
#include "stage/object/Ref.h"

namespace hoard {

class Reference {
 public:
  virtual ~Reference() = default;

  std::string name;
  std::int32_t refCount = 0;

  virtual void Retain() { ++refCount; }
  // Below zero is logged and left there: it marks a release too many.
  virtual void Release();
  [[nodiscard]] bool IsUnused() const { return refCount < 1; }

  // Binds the request to a scene object: the list of objects holds one reference together,
  // taken over from the holder that binds first; later bindings give their holder's back.
  void Require(Stage::SceneObject& object);
  // False when there is no list or the object is not in it; the count stays.
  bool Dequire(const Stage::SceneObject& object);
  // Drops destroyed objects from the front; an emptied list gives its reference back.
  void UpdateRequires();
  [[nodiscard]] std::size_t requireCount() const { return _requires ? _requires->size() : 0; }

 private:
  std::optional<std::vector<Stage::Ref<Stage::SceneObject>>> _requires;
};

}  // namespace hoard
