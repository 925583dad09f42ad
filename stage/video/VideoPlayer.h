#pragma once
// Plays a video file of the read-only content folder into a raw image's texture, in step with
// the frame clock: each frame shows the picture due at the time played so far.
//
//   {"type": "VideoPlayer", "fields": {"url": "Video/intro.mkv", "playOnAwake": true, "isLooping": true}}
#include <memory>
#include <string>
#include <string_view>

#include "stage/assets/Texture2D.h"
#include "stage/core/Behaviour.h"
#include "stage/core/Event.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/ui/RawImage.h"

namespace Stage {

class VideoDecoder;

class VideoPlayer : public Behaviour {
 public:
  static constexpr const char* kTypeName = "VideoPlayer";
  static void Reflect(TypeBuilder<VideoPlayer>& t);

  VideoPlayer();
  ~VideoPlayer() override;

  std::string url;           // relative to the read-only content folder
  bool playOnAwake = false;  // opens `url` on its first frame
  bool isLooping = false;    // starts again at the end
  float playbackSpeed = 1;   // seconds of video a second of game time
  bool ignoreTimeScale = false;
  Ref<RawImage> targetRawImage;  // none: the raw image on this object

  // Reached the end (each time round when looping).
  Event<> loopPointReached;

  // Opens the file at `path` below the content folder and plays it from its first picture,
  // which shows at once. False, logged, when the path leaves the folder or the file is not a
  // video that decodes; whatever played before is closed either way.
  bool Open(std::string_view path);
  // Stops, lets the file go and takes the picture off the raw image.
  void Close();
  void Play();
  void Pause();

  [[nodiscard]] bool isPrepared() const { return decoder_ != nullptr; }
  [[nodiscard]] bool isPlaying() const { return playing_; }
  // Seconds played since the start (of this round, when looping).
  [[nodiscard]] double time() const { return time_; }
  // The picture shown, counted from 0 at the start; -1 before the first.
  [[nodiscard]] long frame() const { return frame_; }
  [[nodiscard]] int width() const;
  [[nodiscard]] int height() const;
  [[nodiscard]] const std::shared_ptr<Texture2D>& texture() const { return texture_; }

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  [[nodiscard]] RawImage* Target() const;
  // Reads the picture after the one shown; false at the end (or on a damaged file, logged).
  bool ReadAhead();
  void Show();
  void Fail(const std::string& error);

  std::unique_ptr<VideoDecoder> decoder_;
  std::shared_ptr<Texture2D> texture_;
  ImageData next_;  // the picture due next
  double nextTime_ = 0;
  bool hasNext_ = false;
  double end_ = 0;  // when the last picture shown ends
  double time_ = 0;
  long frame_ = -1;
  bool playing_ = false;
  std::string opened_;
};

}  // namespace Stage
