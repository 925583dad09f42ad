#pragma once
// An app with its folders under a temporary root, a fresh preference store, and helpers to
// advance frames while real bytes travel over loopback.
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/download/Downloader.h"
#include "assets/download/Utility.h"
#include "stage/log/Log.h"
#include "stage/net/Network.h"
#include "stage/paths/Paths.h"
#include "stage/prefs/Prefs.h"
#include "stage/time/App.h"
#include "tests/support/ContentAppFixture.h"
#include "tests/support/Files.h"
#include "tests/support/SomeBytes.h"
#include "tests/support/TempDir.h"

namespace Testing {

inline std::string CrcOf(std::string_view bytes) { return hoard::Utility::GetCRC32Hash(bytes); }

// Open file descriptors of this process that point below `folder`.
inline int OpenFilesUnder(const std::filesystem::path& folder) {
  const std::string prefix = std::filesystem::weakly_canonical(folder).string();
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code gone;
    const auto target = std::filesystem::read_symlink(entry.path(), gone);
    if (!gone && target.string().starts_with(prefix)) ++count;
  }
  return count;
}

// An app on temporary data folders whose frames also wait for the network.
class AppFixture : public ContentAppFixture {
 protected:
  Stage::Network& network() { return app->Module<Stage::Network>(); }

  // Frames of `dt` seconds (0 keeps the clock still) until `done`; each frame runs `each`
  // after the app's own step.
  bool Pump(const std::function<bool()>& done, const std::function<void()>& each = {}, double dt = 0,
            int maxFrames = 20000) {
    for (int frame = 0; frame < maxFrames; ++frame) {
      if (done()) return true;
      network().WaitForActivity(std::chrono::milliseconds(2));
      app->Step(dt);
      if (each) each();
    }
    return done();
  }
  // Frames of 0.1 s: failed attempts wait on the frame clock before the next.
  bool Run(hoard::Downloader& batch, const std::function<void()>& each = {}) {
    return Pump([&] { return batch.isDone; },
                [&] {
                  batch.Update();
                  if (each) each();
                },
                0.1);
  }
};

}  // namespace Testing
