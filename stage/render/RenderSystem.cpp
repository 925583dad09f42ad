/*
 * Builds a draw list in the render phase and hands it to the current back end. Screen size and
 * clear colour are set first, then the draw sources add to the list in order of registration; the
 * finished list is shared read-only with the back end. Cameras enter and leave through AddCamera
 * and RemoveCamera, and cameras() filters and sorts them on demand.
 */
#include "stage/render/RenderSystem.h"

#include <algorithm>

#include "stage/render/Camera.h"
#include "stage/render/Png.h"

namespace Stage {

RenderSystem::RenderSystem(App& app) : app_(app), backend_(std::make_unique<NullRenderBackend>()) {
  hook_ = app_.AddHook(FramePhase::Render, [this] { RenderFrame(); });
}

// The hook captures this, so it must not outlive the object.
RenderSystem::~RenderSystem() { app_.RemoveHook(hook_); }

RenderBackend& RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
  // A null argument keeps the current back end, so the return below has one to refer to.
  if (backend) backend_ = std::move(backend);
  return *backend_;
}

NullRenderBackend& RenderSystem::UseNullBackend(ScreenInfo screen) {
  auto backend = std::make_unique<NullRenderBackend>(screen);
  NullRenderBackend& ref = *backend;
  backend_ = std::move(backend);
  return ref;
}

RenderSystem::SourceId RenderSystem::AddDrawSource(DrawSource source) {
  sources_.push_back({++lastSource_, std::move(source)});
  return lastSource_;
}

void RenderSystem::RemoveDrawSource(SourceId id) {
  std::erase_if(sources_, [id](const Source& s) { return s.id == id; });
}

DrawList RenderSystem::BuildFrame() const {
  const ScreenInfo screen = backend_->screen();
  DrawList list;
  list.width = screen.width;
  list.height = screen.height;
  const auto drawing = cameras();
  // The camera with the lowest depth sets the background; with none, the list's default black
  // stays.
  if (!drawing.empty()) list.clearColor = drawing.front()->backgroundColor;
  for (const auto& source : sources_) source.draw(list);
  return list;
}

void RenderSystem::RenderFrame() {
  if (!drawFrames) return;
  last_ = std::make_shared<const DrawList>(BuildFrame());
  backend_->Present(last_);
}

std::string RenderSystem::SaveScreenshot(const std::filesystem::path& path) const {
  const RgbaImage image = backend_->Capture();
  if (image.empty()) return "no frame has been drawn yet, so there is nothing to save at " + path.string();
  return WritePng(image, path);
}

void RenderSystem::AddCamera(Camera& camera) {
  if (std::find(cameras_.begin(), cameras_.end(), Ref<Camera>(camera)) == cameras_.end()) cameras_.emplace_back(camera);
}

void RenderSystem::RemoveCamera(Camera& camera) {
  // References whose camera is gone are swept out on the same pass.
  std::erase_if(cameras_, [&camera](const Ref<Camera>& c) { return !c || c.get() == &camera; });
}

std::vector<Camera*> RenderSystem::cameras() const {
  std::vector<Camera*> live;
  for (const auto& c : cameras_)
    if (c && c->isActiveAndEnabled()) live.push_back(c.get());
  // A stable sort keeps equal depths in enabling order: depths 1, 0, 0 become 0, 0, 1 with the two
  // zeros unswapped.
  std::stable_sort(live.begin(), live.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return live;
}

}  // namespace Stage
