#pragma once
// The view manager: owns the five layer roots, each with the camera that draws it, and opens
// views on them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/Const.h"
#include "framework/pattern/Singleton.h"
#include "stage/core/RectTransform.h"
#include "stage/core/Transform.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/render/Camera.h"
#include "ui/views/UIView.h"

namespace Framework::UI {

class UIManager final : public Framework::Pattern::Singleton::SingletonBehavior<UIManager> {
 public:
  static constexpr const char* kTypeName = "UIManager";
  static void Reflect(Stage::TypeBuilder<UIManager>& t);
  static constexpr int LAYER_COUNT = 5;

  // One layer: its camera and the rect under which its views go.
  struct ViewRoot {
    Stage::Ref<Stage::Camera> m_camera;
    Stage::Ref<Stage::Transform> m_root;
    static void Reflect(Stage::StructBuilder<ViewRoot>& s) {
      s.Field("m_camera", &ViewRoot::m_camera).Field("m_root", &ViewRoot::m_root);
    }
  };

  using LoadedDone = std::function<void(UIViewPtr)>;

  // Indexed by UILayer value; filled in the scene.
  std::vector<ViewRoot> _roots;

  // A pooled view on `layer` (a UILayer value). Its instance may arrive within the call (an
  // idle pooled one, or its template loaded already) or later. Null for a layer outside 0-4.
  UIViewPtr Open(const std::string& viewPath, std::int32_t layer, LoadedDone loadedDone);
  // The same, made afresh and destroyed on close instead of pooled.
  UIViewPtr OpenWithoutPool(const std::string& viewPath, std::int32_t layer, LoadedDone loadedDone);
  void Close(const UIViewPtr& view);
  void OnViewLoaded(const UIViewPtr&) {}

  // The layer's camera; the main camera when the layer has no entry; null for a bad layer.
  [[nodiscard]] Stage::Camera* GetLayerCamera(std::int32_t layer) const;
  // The layer's root when it is a rect; otherwise (or without an entry, or for a bad layer) null.
  [[nodiscard]] Stage::RectTransform* GetCanvasRectTransform(std::int32_t layer) const;

 protected:
  void OnInit() override;
  void OnRelease() override {}

 private:
  UIViewPtr OpenView(const std::string& viewPath, std::int32_t layer, LoadedDone loadedDone, bool withoutPool);
  [[nodiscard]] static bool CheckLayer(std::int32_t layer, const char* operation);
  [[nodiscard]] const ViewRoot* Root(std::int32_t layer) const;
};

}  // namespace Framework::UI
