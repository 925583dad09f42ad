#pragma once
// Position, rotation and scale of a scene object relative to its parent, and the hierarchy.
#include <string_view>

#include "stage/core/Component.h"
#include "stage/math/Matrix4x4.h"
#include "stage/math/Quaternion.h"
#include "stage/math/Vector.h"
#include "stage/reflect/TypeRegistry.h"

namespace Stage {

class RectTransform;

enum class Space { World, Self };

class Transform : public Component {
 public:
  static constexpr const char* kTypeName = "Transform";
  static void Reflect(TypeBuilder<Transform>& t);

  // Local values.
  [[nodiscard]] virtual Vector3 localPosition() const { return localPosition_; }
  virtual void setLocalPosition(Vector3 p) {
    if (p == localPosition_) return;
    localPosition_ = p;
    MarkDirty();
  }
  [[nodiscard]] Quaternion localRotation() const { return localRotation_; }
  void setLocalRotation(Quaternion q) {
    q = q.Normalized();
    if (q == localRotation_) return;
    localRotation_ = q;
    MarkDirty();
  }
  [[nodiscard]] Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vector3 degrees) { setLocalRotation(Quaternion::Euler(degrees)); }
  [[nodiscard]] Vector3 localScale() const { return localScale_; }
  void setLocalScale(Vector3 s) {
    if (s == localScale_) return;
    localScale_ = s;
    MarkDirty();
  }
  // The rect transform this is, or null for a plain one (no cast needed).
  [[nodiscard]] RectTransform* asRect();
  [[nodiscard]] const RectTransform* asRect() const;

  // World values.
  [[nodiscard]] Vector3 position() const { return localToWorldMatrix().GetPosition(); }
  void setPosition(Vector3 world);
  [[nodiscard]] Quaternion rotation() const;
  void setRotation(Quaternion world);
  [[nodiscard]] Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vector3 degrees) { setRotation(Quaternion::Euler(degrees)); }
  [[nodiscard]] Vector3 lossyScale() const;
  [[nodiscard]] Vector3 forward() const { return rotation() * Vector3::forward(); }
  [[nodiscard]] Vector3 right() const { return rotation() * Vector3::right(); }
  [[nodiscard]] Vector3 up() const { return rotation() * Vector3::up(); }

  [[nodiscard]] Matrix4x4 localMatrix() const { return Matrix4x4::TRS(localPosition(), localRotation_, localScale_); }
  [[nodiscard]] Matrix4x4 localToWorldMatrix() const;
  [[nodiscard]] Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }

  // Conversions between this transform's local space and world space.
  [[nodiscard]] Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
  [[nodiscard]] Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
  // Directions rotate only; vectors also scale.
  [[nodiscard]] Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  [[nodiscard]] Vector3 InverseTransformDirection(Vector3 d) const { return rotation().Inverse() * d; }
  [[nodiscard]] Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }
  [[nodiscard]] Vector3 InverseTransformVector(Vector3 v) const { return worldToLocalMatrix().MultiplyVector(v); }

  void Translate(Vector3 offset, Space space = Space::Self);
  void Rotate(Vector3 eulerDegrees, Space space = Space::Self);
  void Rotate(Vector3 axis, float degrees, Space space = Space::Self);
  void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::up());
  void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }

  // Hierarchy.
  [[nodiscard]] Transform* parent() const;
  void SetParent(Transform* parent, bool worldPositionStays = true);
  [[nodiscard]] Transform& root() const;
  [[nodiscard]] int childCount() const;
  [[nodiscard]] Transform& GetChild(int index) const;
  // A descendant by a path of names separated by "/", or null.
  [[nodiscard]] Transform* Find(std::string_view path) const;
  [[nodiscard]] bool IsChildOf(const Transform& ancestor) const;

  // Order among the parent's children (or the scene's roots).
  [[nodiscard]] int GetSiblingIndex() const;
  // A negative index makes it first; one at or past the end makes it last.
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

 protected:
  friend class SceneObject;
  // World values of this transform and everything below it must be worked out again. The
  // cache of a transform is only ever clean when its parent's is, so marking stops at a
  // transform that is dirty already (unless forced, for a transform that replaced another).
  // Inline: tweens and layouts write transforms whose cache is dirty already every frame.
  void MarkDirty(bool force = false) {
    if (worldDirty_ && !force) return;
    MarkTreeDirty();
  }
  // The laid-out rectangles of this rect transform and of those below it must be worked out
  // again (anchors, pivot or size changed, or the parent did), by the same rule. A plain
  // transform has no rectangle: it only passes the mark on.
  void MarkLayoutDirty(bool force = false);

  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_ = Vector3::one();
  bool isRect_ = false;
  mutable bool layoutDirty_ = true;

 private:
  void MarkTreeDirty();

  mutable Matrix4x4 world_;
  mutable bool worldDirty_ = true;
};

}  // namespace Stage
