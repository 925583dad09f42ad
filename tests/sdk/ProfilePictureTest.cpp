// Profile pictures from a real nginx on loopback: downloaded once for every image waiting on
// it, cached as a PNG in the writable folder, served from that cache with the server gone; a
// broken picture and a 404 leave the images alone and do not block a later try; user ids
// that would leave the cache folder are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sdk/AsyncImageDownload.h"
#include "sdk/FbSdk.h"
#include "stage/core/SceneObject.h"
#include "stage/paths/Paths.h"
#include "stage/render/Png.h"
#include "stage/time/App.h"
#include "stage/ui/Image.h"
#include "stage/ui/Text.h"
#include "tests/stage/net/Pump.h"
#include "tests/support/DebuggerToLog.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Nginx.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Framework::Sdk::AsyncImageDownload;
using Framework::Sdk::FbSdk;

// A 3 x 2 picture, every pixel its own colour; (0, 0) top left as PNG files store it.
Stage::RgbaImage Picture() {
  Stage::RgbaImage image(3, 2);
  std::size_t i = 0;
  for (int row = 0; row < 2; ++row)
    for (int x = 0; x < 3; ++x) {
      image.pixels[i++] = static_cast<std::uint8_t>(40 * x + 10);
      image.pixels[i++] = static_cast<std::uint8_t>(100 * row + 20);
      image.pixels[i++] = 200;
      image.pixels[i++] = 255;
    }
  return image;
}

class ProfilePictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(www);
    ASSERT_EQ(Stage::WritePng(Picture(), www / "10001.png"), "");
    std::ofstream(www / "broken.png") << "not a picture at all";
    Stage::Paths::SetCurrent(Stage::Paths::UnderRoot(temp / "data"));
    server = std::make_unique<Testing::NginxServer>(www);
    ASSERT_TRUE(server->ok()) << server->error();
  }
  void TearDown() override { Stage::Paths::SetCurrent(previous); }

  Stage::Image& NewImage(const char* name) { return Stage::SceneObject::Create(name).AddComponent<Stage::Image>(); }
  bool Settle() {
    return Testing::PumpUntil(app, [] { return AsyncImageDownload::Instance().pending() == 0; });
  }
  // The picture on an image, as a PNG would hold it.
  static void ExpectThePicture(const Stage::Image& image) {
    ASSERT_TRUE(image.sprite);
    const auto& texture = image.sprite->texture();
    ASSERT_EQ(texture->width(), 3);
    ASSERT_EQ(texture->height(), 2);
    EXPECT_EQ(image.sprite->pivot().x, 0);
    EXPECT_EQ(image.sprite->pivot().y, 0);
    EXPECT_EQ(image.sprite->rect().width, 3);
    const Stage::RgbaImage expected = Picture();
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(texture->GetPixel(x, y), expected.ColorAt(x, y)) << x << "," << y;
  }

  Stage::Paths previous = Stage::Paths::Current();
  Testing::TempDir temp;
  fs::path www = temp / "www";
  std::unique_ptr<Testing::NginxServer> server;
  Stage::App app;
  Testing::LogCapture log{Testing::LogCapture::Echo::Quiet};
  Testing::DebuggerToLog forward;
};

TEST_F(ProfilePictureTest, OneDownloadServesEveryWaitingImageAndTheCacheServesTheNextRun) {
  auto& first = NewImage("First");
  auto& second = NewImage("Second");
  const std::string url = server->Url("/10001.png");
  FbSdk::Instance().SetFbIcon(&first, url, "10001");
  FbSdk::Instance().SetFbIcon(&second, url, "10001");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(log.Count("downloading new image:"), 1);
  EXPECT_TRUE(log.Has("set facebook images count 2"));
  ExpectThePicture(first);
  ExpectThePicture(second);

  const fs::path cached = AsyncImageDownload::ImageCacheDir() / "10001";
  Stage::RgbaImage onDisk;
  ASSERT_EQ(Stage::ReadPng(cached, onDisk), "");
  EXPECT_EQ(onDisk.pixels, Picture().pixels);

  // The server goes: the picture still comes, from the cache, without a download.
  server.reset();
  auto& third = NewImage("Third");
  FbSdk::Instance().SetFbIcon(&third, url, "10001");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(log.Count("downloading new image:"), 1);
  ExpectThePicture(third);

  FbSdk::Instance().DeleteFbIcon();
  EXPECT_FALSE(fs::exists(AsyncImageDownload::ImageCacheDir()));
}

TEST_F(ProfilePictureTest, ABrokenPictureAndA404LeaveTheImagesAloneAndALaterTryDownloadsAgain) {
  for (const char* path : {"/broken.png", "/missing.png"}) {
    SCOPED_TRACE(path);
    auto& image = NewImage("Icon");
    const auto errors = log.Errors().size();
    FbSdk::Instance().SetFbIcon(&image, server->Url(path), "20002");
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(image.sprite);
    EXPECT_EQ(log.Errors().size(), errors + 1);
    EXPECT_FALSE(fs::exists(AsyncImageDownload::ImageCacheDir() / "20002"));
  }
  // Nothing was left waiting: the same user's picture downloads once it is there.
  auto& image = NewImage("Icon");
  FbSdk::Instance().SetFbIcon(&image, server->Url("/10001.png"), "20002");
  ASSERT_TRUE(Settle());
  ExpectThePicture(image);
  EXPECT_EQ(log.Count("downloading new image:"), 3);
}

TEST_F(ProfilePictureTest, ADamagedCacheFileGoesAndThePictureIsDownloadedAgain) {
  fs::create_directories(AsyncImageDownload::ImageCacheDir());
  std::ofstream(AsyncImageDownload::ImageCacheDir() / "10001") << "half a png";
  auto& image = NewImage("Icon");
  FbSdk::Instance().SetFbIcon(&image, server->Url("/10001.png"), "10001");
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(image.sprite);
  EXPECT_FALSE(fs::exists(AsyncImageDownload::ImageCacheDir() / "10001"));
  FbSdk::Instance().SetFbIcon(&image, server->Url("/10001.png"), "10001");
  ASSERT_TRUE(Settle());
  ExpectThePicture(image);
}

TEST_F(ProfilePictureTest, UserIdsThatWouldLeaveTheCacheAreRefused) {
  const fs::path outside = Stage::Paths::Current().dataDir / "victim";
  fs::create_directories(outside.parent_path());
  std::ofstream(outside) << "keep me";
  for (const char* id : {"", "../victim", "..", ".", "a/b", "/tmp/x", "10001\n", "ab cd", "é"}) {
    SCOPED_TRACE(id);
    auto& image = NewImage("Icon");
    const auto errors = log.Errors().size();
    FbSdk::Instance().SetFbIcon(&image, server->Url("/10001.png"), id);
    EXPECT_EQ(AsyncImageDownload::Instance().pending(), 0u);
    EXPECT_EQ(log.Errors().size(), errors + 1);
  }
  ASSERT_TRUE(Settle());
  EXPECT_EQ(log.Count("downloading new image:"), 0);
  std::ifstream in(outside);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "keep me");
  // A component that is not an image is refused the same way.
  auto& label = Stage::SceneObject::Create("Label").AddComponent<Stage::Text>();
  FbSdk::Instance().SetFbIcon(&label, server->Url("/10001.png"), "10001");
  EXPECT_EQ(AsyncImageDownload::Instance().pending(), 0u);
}

}  // namespace
