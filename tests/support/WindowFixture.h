#pragma once
// Window tests run on a virtual display the suite starts itself; without Xvfb they skip.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "stage/render/Rasterizer.h"
#include "stage/render/RgbaImage.h"
#include "stage/render/SdlWindow.h"
#include "tests/support/VirtualDisplay.h"

#if defined(__SANITIZE_ADDRESS__)
#define KORROW_WINDOW_TEST_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORROW_WINDOW_TEST_LSAN 1
#endif
#endif
#ifdef KORROW_WINDOW_TEST_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace WindowTest {

// The desktop libraries SDL loads (X11, D-Bus) keep allocations for the life of the process and
// are unloaded at exit, so those read as leaks from unknown code, which no suppression can name.
// While a window test runs, what its thread allocates is not leak-checked; every other address
// check stays on.
struct DesktopAllocationsNotLeakChecked {
#ifdef KORROW_WINDOW_TEST_LSAN
  DesktopAllocationsNotLeakChecked() { __lsan_disable(); }
  ~DesktopAllocationsNotLeakChecked() { __lsan_enable(); }
  DesktopAllocationsNotLeakChecked(const DesktopAllocationsNotLeakChecked&) = delete;
  DesktopAllocationsNotLeakChecked& operator=(const DesktopAllocationsNotLeakChecked&) = delete;
#endif
};

class DisplaySuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!Testing::VirtualDisplay::Available()) return;
    display_ = std::make_unique<Testing::VirtualDisplay>();
  }
  static void TearDownTestSuite() { display_.reset(); }
  void SetUp() override {
    if (!display_) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it): window tests skipped";
    ASSERT_TRUE(display_->ok()) << display_->error();
  }
  static std::unique_ptr<Stage::SdlWindow> OpenWindow(int width = 720, int height = 1280) {
    std::string error;
    auto window = Stage::SdlWindow::Open({.width = width, .height = height, .softwareRenderer = true}, error);
    EXPECT_TRUE(window) << error;
    return window;
  }

  static inline std::unique_ptr<Testing::VirtualDisplay> display_;
  DesktopAllocationsNotLeakChecked desktop_;  // made first, gone last: covers the test's window
};

struct Difference {
  long pixels = 0;  // pixels with a channel off by more than the tolerance
  int largest = 0;  // the largest channel difference
  long total = 0;
  std::optional<Stage::RgbaImage> map;  // differing pixels in red
};

inline Difference Compare(const Stage::RgbaImage& a, const Stage::RgbaImage& b, int tolerance) {
  Difference d;
  if (a.width != b.width || a.height != b.height) {
    d.pixels = -1;
    return d;
  }
  d.total = static_cast<long>(a.width) * a.height;
  Stage::RgbaImage map(a.width, a.height);
  for (std::size_t i = 0; i < a.pixels.size(); i += 4) {
    int worst = 0;
    for (std::size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])));
    d.largest = std::max(d.largest, worst);
    map.pixels[i + 3] = 255;
    if (worst > tolerance) {
      ++d.pixels;
      map.pixels[i] = 255;
    } else {
      map.pixels[i + 1] = static_cast<std::uint8_t>(a.pixels[i + 1] / 3);
    }
  }
  d.map = std::move(map);
  return d;
}

}  // namespace WindowTest
