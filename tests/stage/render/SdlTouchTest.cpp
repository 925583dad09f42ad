// Touches from the window system reach the frame's pointer events through Input, and
// Input.multiTouchEnabled alone decides whether a second finger is read.
#include <SDL.h>

#include <vector>

#include "stage/input/Input.h"
#include "stage/render/SdlEvents.h"
#include "tests/support/WindowFixture.h"

using namespace Stage;

namespace {

struct SdlTouchTest : WindowTest::DisplaySuite {};

void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
  SDL_Event event{};
  event.tfinger.type = type;
  event.tfinger.touchId = 1;
  event.tfinger.fingerId = finger;
  event.tfinger.x = x;
  event.tfinger.y = y;
  event.tfinger.pressure = 1;
  // A fatal assertion returns only from this helper, so the calling test carries on after a failed
  // push. SDL returns 1 when the event was queued and 0 when it was filtered out.
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

struct Seen {
  PointerAction action;
  int pointerId;
  // Lets whole vectors be compared, so a missing, extra or reordered event fails the test.
  bool operator==(const Seen&) const = default;
};

TEST_F(SdlTouchTest, WithMultiTouchOffOnlyTheFirstFingerIsRead) {
  struct Case {
    bool multiTouch;
    std::vector<Seen> seen;
  };
  const Case cases[] = {
      {true,
       {{PointerAction::Press, 0},
        {PointerAction::Press, 1},
        {PointerAction::Move, 0},
        {PointerAction::Move, 1},
        {PointerAction::Release, 1},
        {PointerAction::Release, 0}}},
      {false, {{PointerAction::Press, 0}, {PointerAction::Move, 0}, {PointerAction::Release, 0}}},
  };
  auto window = OpenWindow();
  ASSERT_TRUE(window);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.multiTouch ? "multi-touch on" : "multi-touch off");
    // Built anew for each case, so no finger or pointer state carries over from the previous one.
    App app;
    Input& input = app.Module<Input>();
    SdlEvents events(app, input, *window);
    input.multiTouchEnabled = c.multiTouch;
    SDL_PumpEvents();
    // Pumping first collects what the window system still has pending, and flushing then empties
    // the queue, so the step reads only the touches pushed below.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // Two fingers down, both moving, the second lifted first.
    PushFinger(SDL_FINGERDOWN, 70, 0.25f, 0.5f);
    // Finger ids are arbitrary numbers; pointer ids count from 0 in order of touch, so 70 becomes
    // 0 and 71 becomes 1.
    PushFinger(SDL_FINGERDOWN, 71, 0.75f, 0.5f);
    PushFinger(SDL_FINGERMOTION, 70, 0.25f, 0.6f);
    PushFinger(SDL_FINGERMOTION, 71, 0.75f, 0.6f);
    PushFinger(SDL_FINGERUP, 71, 0.75f, 0.6f);
    PushFinger(SDL_FINGERUP, 70, 0.25f, 0.6f);
    // One step takes all six events, so a press and its release in the same frame must both
    // survive.
    app.Step(1.0 / 30);
    std::vector<Seen> seen;
    for (const PointerInput& e : input.frameEvents())
      if (e.kind == PointerKind::Touch) seen.push_back({e.action, e.pointerId});
    EXPECT_EQ(seen, c.seen);
    ASSERT_FALSE(input.frameEvents().empty());
    // The first finger lands where it touched: a quarter across, half-way down.
    EXPECT_NEAR(input.frameEvents()[0].position.x, 180, 1);
    EXPECT_NEAR(input.frameEvents()[0].position.y, 640, 1);
  }
}

}  // namespace
