#pragma once
// A running app on the manual clock with one scene object to tween.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/time/App.h"
#include "stage/tween/TweenEngine.h"
#include "stage/tween/Tweens.h"

namespace Stage::Testing {

struct TweenFixture : ::testing::Test {
  static constexpr double kFrame = 1.0 / 30.0;

  App app;  // 30 frames per second, manual clock
  SceneObject& object = SceneObject::Create("Tile");
  Transform& transform = object.transform();
  TweenEngine& engine = Tweens::Engine();
  std::vector<std::string> events;

  // A callback that records `name` when it runs.
  std::function<void()> Record(std::string name) {
    return [this, name = std::move(name)] { events.push_back(name); };
  }
  [[nodiscard]] float X() const { return transform.localPosition().x; }
  // Time of the first frame at or after `t` (frames run from the first frame's end on).
  [[nodiscard]] static double FrameAtOrAfter(double t) {
    return std::max(kFrame, std::ceil(t / kFrame - 1e-6) * kFrame);
  }
};

}  // namespace Stage::Testing
