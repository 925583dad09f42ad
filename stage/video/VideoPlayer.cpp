#include "stage/video/VideoPlayer.h"

#include <algorithm>
#include <cstring>

#include "stage/core/SceneObject.h"
#include "stage/log/Log.h"
#include "stage/paths/Paths.h"
#include "stage/time/Time.h"
#include "stage/video/VideoDecoder.h"

namespace Stage {

namespace {

// `path` below the content folder, or empty when it would leave it (absolute, "..").
std::filesystem::path InsideContent(std::string_view path) {
  const std::filesystem::path relative = std::filesystem::path(path).lexically_normal();
  if (path.empty() || relative.is_absolute() || relative.has_root_name() || relative.empty()) return {};
  for (const auto& part : relative)
    if (part == "..") return {};
  return Paths::Current().contentDir / relative;
}

}  // namespace

void VideoPlayer::Reflect(TypeBuilder<VideoPlayer>& t) {
  t.Base<Behaviour>()
      .Field("url", &VideoPlayer::url)
      .Field("playOnAwake", &VideoPlayer::playOnAwake)
      .Field("isLooping", &VideoPlayer::isLooping)
      .Field("playbackSpeed", &VideoPlayer::playbackSpeed)
      .Field("ignoreTimeScale", &VideoPlayer::ignoreTimeScale)
      .Field("targetRawImage", &VideoPlayer::targetRawImage)
      .Method("Open", [](VideoPlayer& v, std::string_view path) { return v.Open(path); })
      .Method("Close", &VideoPlayer::Close)
      .Method("Play", &VideoPlayer::Play)
      .Method("Pause", &VideoPlayer::Pause)
      .ScriptProperty("isPlaying", &VideoPlayer::isPlaying)
      .ScriptProperty("isPrepared", &VideoPlayer::isPrepared)
      .ScriptProperty("time", &VideoPlayer::time)
      .ScriptProperty("frame", &VideoPlayer::frame)
      .ScriptProperty("width", &VideoPlayer::width)
      .ScriptProperty("height", &VideoPlayer::height);
}

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

int VideoPlayer::width() const { return texture_ ? texture_->width() : 0; }
int VideoPlayer::height() const { return texture_ ? texture_->height() : 0; }

RawImage* VideoPlayer::Target() const {
  if (targetRawImage) return targetRawImage.get();
  return sceneObject().GetComponent<RawImage>();
}

void VideoPlayer::Fail(const std::string& error) {
  Log::Error("[Video] " + error);
  Close();
}

bool VideoPlayer::Open(std::string_view path) {
  Close();
  const std::filesystem::path file = InsideContent(path);
  if (file.empty()) {
    Fail("not a path inside the content folder: " + std::string(path));
    return false;
  }
  std::string error;
  decoder_ = VideoDecoder::Open(file, error);
  if (!decoder_) {
    Fail(error);
    return false;
  }
  opened_ = std::string(path);
  texture_ = std::make_shared<Texture2D>(
      "video:" + opened_,
      ImageData{.width = decoder_->width(),
                .height = decoder_->height(),
                .rgba = std::vector<std::uint8_t>(static_cast<std::size_t>(decoder_->width()) *
                                                  static_cast<std::size_t>(decoder_->height()) * 4)});
  if (!ReadAhead()) {
    Fail(opened_ + " has no picture");
    return false;
  }
  time_ = 0;
  Show();
  ReadAhead();
  if (RawImage* target = Target()) target->texture = texture_;
  playing_ = true;
  return true;
}

void VideoPlayer::Close() {
  if (RawImage* target = Target(); target && texture_ && target->texture == texture_) target->texture = nullptr;
  decoder_.reset();
  texture_.reset();
  next_ = {};
  hasNext_ = false;
  playing_ = false;
  time_ = 0;
  end_ = 0;
  frame_ = -1;
  opened_.clear();
}

void VideoPlayer::Play() {
  if (decoder_) playing_ = true;
}

void VideoPlayer::Pause() { playing_ = false; }

bool VideoPlayer::ReadAhead() {
  std::string error;
  hasNext_ = decoder_->Next(next_, nextTime_, error);
  if (!error.empty()) Log::Error("[Video] " + opened_ + ": " + error);
  return hasNext_;
}

void VideoPlayer::Show() {
  const std::span<std::uint8_t> pixels = texture_->EditPixels();
  if (next_.width == texture_->width() && next_.height == texture_->height() && pixels.size() == next_.rgba.size())
    std::memcpy(pixels.data(), next_.rgba.data(), pixels.size());
  ++frame_;
  // A picture lasts until the next one, or a frame's time for the last.
  const double rate = decoder_->frameRate();
  end_ = nextTime_ + (rate > 0 ? 1 / rate : 0);
  hasNext_ = false;
}

void VideoPlayer::Start() {
  if (playOnAwake && !url.empty() && !decoder_) Open(url);
}

void VideoPlayer::Update() {
  if (!playing_ || !decoder_) return;
  const auto dt = static_cast<double>(ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime());
  time_ += dt * static_cast<double>(std::max(0.0f, playbackSpeed));
  // Pictures whose time has come; the last of them stays up. Small slack for clock sums.
  constexpr double kSlack = 1e-6;
  for (int rounds = 0; rounds < 2; ++rounds) {
    while (hasNext_ && nextTime_ <= time_ + kSlack) {
      Show();
      ReadAhead();
    }
    if (hasNext_ || time_ + kSlack < end_) return;
    loopPointReached.Invoke();
    if (!decoder_) return;  // closed by a listener
    if (!isLooping) {
      playing_ = false;
      return;
    }
    std::string error;
    if (!decoder_->Rewind(error)) return Fail(opened_ + ": " + error);
    time_ = std::max(0.0, time_ - end_);
    frame_ = -1;
    if (!ReadAhead()) return Fail(opened_ + " has no picture after going back to its start");
  }
}

void VideoPlayer::OnDestroy() { Close(); }

}  // namespace Stage
