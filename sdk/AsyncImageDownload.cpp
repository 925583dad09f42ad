#include "sdk/AsyncImageDownload.h"

#include <cstring>
#include <system_error>

#include "framework/logging/Debugger.h"
#include "stage/assets/Sprite.h"
#include "stage/assets/Texture2D.h"
#include "stage/core/Destroy.h"
#include "stage/core/SceneObject.h"
#include "stage/net/DownloadHandlerBuffer.h"
#include "stage/net/WebRequest.h"
#include "stage/paths/Paths.h"
#include "stage/render/Png.h"
#include "stage/render/RgbaImage.h"

namespace Framework::Sdk {
namespace fs = std::filesystem;
using Framework::Debugger::Debugger;

namespace {

// The texture's pixels (bottom row first) as an image (top row first).
Stage::RgbaImage ToImage(const Stage::Texture2D& texture) {
  Stage::RgbaImage image(texture.width(), texture.height());
  const auto pixels = texture.pixels();
  const auto row = static_cast<std::size_t>(texture.width()) * 4;
  for (int y = 0; y < texture.height(); ++y)
    std::memcpy(image.pixels.data() + static_cast<std::size_t>(texture.height() - 1 - y) * row,
                pixels.data() + static_cast<std::size_t>(y) * row, row);
  return image;
}

}  // namespace

fs::path AsyncImageDownload::ImageCacheDir() { return Stage::Paths::Current().dataDir / "ImageCache"; }

AsyncImageDownload& AsyncImageDownload::Instance() {
  if (!_instance) {
    auto& made = Stage::SceneObject::Create("AsyncImageDownload").AddComponent<AsyncImageDownload>();
    _instance = Stage::Ref<AsyncImageDownload>(made);
  }
  return *_instance;
}

void AsyncImageDownload::Awake() {
  if (!_instance) _instance = Stage::Ref<AsyncImageDownload>(*this);
}

void AsyncImageDownload::OnDestroy() {
  if (_instance.get() == this) _instance = {};
}

std::string AsyncImageDownload::WhyUnsafeUserId(std::string_view fbId) {
  if (fbId.empty()) return "the user id is empty";
  if (fbId.size() > 128) return "the user id is longer than 128 characters";
  for (const char c : fbId) {
    const bool safe =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
    if (!safe) return "the user id holds a character other than a letter, a digit, \"-\" or \"_\"";
  }
  return {};
}

void AsyncImageDownload::AsyncSetImage(std::string_view url, std::string_view fbId, Stage::Component* com) {
  auto* image = dynamic_cast<Stage::Image*>(com);
  if (!image) {
    Debugger::LogError("AsyncImageDownload: the picture of " + std::string(fbId) + " needs an image component");
    return;
  }
  if (const std::string why = WhyUnsafeUserId(fbId); !why.empty()) {
    Debugger::LogError("AsyncImageDownload: no picture for \"" + std::string(fbId) + "\": " + why);
    return;
  }
  const std::string path = (ImageCacheDir() / fbId).string();
  if (auto it = _images.find(path); it != _images.end()) {
    it->second.emplace_back(*image);
    return;
  }
  _images[path].emplace_back(*image);
  std::error_code error;
  if (fs::is_regular_file(path, error))
    StartRoutine(LoadLocalImage(path));
  else
    StartRoutine(DownloadImage(std::string(url), path));
}

Stage::Routine AsyncImageDownload::DownloadImage(std::string url, std::string path) {
  Debugger::Log("downloading new image:" + path);
  Stage::WebRequest request(url, "GET", std::make_unique<Stage::DownloadHandlerBuffer>());
  co_await request.Send();
  if (request.isNetworkError() || request.isHttpError()) {
    Debugger::LogError(request.error());
    // Forgotten, so that a later request for this user tries again.
    _images.erase(path);
    co_return;
  }
  std::string error;
  auto texture = Stage::Texture2D::FromPng(request.downloadHandler()->data(), path, error);
  if (!texture) {
    Debugger::LogError("AsyncImageDownload: " + url + " is not a picture: " + error);
    _images.erase(path);
    co_return;
  }
  SetImages(texture, path);
  std::error_code made;
  fs::create_directories(ImageCacheDir(), made);
  if (const std::string written = Stage::WritePng(ToImage(*texture), path); !written.empty())
    Debugger::LogError("AsyncImageDownload: " + written);
}

Stage::Routine AsyncImageDownload::LoadLocalImage(std::string path) {
  Stage::WebRequest request(Stage::WebRequest::FileUrl(path), "GET", std::make_unique<Stage::DownloadHandlerBuffer>());
  co_await request.Send();
  if (request.isNetworkError() || request.isHttpError()) {
    Debugger::LogError(request.error());
    _images.erase(path);
    co_return;
  }
  std::string error;
  auto texture = Stage::Texture2D::FromPng(request.downloadHandler()->data(), path, error);
  if (!texture) {
    // A damaged cache file goes, so that the next request downloads the picture again.
    Debugger::LogError("AsyncImageDownload: the cached picture " + path + " is damaged: " + error);
    std::error_code removed;
    fs::remove(path, removed);
    _images.erase(path);
    co_return;
  }
  SetImages(texture, path);
}

void AsyncImageDownload::SetImages(const std::shared_ptr<Stage::Texture2D>& texture, const std::string& path) {
  auto it = _images.find(path);
  if (it == _images.end()) return;
  const std::vector<Stage::Ref<Stage::Image>> waiting = std::move(it->second);
  _images.erase(it);
  Debugger::Log("set facebook images count " + std::to_string(waiting.size()));
  const Stage::Rect whole{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  for (const auto& image : waiting)
    if (image) image->sprite = std::make_shared<Stage::Sprite>(texture->name(), texture, whole, Stage::Vector2{0, 0});
}

void AsyncImageDownload::DeleteImageCacheDir() {
  std::error_code error;
  if (fs::exists(ImageCacheDir(), error)) fs::remove_all(ImageCacheDir(), error);
}

}  // namespace Framework::Sdk
