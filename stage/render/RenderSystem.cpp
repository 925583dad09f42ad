/*
 * Collects what the draw sources add into a draw list once a frame and gives it to the back end.
 * RenderFrame runs from the app's render hook: first the cameras with a target texture, then the
 * screen, then a waiting change of resolution. The camera queries all build on cameras(out), which
 * filters and sorts. Frame lists are reused once nobody else holds them, so holding a shared
 * pointer to a frame is what protects it from being overwritten.
 */
#include "stage/render/RenderSystem.h"

#include <algorithm>

#include "stage/render/Camera.h"
#include "stage/render/Png.h"
#include "stage/render/RenderTexture.h"

namespace Stage {

// The hook captures this, so the destructor has to remove it, and the app must outlive this
// object.
RenderSystem::RenderSystem(App& app) : app_(app), backend_(std::make_unique<NullRenderBackend>()) {
  hook_ = app_.AddHook(FramePhase::Render, [this] { RenderFrame(); });
}

RenderSystem::~RenderSystem() { app_.RemoveHook(hook_); }

RenderBackend& RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
  // Null is ignored and the present back end stays, so backend_ can be dereferenced without a
  // check.
  if (backend) backend_ = std::move(backend);
  return *backend_;
}

NullRenderBackend& RenderSystem::UseNullBackend(ScreenInfo screen) {
  auto backend = std::make_unique<NullRenderBackend>(screen);
  // Taken before the move, which leaves the local pointer empty. The reference lasts until the
  // back end is replaced.
  NullRenderBackend& ref = *backend;
  backend_ = std::move(backend);
  return ref;
}

RenderSystem::SourceId RenderSystem::AddDrawSource(DrawSource source) {
  // Ids start at 1 and are not reused, so an old id cannot remove a newer source. Sources draw in
  // the order they were added.
  sources_.push_back({++lastSource_, std::move(source)});
  return lastSource_;
}

void RenderSystem::RemoveDrawSource(SourceId id) {
  std::erase_if(sources_, [id](const Source& s) { return s.id == id; });
}

DrawList RenderSystem::BuildFrame() const {
  DrawList list;
  FillFrame(list);
  list.spareItems.clear();
  return list;
}

void RenderSystem::FillFrame(DrawList& list) const {
  const ScreenInfo screen = backend_->screen();
  cameras(drawing_);
  std::erase_if(drawing_, [](const Camera* c) { return c->targetTexture != nullptr; });
  // The cameras are sorted, so the one with the lowest depth sets the background; with no screen
  // camera it is black.
  list.Reset(screen.width, screen.height, drawing_.empty() ? Color::black() : drawing_.front()->backgroundColor);
  for (const auto& source : sources_) source.draw(list);
}

std::shared_ptr<DrawList> RenderSystem::FreeFrameBuffer() {
  constexpr std::size_t kKept = 3;
  // A count of 1 means only buffers_ holds the list. The frame shown last is also held by last_,
  // so the next frame is built in another list.
  for (const auto& buffer : buffers_)
    if (buffer.use_count() == 1) return buffer;
  auto fresh = std::make_shared<DrawList>();
  // Someone keeps older frames (a recording, say): a new list each frame then, none kept.
  if (buffers_.size() < kKept) buffers_.push_back(fresh);
  return fresh;
}

bool RenderSystem::SetResolution(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  // A second request before the next frame ends replaces the first.
  pendingResolution_ = {width, height};
  return true;
}

DrawList RenderSystem::BuildCameraFrame(Camera& camera) const {
  DrawList list;
  if (!camera.targetTexture) return list;
  list.width = camera.targetTexture->width();
  list.height = camera.targetTexture->height();
  // Marks the list as belonging to this camera, so CamerasFor returns it alone instead of the
  // screen's cameras.
  list.camera = Ref<Object>(camera);
  list.clearColor = camera.backgroundColor;
  for (const auto& source : sources_) source.draw(list);
  return list;
}

void RenderSystem::RenderCamera(Camera& camera) {
  // The copied pointer keeps the texture alive until CountRender, even if a draw source changes
  // the camera's target.
  const std::shared_ptr<RenderTexture> target = camera.targetTexture;
  if (!target) return;
  backend_->RenderToTexture(BuildCameraFrame(camera), *target);
  target->CountRender();
}

void RenderSystem::RenderFrame() {
  if (drawFrames) {
    // Textures first: the screen may show them.
    cameras(drawing_);
    // This walks drawing_ itself, so draw sources must not call BuildFrame, which refills that
    // vector through FillFrame.
    for (Camera* camera : drawing_)
      if (camera->targetTexture) RenderCamera(*camera);
    std::shared_ptr<DrawList> frame = FreeFrameBuffer();
    FillFrame(*frame);
    // Has to come before Present, which is given the pointer by move.
    last_ = frame;
    backend_->Present(std::move(frame));
  }
  // Applied after drawing, so this frame keeps the old size, and also when drawFrames is off.
  if (pendingResolution_) {
    backend_->SetResolution(pendingResolution_->first, pendingResolution_->second);
    pendingResolution_.reset();
  }
}

std::string RenderSystem::SaveScreenshot(const std::filesystem::path& path) const {
  const RgbaImage image = backend_->Capture();
  if (image.empty()) return "no frame has been drawn yet, so there is nothing to save at " + path.string();
  return WritePng(image, path);
}

void RenderSystem::AddCamera(Camera& camera) {
  // Adding a camera twice keeps its first place, which decides between equal depths.
  if (std::find(cameras_.begin(), cameras_.end(), Ref<Camera>(camera)) == cameras_.end()) cameras_.emplace_back(camera);
}

void RenderSystem::RemoveCamera(Camera& camera) {
  // Also clears out references whose camera no longer exists.
  std::erase_if(cameras_, [&camera](const Ref<Camera>& c) { return !c || c.get() == &camera; });
}

std::vector<Camera*> RenderSystem::screenCameras() const {
  std::vector<Camera*> screen = cameras();
  std::erase_if(screen, [](const Camera* c) { return c->targetTexture != nullptr; });
  return screen;
}

std::vector<Camera*> RenderSystem::CamerasFor(const DrawList& list) const {
  std::vector<Camera*> out;
  CamerasFor(list, out);
  return out;
}

void RenderSystem::CamerasFor(const DrawList& list, std::vector<Camera*>& out) const {
  out.clear();
  if (list.camera) {
    // The list holds a plain object reference; if that is not a camera, the result stays empty.
    if (auto* camera = dynamic_cast<Camera*>(list.camera.get())) out.push_back(camera);
    return;
  }
  cameras(out);
  std::erase_if(out, [](const Camera* c) { return c->targetTexture != nullptr; });
}

std::vector<Camera*> RenderSystem::cameras() const {
  std::vector<Camera*> live;
  cameras(live);
  return live;
}

// Cameras that are gone or inactive are skipped but stay registered. Equal depths are not swapped:
// depths 1, 0, 0 come out as second, third, first.
void RenderSystem::cameras(std::vector<Camera*>& out) const {
  out.clear();
  for (const auto& c : cameras_)
    if (c && c->isActiveAndEnabled()) out.push_back(c.get());
  // By depth, keeping the order of enabling: an insertion sort, which needs no buffer.
  for (std::size_t i = 1; i < out.size(); ++i)
    for (std::size_t k = i; k > 0 && out[k]->depth < out[k - 1]->depth; --k) std::swap(out[k], out[k - 1]);
}

}  // namespace Stage
