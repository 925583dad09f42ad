// Videos made here with the encoder play into a raw image on the manual clock.
#include "stage/video/VideoPlayer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "stage/paths/Paths.h"
#include "stage/render/Png.h"
#include "stage/render/RenderSystem.h"
#include "stage/scene/ObjectFile.h"
#include "stage/time/App.h"
#include "stage/time/Time.h"
#include "stage/ui/Canvas.h"
#include "stage/ui/UiTypes.h"
#include "stage/video/VideoEncoder.h"
#include "stage/video/VideoTypes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

using namespace Stage;

namespace {

// Frame k: its left half and its right half in colours of their own.
Color Left(int k) { return {static_cast<float>(k * 25) / 255, static_cast<float>(200 - k * 15) / 255, 40.0f / 255, 1}; }
// Each channel is a whole number of 255ths, so a lossless video gives the exact colour back. Both
// functions stay within 0 to 1 for k from 0 to 10; at 11 the red of Left would be 275 / 255.
Color Right(int k) {
  return {static_cast<float>(255 - k * 20) / 255, static_cast<float>(k * 10) / 255, 200.0f / 255, 1};
}

// Pixels go in row by row, four bytes each. Rounding, rather than cutting off, undoes the division
// by 255 even where the float lands just below the whole number.
ImageData Picture(int k, int width, int height) {
  ImageData image{.width = width, .height = height, .rgba = {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Color c = x < width / 2 ? Left(k) : Right(k);
      for (float channel : {c.r, c.g, c.b, c.a})
        image.rgba.push_back(static_cast<std::uint8_t>(std::lround(channel * 255)));
    }
  return image;
}

class VideoPlayerTest : public ::testing::Test {
 protected:
  // The types are registered for the test that reads a template by type names. The paths are
  // switched before the Video folder is made, so it lands in the temporary folder. The largest
  // delta time is raised so that steps as long as a second count in full.
  void SetUp() override {
    RegisterUiTypes();
    RegisterVideoTypes();
    before_ = Paths::Current();
    Paths::SetCurrent(Paths::UnderRoot(dir_.path()));
    std::filesystem::create_directories(Paths::Current().contentDir / "Video");
    app.time().maximumDeltaTime = 10;
    screen.SetScreen({.width = 64, .height = 32});
    auto& canvasObject = SceneObject::Create("Canvas");
    canvasObject.AddComponent<Canvas>();
    auto& screenObject = SceneObject::Create("Screen", canvasObject.transform());
    raw = &screenObject.AddComponent<RawImage>();
    RectTransform& rect = *screenObject.rectTransform();
    rect.setAnchorMin({0, 0});
    rect.setAnchorMax({1, 1});
    rect.setSizeDelta({0, 0});
    // The player sits on the same object as the raw image, which is where its texture is shown.
    player = &screenObject.AddComponent<VideoPlayer>();
  }
  void TearDown() override { Paths::SetCurrent(before_); }

  // A video of `frames` pictures at 10 a second, below the content folder.
  static void MakeVideo(const std::string& relative, int frames, int width, int height) {
    // An ASSERT in here ends only this helper, not the test that called it; the test goes on to
    // its own ASSERT on Open.
    std::string error;
    auto encoder = VideoEncoder::Create(Paths::Current().contentDir / relative, width, height, 10, error);
    ASSERT_TRUE(encoder) << error;
    for (int k = 0; k < frames; ++k) ASSERT_EQ(encoder->Add(Picture(k, width, height)), "");
    ASSERT_EQ(encoder->Finish(), "");
  }
  // Samples one pixel in the middle of each half, well away from the seam where a lossy codec
  // mixes the two colours. For a 16×8 picture these are (4, 4) and (12, 4). The small constant
  // added to the tolerance allows for float rounding when an exact match is wanted.
  void ExpectFrame(int k, float tolerance = 0) {
    ASSERT_TRUE(player->texture());
    const Texture2D& t = *player->texture();
    const Color left = t.GetPixel(t.width() / 4, t.height() / 2), right = t.GetPixel(t.width() * 3 / 4, t.height() / 2);
    const Color wantLeft = Left(k), wantRight = Right(k);
    const float got[6] = {left.r, left.g, left.b, right.r, right.g, right.b};
    const float want[6] = {wantLeft.r, wantLeft.g, wantLeft.b, wantRight.r, wantRight.g, wantRight.b};
    for (int c = 0; c < 6; ++c) EXPECT_NEAR(got[c], want[c], tolerance + 1e-6f) << "frame " << k << " channel " << c;
  }

  ::Testing::TempDir dir_;
  Paths before_;
  App app;
  // Taken from app, so it has to be declared after it: members are initialised in the order they
  // are declared.
  NullRenderBackend& screen = app.Module<RenderSystem>().UseNullBackend();
  RawImage* raw = nullptr;
  VideoPlayer* player = nullptr;
};

TEST_F(VideoPlayerTest, PicturesFollowTheFrameClock) {
  MakeVideo("Video/count.mkv", 10, 16, 8);
  ASSERT_TRUE(player->Open("Video/count.mkv"));
  EXPECT_EQ(raw->texture, player->texture());
  EXPECT_EQ(player->width(), 16);
  ExpectFrame(0);  // at once
  struct Step {
    double seconds;
    int frame;
  };
  // Frames last a tenth of a second; a step may cross several.
  const Step steps[] = {{0.05, 0}, {0.05, 1}, {0.25, 3}, {0.01, 3}, {0.09, 4}, {0.42, 8}};
  // The clock reads 0.05, 0.10, 0.35, 0.36, 0.45 and 0.87 s after the steps, and the frame is that
  // time in whole tenths: 0, 1, 3, 3, 4 and 8. Only a player that carries the remainder from step
  // to step gets this right.
  for (const Step& s : steps) {
    app.Step(s.seconds);
    EXPECT_EQ(player->frame(), s.frame) << "at " << player->time();
    ExpectFrame(s.frame);
  }
  const RgbaImage shot = screen.Capture();
  EXPECT_EQ(WritePng(shot, dir_ / "video-frame-8.png"), "");
  // The 16×8 picture is stretched over the 64×32 screen, so its seam is at x = 32, between the two
  // points read.
  EXPECT_EQ(shot.ColorAt(10, 16), Left(8)) << "the raw image shows the picture";
  EXPECT_EQ(shot.ColorAt(50, 16), Right(8));
}

TEST_F(VideoPlayerTest, AtTheEndItStopsOnTheLastPictureOrStartsAgain) {
  MakeVideo("Video/short.mkv", 4, 16, 8);
  int ends = 0;
  player->loopPointReached.Add([&] { ++ends; });
  ASSERT_TRUE(player->Open("Video/short.mkv"));
  // Four pictures last 0.4 s: 0.35 s is still within the last one, and the next 0.1 s passes the
  // end.
  app.Step(0.35);
  ExpectFrame(3);
  EXPECT_TRUE(player->isPlaying());
  app.Step(0.1);  // the last picture has had its tenth of a second
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(ends, 1);
  // Time spent stopped raises no second end event and keeps the last picture up.
  app.Step(0.5);
  ExpectFrame(3);
  EXPECT_EQ(ends, 1);

  player->isLooping = true;
  ASSERT_TRUE(player->Open("Video/short.mkv"));
  // The extra 0.05 s carries over into the next round, so a further 0.1 s reaches 0.15 s, which is
  // picture 1, and not merely the end of picture 0.
  app.Step(0.45);  // past the end by 0.05
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(ends, 2);
  ExpectFrame(0);
  app.Step(0.1);
  ExpectFrame(1);
  // The second spent paused is not caught up afterwards: playing resumes from 0.15 s, and 0.1 s
  // more gives picture 2.
  player->Pause();
  app.Step(1);
  ExpectFrame(1);
  player->Play();
  app.Step(0.1);
  ExpectFrame(2);
}

// The tolerance of 0.06 is about 15 of 255, while the red of Left moves by 25 from one picture to
// the next. Compression losses pass, but a neighbouring picture does not.
TEST_F(VideoPlayerTest, ALossyVideoPlaysCloseToItsPictures) {
  MakeVideo("Video/count.mp4", 6, 64, 32);
  ASSERT_TRUE(player->Open("Video/count.mp4"));
  app.Step(0.2);
  ExpectFrame(2, 0.06f);
  app.Step(0.3);
  ExpectFrame(5, 0.06f);
}

TEST_F(VideoPlayerTest, PathsOutsideTheContentAndFilesThatAreNoVideoAreRefused) {
  MakeVideo("Video/count.mkv", 2, 16, 8);
  std::ofstream(Paths::Current().contentDir / "Video/notes.mkv") << "not a video at all";
  // A playable video, so what refuses it can only be where it lies.
  std::filesystem::copy_file(Paths::Current().contentDir / "Video/count.mkv", dir_ / "outside.mkv");
  const ::Testing::LogCapture log(::Testing::LogCapture::Echo::Quiet);
  // Something has to be playing before the first refusal, or the checks that a failed Open closes
  // it would prove nothing.
  ASSERT_TRUE(player->Open("Video/count.mkv"));
  struct Case {
    std::string path;
    const char* said;
  };
  const Case cases[] = {
      {"../outside.mkv", "not a path inside the content folder: ../outside.mkv"},
      {"Video/../../outside.mkv", "not a path inside the content folder"},
      {(dir_ / "outside.mkv").string(), "not a path inside the content folder"},
      {"Video/missing.mkv", "cannot open the video"},
      {"Video/notes.mkv", "cannot open the video"},
      {"", "not a path inside the content folder"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(player->Open(c.path)) << c.path;
    EXPECT_TRUE(log.Has(c.said)) << c.path;
    EXPECT_FALSE(player->isPrepared());
    EXPECT_EQ(raw->texture, nullptr) << "what played before is closed";
  }
  app.Step(0.1);
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(VideoPlayerTest, ATemplatePlaysItsVideoOnItsFirstFrame) {
  MakeVideo("Video/count.mkv", 3, 16, 8);
  const char* text = R"({"name": "Intro", "components": [{"type": "RectTransform"}, {"type": "RawImage"},
    {"type": "VideoPlayer", "fields": {"url": "Video/count.mkv", "playOnAwake": true, "playbackSpeed": 2}}]})";
  auto read = ReadTemplate(text, "Intro.template.json", {});
  ASSERT_TRUE(read) << read.error();
  SceneObject& intro = Scenes().activeScene().Add(std::move(*read));
  // A step of no length runs the first frame without moving the video on, so the next step counts
  // from picture 0.
  app.Step(0);
  auto& video = *intro.GetComponent<VideoPlayer>();
  EXPECT_TRUE(video.isPlaying());
  EXPECT_EQ(intro.GetComponent<RawImage>()->texture, video.texture());
  app.Step(0.1);  // twice as fast
  // 0.1 s at speed 2 is 0.2 s of video, which is picture 2.
  EXPECT_EQ(video.frame(), 2);
}

}  // namespace
