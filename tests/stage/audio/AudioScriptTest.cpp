// Scripts see whether a source is playing through its registry entry, and cannot set it.
#include <gtest/gtest.h>

#include "OggFixture.h"
#include "stage/audio/AudioSource.h"
#include "stage/core/SceneObject.h"
#include "stage/lua/Binding.h"
#include "stage/lua/State.h"
#include "stage/time/App.h"
#include "tests/support/LogCapture.h"

using namespace Stage;

namespace {

TEST(AudioScriptTest, ScriptsReadIsPlayingAsTheSourcePlaysPausesAndEnds) {
  const ::Testing::LogCapture log(::Testing::LogCapture::Echo::Quiet);
  App app;
  Lua::State lua;
  const std::string wav = AudioTest::WavBytes(8000, 8000);  // one second
  std::string error;
  auto clip = AudioClip::FromBytes(std::vector<std::uint8_t>(wav.begin(), wav.end()), AudioFormat::Wav, "one", error);
  ASSERT_TRUE(clip) << error;
  auto& source = SceneObject::Create("Sound").AddComponent<AudioSource>();
  // Switched off before the first step, so that Play in the script is what starts the source.
  source.playOnAwake = false;
  source.clip = clip;
  // The script gets this very source, not a copy: the C++ check after the script sees the state
  // that the script left.
  lua.SetGlobal("source", &source);
  app.Step(0.02);

  // The write is wrapped in pcall so that its error becomes a value to inspect and the script goes
  // on. In the Lua pattern "%-" stands for a literal hyphen. UnPause comes first, so a write that
  // took effect would show as a stopped source.
  ASSERT_TRUE(lua.Run(R"(
    assert(source.isPlaying == false, "not started")
    source:Play()
    assert(source.isPlaying == true, "playing")
    source:Pause()
    assert(source.isPlaying == false, "paused")
    source:UnPause()
    local ok, err = pcall(function() source.isPlaying = false end)
    assert(not ok and tostring(err):find("read%-only"), "written: " .. tostring(err))
    assert(source.isPlaying == true, "still playing")
  )",
                      "test"))
      << lua.lastError();
  EXPECT_TRUE(source.isPlaying());
  app.Step(0.02);  // the voice starts at 0
  app.Step(0.5);
  ASSERT_TRUE(lua.Run("assert(source.isPlaying, 'half-way')", "test")) << lua.lastError();
  // The position would now be 0.5 + 0.6 = 1.1 seconds, past the one-second clip, and the source
  // does not loop.
  app.Step(0.6);
  ASSERT_FALSE(source.isPlaying()) << "the clip has ended";
  ASSERT_TRUE(lua.Run("assert(source.isPlaying == false, 'ended')", "test")) << lua.lastError();
}

}  // namespace
