// Recordings of pointer input: the text form reads back exactly, bad files are refused with
// the line at fault, and a replay hands each frame the events recorded for it.
#include "stage/input/InputRecording.h"

#include <gtest/gtest.h>

using namespace Stage;

namespace {

TEST(InputRecordingTest, TheTextFormReadsBackExactly) {
  InputRecording made{.width = 720, .height = 1280, .seed = 42, .frames = {}};
  made.frames.push_back({0.0, {}});
  made.frames.push_back({1.0 / 30, {{PointerAction::Press, PointerKind::Mouse, Input::kMouseId, {100.5f, 200.25f}}}});
  made.frames.push_back({0.0333333333333,
                         {{PointerAction::Move, PointerKind::Touch, 1, {3.1f, 4.9f}},
                          {PointerAction::Release, PointerKind::Touch, 1, {3.1f, 5}}}});
  InputRecording read;
  ASSERT_EQ(InputRecording::Parse(made.ToText(), read), "");
  EXPECT_EQ(read.width, 720);
  EXPECT_EQ(read.height, 1280);
  EXPECT_EQ(read.seed, made.seed);
  ASSERT_EQ(read.frames.size(), 3u);
  for (std::size_t f = 0; f < 3; ++f) {
    EXPECT_EQ(read.frames[f].delta, made.frames[f].delta);  // bit for bit: replays step the same time
    ASSERT_EQ(read.frames[f].events.size(), made.frames[f].events.size());
    for (std::size_t e = 0; e < read.frames[f].events.size(); ++e) {
      const auto& a = read.frames[f].events[e];
      const auto& b = made.frames[f].events[e];
      EXPECT_EQ(a.action, b.action);
      EXPECT_EQ(a.kind, b.kind);
      EXPECT_EQ(a.pointerId, b.pointerId);
      EXPECT_EQ(a.position, b.position);
      EXPECT_EQ(a.scrollDelta, b.scrollDelta);
    }
  }
}

TEST(InputRecordingTest, BadRecordingsAreRefusedNamingTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"", "empty"},
      {"something else\n", "line 1"},
      {"korrow-input 1\nframe 0.1\n", "screen size"},
      {"korrow-input 1\nscreen 720\n", "line 2"},
      {"korrow-input 1\nscreen 720 1280\npress mouse -1 1 2\n", "before the first frame"},
      {"korrow-input 1\nscreen 720 1280\nframe -1\n", "line 3"},
      {"korrow-input 1\nscreen 720 1280\nframe 0.1\nhover mouse -1 1 2\n", "line 4"},
      {"korrow-input 1\nscreen 720 1280\nframe 0.1\npress pen -1 1 2\n", "line 4"},
      {"korrow-input 1\nscreen 720 1280\nframe 0.1\npress mouse -1 1\n", "line 4"},
      {"korrow-input 1\nscreen 720 1280\nseed x\n", "line 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    InputRecording read;
    const std::string error = InputRecording::Parse(c.text, read);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(InputRecordingTest, ARecorderKeepsEachFramesEventsAndAReplayGivesThemBack) {
  InputRecording recorded;
  {
    App app;
    Input& input = app.Module<Input>();
    InputRecorder recorder(app, input, 720, 1280);
    app.Step(0);
    input.MouseDown(10, 20);
    app.Step(0.25);
    input.MouseUp(10, 20);
    input.Press(5, 5, 1);
    app.Step(0.5);
    recorded = recorder.recording();
  }
  ASSERT_EQ(recorded.frames.size(), 3u);
  EXPECT_EQ(recorded.frames[1].delta, 0.25);
  EXPECT_EQ(recorded.frames[1].events.size(), 1u);
  EXPECT_EQ(recorded.frames[2].events.size(), 2u);

  App app;
  Input& input = app.Module<Input>();
  InputReplay replay(input, recorded);
  std::vector<std::size_t> seen;
  std::vector<double> deltas;
  app.AddHook(FramePhase::EarlyUpdate, [&] {
    seen.push_back(input.frameEvents().size());
    deltas.push_back(app.time().unscaledDeltaTime);
  });
  replay.Run(app);
  EXPECT_TRUE(replay.done());
  EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(deltas, (std::vector<double>{0, 0.25, 0.5}));
  EXPECT_TRUE(input.GetPointer(1) && input.GetPointer(1)->pressed);
}

}  // namespace
