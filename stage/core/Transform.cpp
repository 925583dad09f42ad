/*
 * Derives world values from the local position, rotation and scale by going up through the
 * parents. The world matrix is cached behind a dirty flag that MarkTreeDirty hands down the tree,
 * while world rotation and scale are computed on each call. World setters convert into the
 * parent's space and end in the local setters. The hierarchy itself lives in SceneObject, so
 * parent, child and sibling calls go there, and Reflect offers these operations by name to files
 * and scripts.
 */
#include "stage/core/Transform.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "stage/core/RectTransform.h"
#include "stage/core/Scene.h"
#include "stage/core/SceneObject.h"

namespace Stage {

void Transform::Reflect(TypeBuilder<Transform>& t) {
  // Files keep the local values; scripts also see the world values and the hierarchy.
  t.Base<Component>()
      .Property("localPosition", &Transform::localPosition, &Transform::setLocalPosition)
      .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::setLocalEulerAngles)
      .Property("localScale", &Transform::localScale, &Transform::setLocalScale)
      .ScriptProperty("position", &Transform::position, &Transform::setPosition)
      .ScriptProperty("rotation", &Transform::rotation, &Transform::setRotation)
      .ScriptProperty("eulerAngles", &Transform::eulerAngles, &Transform::setEulerAngles)
      .ScriptProperty("localRotation", &Transform::localRotation, &Transform::setLocalRotation)
      .ScriptProperty("lossyScale", &Transform::lossyScale)
      .ScriptProperty("forward", &Transform::forward)
      .ScriptProperty("right", &Transform::right)
      .ScriptProperty("up", &Transform::up)
      .ScriptProperty("parent", &Transform::parent, [](Transform& self, Transform* p) { self.SetParent(p); })
      .ScriptProperty("childCount", &Transform::childCount)
      .Method("SetParent",
              [](Transform& self, Transform* parent, std::optional<bool> worldPositionStays) {
                // A script that leaves the argument out keeps the world values.
                self.SetParent(parent, worldPositionStays.value_or(true));
              })
      .Method("GetChild",
              [](const Transform& self, int index) -> Transform* {
                // Tested here so that a script gets a CallError; GetChild itself would throw
                // std::out_of_range.
                if (index < 0 || index >= self.childCount())
                  throw CallError("child index " + std::to_string(index) + " is out of range");
                return &self.GetChild(index);
              })
      .Method("Find", &Transform::Find)
      .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
      .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
      .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
      .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
      .Method("TransformPoint", &Transform::TransformPoint)
      .Method("InverseTransformPoint", &Transform::InverseTransformPoint)
      .Method("Translate", [](Transform& self, Vector3 offset) { self.Translate(offset); })
      .Method("IsChildOf", &Transform::IsChildOf);
}

// The cast checks nothing, so isRect_ may be true only in an object that really is a
// RectTransform.
RectTransform* Transform::asRect() { return isRect_ ? static_cast<RectTransform*>(this) : nullptr; }
const RectTransform* Transform::asRect() const { return isRect_ ? static_cast<const RectTransform*>(this) : nullptr; }

// Recursion ends at the first clean ancestor or at the root. The parent stands on the left, so
// local values apply first: with no rotation and unit scale, a child at local (1,0,0) under a
// parent at (10,0,0) lands at (11,0,0). Though const, the call writes the cache.
Matrix4x4 Transform::localToWorldMatrix() const {
  if (worldDirty_) {
    const Transform* p = parent();
    world_ = p ? p->localToWorldMatrix() * localMatrix() : localMatrix();
    worldDirty_ = false;
  }
  return world_;
}

void Transform::MarkTreeDirty() {
  worldDirty_ = true;
  for (const auto& child : sceneObject().children()) child->transform().MarkDirty();
}

// A plain transform has no layout flag and just passes the mark on to the rects below. A rect
// already marked ends the walk, as its subtree was marked with it. Force overrides that for this
// node alone and is meant for a tree that has just been attached or given a new transform.
void Transform::MarkLayoutDirty(bool force) {
  if (isRect_) {
    if (layoutDirty_ && !force) return;
    layoutDirty_ = true;
  }
  for (const auto& child : sceneObject().children()) child->transform().MarkLayoutDirty();
}

// Under an unrotated parent at (10,0,0) with unit scale, world (12,0,0) is stored as local
// (2,0,0).
void Transform::setPosition(Vector3 world) {
  const Transform* p = parent();
  setLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

Quaternion Transform::rotation() const {
  const Transform* p = parent();
  return p ? p->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(Quaternion world) {
  const Transform* p = parent();
  // Undoes rotation(), which is parent times local, so the inverse must stand on the left. With
  // the parent at 90 degrees about y, a world rotation of 120 about y gives local 30.
  setLocalRotation(p ? p->rotation().Inverse() * world : world);
}

// Multiplies axis by axis: parent (2,1,1) and local (3,1,1) give (6,1,1). Rotations between the
// levels are ignored, so a skew from a turned, unevenly scaled parent does not show.
Vector3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? Vector3::Scale(p->lossyScale(), localScale_) : localScale_;
}

void Transform::Translate(Vector3 offset, Space space) {
  // A Self offset is turned into a world direction first, so both spaces end in the same world
  // move.
  if (space == Space::Self) offset = TransformDirection(offset);
  setPosition(position() + offset);
}

void Transform::Rotate(Vector3 eulerDegrees, Space space) {
  const Quaternion delta = Quaternion::Euler(eulerDegrees);
  // Multiplying on the right turns about the object's own axes, on the left about the world axes;
  // swapping the operands would swap the two meanings.
  if (space == Space::Self)
    setLocalRotation(localRotation_ * delta);
  else
    setRotation(delta * rotation());
}

void Transform::Rotate(Vector3 axis, float degrees, Space space) {
  const Quaternion delta = Quaternion::AngleAxis(degrees, axis);
  if (space == Space::Self)
    setLocalRotation(localRotation_ * delta);
  else
    setRotation(delta * rotation());
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
  const Vector3 direction = worldTarget - position();
  // At a distance under about 1e-6 there is no usable direction, and the rotation stays as it was.
  if (direction.SqrMagnitude() < 1e-12f) return;
  setRotation(Quaternion::LookRotation(direction, worldUp));
}

Transform* Transform::parent() const {
  SceneObject* p = sceneObject().parent();
  return p ? &p->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  sceneObject().SetParent(parent ? &parent->sceneObject() : nullptr, worldPositionStays);
}

Transform& Transform::root() const {
  const SceneObject* o = &sceneObject();
  while (o->parent()) o = o->parent();
  return o->transform();
}

int Transform::childCount() const { return static_cast<int>(sceneObject().children().size()); }

Transform& Transform::GetChild(int index) const {
  const auto children = sceneObject().children();
  if (index < 0 || static_cast<std::size_t>(index) >= children.size())
    throw std::out_of_range("child index " + std::to_string(index) + " out of range");
  return children[static_cast<std::size_t>(index)]->transform();
}

// Takes the first child with a matching name at each level and does not go back: if two children
// are called "Arm" and only the second has a "Hand", "Arm/Hand" gives null. An empty path gives
// this transform. Inactive children are found too.
Transform* Transform::Find(std::string_view path) const {
  const SceneObject* current = &sceneObject();
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (const auto& child : current->children())
      if (child->name() == name) {
        next = child.get();
        break;
      }
    if (!next) return nullptr;
    current = next;
    // After a trailing slash the rest is empty, so "Arm/" finds the same child as "Arm".
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return &current->transform();
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent())
    if (t == &ancestor) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  const SceneObject& self = sceneObject();
  // A detached root is in no list, and Siblings() would throw for it.
  if (!self.parent() && !self.scene()) return 0;
  return static_cast<int>(self.SiblingIndex(self.Siblings()));
}

// The index is the place after the move: in A, B, C, D, moving A to 2 leaves B, C, D after the
// erase and gives B, C, A, D. Out-of-range values are clamped, here -5 to 0 and 99 to 3.
void Transform::SetSiblingIndex(int index) {
  SceneObject& self = sceneObject();
  if (!self.parent() && !self.scene()) return;
  auto& siblings = self.Siblings();
  const int from = GetSiblingIndex();
  const int last = static_cast<int>(siblings.size()) - 1;
  const int to = std::clamp(index, 0, last);
  if (from == to) return;
  // Tells a RefreshActive walk over the parent's children that their indices have shifted. Roots
  // have no such counter.
  if (SceneObject* parent = self.parent()) parent->Reshaped();
  auto moving = std::move(siblings[static_cast<std::size_t>(from)]);
  siblings.erase(siblings.begin() + from);
  siblings.insert(siblings.begin() + to, std::move(moving));
}

void Transform::SetAsLastSibling() {
  SceneObject& self = sceneObject();
  if (!self.parent() && !self.scene()) return;
  SetSiblingIndex(static_cast<int>(self.Siblings().size()) - 1);
}

}  // namespace Stage
