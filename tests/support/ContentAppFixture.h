#pragma once
// An app whose data folders lie in a fresh temporary folder, with the preference store closed
// around it, and a frame loop that waits for work finishing on other threads.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "stage/paths/Paths.h"
#include "stage/prefs/Prefs.h"
#include "stage/time/App.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace Testing {

class ContentAppFixture : public ::testing::Test {
 protected:
  TempDir dir;
  Stage::Paths paths = Stage::Paths::UnderRoot(dir.path());
  std::unique_ptr<Stage::App> app;
  LogCapture log;

  void SetUp() override {
    Stage::Paths::SetCurrent(paths);
    paths.CreateWritableFolders();
    Stage::Prefs::CloseShared();
    app = std::make_unique<Stage::App>();
  }
  void TearDown() override {
    app.reset();
    Stage::Prefs::CloseShared();
  }

  // Loads finish on worker threads and transfers on real sockets, so the number of frames
  // varies; the cap only stops a hung test.
  template <class Pred>
  bool RunUntil(Pred done, int frames = 200000) {
    for (int i = 0; i < frames && !done(); ++i) {
      app->Step(1.0 / 30);
      std::this_thread::yield();
    }
    return done();
  }
};

}  // namespace Testing
