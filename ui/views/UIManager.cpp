#include "ui/views/UIManager.h"

#include "stage/core/Destroy.h"
#include "stage/log/Log.h"
#include "util/format/Format.h"

namespace Framework::UI {

void UIManager::Reflect(Stage::TypeBuilder<UIManager>& t) {
  t.Base<Stage::Behaviour>().Field("_roots", &UIManager::_roots);
}

void UIManager::OnInit() { Stage::KeepAlive(transform().root().sceneObject()); }

bool UIManager::CheckLayer(std::int32_t layer, const char* operation) {
  if (layer >= 0 && layer < LAYER_COUNT) return true;
  Stage::Log::Error(Framework::Utility::Format("UIManager.{0}: layer {1} is not a view layer (0-4)", operation, layer));
  return false;
}

const UIManager::ViewRoot* UIManager::Root(std::int32_t layer) const {
  const auto index = static_cast<std::size_t>(layer);
  return index < _roots.size() ? &_roots[index] : nullptr;
}

UIViewPtr UIManager::Open(const std::string& viewPath, std::int32_t layer, LoadedDone loadedDone) {
  if (!CheckLayer(layer, "Open")) return nullptr;
  return OpenView(viewPath, layer, std::move(loadedDone), false);
}

UIViewPtr UIManager::OpenWithoutPool(const std::string& viewPath, std::int32_t layer, LoadedDone loadedDone) {
  if (!CheckLayer(layer, "OpenWithoutPool")) return nullptr;
  return OpenView(viewPath, layer, std::move(loadedDone), true);
}

UIViewPtr UIManager::OpenView(const std::string& viewPath, std::int32_t layer, LoadedDone loadedDone,
                              bool withoutPool) {
  auto view = std::make_shared<UIView>(viewPath, withoutPool);
  view->layer = layer;
  if (loadedDone) view->loadedEvent.Add(std::move(loadedDone));
  const ViewRoot* root = Root(layer);
  if (!root || !root->m_root)
    Stage::Log::Warning(
        Framework::Utility::Format("UIManager: layer {0} has no root; {1} stays unplaced", layer, viewPath));
  else
    view->SetRoot(root->m_root.get());
  view->SetCamera(root ? root->m_camera.get() : nullptr);
  view->Load();
  return view;
}

void UIManager::Close(const UIViewPtr& view) {
  if (view) view->Release();
}

Stage::Camera* UIManager::GetLayerCamera(std::int32_t layer) const {
  if (!CheckLayer(layer, "GetLayerCamera")) return nullptr;
  const ViewRoot* root = Root(layer);
  return root ? root->m_camera.get() : Stage::Camera::main();
}

Stage::RectTransform* UIManager::GetCanvasRectTransform(std::int32_t layer) const {
  if (!CheckLayer(layer, "GetCanvasRectTransform")) return nullptr;
  const ViewRoot* root = Root(layer);
  return root && root->m_root ? root->m_root->asRect() : nullptr;
}

}  // namespace Framework::UI
