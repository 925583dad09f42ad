// The demo game's menus played as a player would, by pointer presses where the widgets are
// drawn: the title, the level list with its stars and locks, the settings panel, and what the
// saves bring back after a restart. Play itself is a stand-in that notes each level started.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sound/SoundManager.h"
#include "stage/core/SceneObject.h"
#include "stage/ui/Button.h"
#include "stage/ui/Slider.h"
#include "stage/ui/Text.h"
#include "stage/ui/Toggle.h"
#include "tests/content/DemoGameFixture.h"

namespace ContentTest {
namespace {

using Framework::Sound::SoundManager;

constexpr const char* kTitle = "view_title";
constexpr const char* kLevels = "view_level_select";
constexpr const char* kSettings = "view_settings";

// Play as the menus see it: each start noted in `started`, its way back kept in `leave`.
constexpr const char* kRecordingPlay = R"(
  started = {}
  package.loaded["app.play"] = nil
  package.preload["app.play"] = function()
    return { start = function(n, onLeave) started[#started + 1] = n; leave = onLeave end }
  end
)";

class DemoMenusTest : public DemoGameFixture {
 protected:
  // Whether an effect player of the sound manager plays the buttons' click.
  [[nodiscard]] static bool Clicked() {
    const SoundManager* sound = SoundManager::Instance();
    if (!sound) return false;
    for (const auto& pool : sound->pools)
      for (const auto& player : pool.usedPlayer())
        if (player && player->source && player->source->clip && player->source->isPlaying() &&
            player->source->clip->name().find("click") != std::string::npos)
          return true;
    return false;
  }

  [[nodiscard]] bool Open(const char* module) {
    return LuaTrue(std::string("require('app.menu.") + module + "').isOpen()");
  }

  void ToLevels() {
    Tap(kNormalLayer, kTitle, "Play");
    ASSERT_TRUE(RunUntil([this] { return Open("level_select"); }));
  }

  // The list item showing level n.
  [[nodiscard]] Stage::RectTransform* Level(int n) const {
    const Stage::RectTransform* list = Widget(kNormalLayer, kLevels, "List/Content");
    if (!list) return nullptr;
    for (int i = 0; i < list->transform().childCount(); ++i) {
      const Stage::Transform& item = list->transform().GetChild(i);
      const Stage::Transform* number = item.Find("Number");
      const auto* label = number ? number->sceneObject().GetComponent<Stage::Text>() : nullptr;
      if (item.sceneObject().activeSelf() && label && label->text == std::to_string(n))
        return item.sceneObject().rectTransform();
    }
    return nullptr;
  }
  [[nodiscard]] bool Shows(const Stage::RectTransform& item, std::string_view part) const {
    const Stage::Transform* found = item.transform().Find(part);
    return found && found->sceneObject().activeSelf();
  }
  [[nodiscard]] int StarsShown(const Stage::RectTransform& item) const {
    int shown = 0;
    for (const char* star : {"Star1/Fill", "Star2/Fill", "Star3/Fill"}) shown += Shows(item, star) ? 1 : 0;
    return shown;
  }
  void TapLevel(int n) {
    const Stage::RectTransform* item = Level(n);
    ASSERT_TRUE(item) << "no item for level " << n;
    Tap(*item);
  }
  [[nodiscard]] std::string Label(int layer, const char* view, const char* path) const {
    const Stage::RectTransform* rect = Widget(layer, view, path);
    const auto* text = rect ? rect->sceneObject().GetComponent<Stage::Text>() : nullptr;
    return text ? text->text : "(no label)";
  }
};

TEST_F(DemoMenusTest, TheTitleLeadsToTheLevelsWhereOnlyAnOpenLevelStartsPlay) {
  Start();
  Lua(kRecordingPlay);
  ToLevels();
  EXPECT_FALSE(Open("title")) << "the list replaces the title";
  EXPECT_TRUE(RunUntil([] { return Clicked(); })) << "the press was heard";

  // A new game: every level listed, level 1 open, the rest locked, no stars anywhere.
  for (int n = 1; n <= 20; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    const Stage::RectTransform* item = Level(n);
    ASSERT_TRUE(item);
    EXPECT_EQ(Shows(*item, "Lock"), n != 1);
    EXPECT_EQ(Shows(*item, "Number"), n == 1);
    EXPECT_EQ(StarsShown(*item), 0);
    EXPECT_EQ(item->sceneObject().GetComponent<Stage::Button>()->interactable(), n == 1) << "shown as disabled";
  }

  TapLevel(2);
  EXPECT_EQ(LuaValue("#started"), "0") << "a locked level does nothing";
  EXPECT_TRUE(Open("level_select"));

  TapLevel(1);
  EXPECT_EQ(LuaValue("table.concat(started, ',')"), "1");
  EXPECT_FALSE(Open("level_select")) << "play has the screen";

  // Play won level 1 with three stars and went back.
  Lua("require('app.progress').recordWin(1, 3, 25); leave()");
  ASSERT_TRUE(RunUntil([this] { return Open("level_select"); }));
  ASSERT_TRUE(Level(1) && Level(2) && Level(3));
  EXPECT_EQ(StarsShown(*Level(1)), 3);
  EXPECT_FALSE(Shows(*Level(2), "Lock"));
  EXPECT_TRUE(Shows(*Level(3), "Lock"));
  TapLevel(2);
  EXPECT_EQ(LuaValue("table.concat(started, ',')"), "1,2");
}

TEST_F(DemoMenusTest, TheListScrollsToItsLastLevels) {
  Start();
  Lua(kRecordingPlay);
  Lua("for n = 1, 19 do require('app.progress').recordWin(n, 1, 0) end");
  ToLevels();
  const Stage::RectTransform* list = Widget(kNormalLayer, kLevels, "List");
  const Stage::RectTransform* last = Level(20);
  ASSERT_TRUE(list && last);
  const float bottom = ScreenPoint(*list, {0.5f, 0}).y;
  EXPECT_LT(ScreenPoint(*last, {0.5f, 0.5f}).y, bottom) << "level 20 starts below the list's foot";

  // A finger pushing the list up most of its height.
  Drag(*list, {0.5f, 0.2f}, {0.5f, 0.9f});
  Frames(30);
  EXPECT_GT(ScreenPoint(*last, {0.5f, 0}).y, bottom) << "level 20 is in view";
  TapLevel(20);
  EXPECT_EQ(LuaValue("table.concat(started, ',')"), "20");
}

TEST_F(DemoMenusTest, BackFromTheLevelsShowsTheTitleAgain) {
  Start();
  ToLevels();
  Tap(kNormalLayer, kLevels, "Back");
  ASSERT_TRUE(RunUntil([this] { return Open("title"); }));
  EXPECT_FALSE(Open("level_select"));
  ToLevels();
}

TEST_F(DemoMenusTest, SettingsAreHeardAtOnceAndStillSetAfterARestart) {
  Start();
  Tap(kNormalLayer, kTitle, "Settings");
  ASSERT_TRUE(RunUntil([this] { return Open("settings_panel"); }));
  SoundManager* sound = SoundManager::Instance();
  ASSERT_TRUE(sound);
  EXPECT_FLOAT_EQ(sound->musicVolume(), 1);

  // A press a quarter of the way along the music slider, the effects switched off.
  Tap(kPopupLayer, kSettings, "Panel/Music/Slider", {0.25f, 0.5f});
  Frame();
  const float music = sound->musicVolume();
  EXPECT_NEAR(music, 0.25f, 0.08f);
  // The menus' music plays at that volume.
  ASSERT_TRUE(sound->bgPlayer && sound->bgPlayer->source);
  EXPECT_TRUE(RunUntil([&] { return sound->bgPlayer->source->isPlaying(); }));
  Frames(60);
  EXPECT_FLOAT_EQ(sound->bgPlayer->Volume(), music);
  Tap(kPopupLayer, kSettings, "Panel/Sound/Mute");
  EXPECT_TRUE(sound->isSoundMute());
  EXPECT_FALSE(sound->isBgMute());
  EXPECT_FLOAT_EQ(sound->soundVolume(), 1);
  Tap(kPopupLayer, kSettings, "Panel/Close");
  ASSERT_TRUE(RunUntil([this] { return !Open("settings_panel"); }));

  Restart();
  sound = SoundManager::Instance();
  ASSERT_TRUE(sound);
  EXPECT_FLOAT_EQ(sound->musicVolume(), music);
  EXPECT_TRUE(sound->isSoundMute());
  EXPECT_FALSE(sound->isBgMute());
  ASSERT_TRUE(sound->bgPlayer && sound->bgPlayer->source);
  EXPECT_TRUE(RunUntil([&] { return sound->bgPlayer->source->isPlaying(); }));
  Frames(60);
  EXPECT_FLOAT_EQ(sound->bgPlayer->Volume(), music) << "the music starts at the volume saved";
  // The panel shows them as they were left.
  Tap(kNormalLayer, kTitle, "Settings");
  ASSERT_TRUE(RunUntil([this] { return Open("settings_panel"); }));
  const Stage::RectTransform* slider = Widget(kPopupLayer, kSettings, "Panel/Music/Slider");
  const Stage::RectTransform* mute = Widget(kPopupLayer, kSettings, "Panel/Sound/Mute");
  ASSERT_TRUE(slider && mute);
  EXPECT_FLOAT_EQ(slider->sceneObject().GetComponent<Stage::Slider>()->value(), music);
  EXPECT_TRUE(mute->sceneObject().GetComponent<Stage::Toggle>()->isOn());
  const Stage::RectTransform* on = Widget(kPopupLayer, kSettings, "Panel/Sound/Mute/On");
  ASSERT_TRUE(on);
  EXPECT_FALSE(on->sceneObject().activeSelf()) << "the crossed-out icon shows alone";
}

// The panel listens to its sliders: each change of a dragged slider reaches the setting once,
// with the new value, in the frame it happens; a press that leaves the value as it is reaches
// nothing; and a panel opened again (its view from the pool) listens once, not twice.
TEST_F(DemoMenusTest, TheSettingsPanelHearsEachSliderChangeOnceAndKeepsTheLast) {
  Start();
  // Every change of the music setting, as the panel makes it.
  Lua(R"(
    local settings = require('app.settings')
    local set = settings.set
    changes = {}
    settings.set = function(name, value)
      if name == 'music' then changes[#changes + 1] = string.format('%.2f', value) end
      return set(name, value)
    end
  )");
  SoundManager* sound = SoundManager::Instance();
  ASSERT_TRUE(sound);
  for (const int opening : {1, 2}) {
    SCOPED_TRACE(opening);
    Lua("changes = {}");
    Tap(kNormalLayer, kTitle, "Settings");
    ASSERT_TRUE(RunUntil([this] { return Open("settings_panel"); }));
    Frames(10);  // the panel's entrance
    EXPECT_EQ(LuaValue("#changes"), "0") << "opening shows the setting, it changes nothing";
    const Stage::RectTransform* slider = Widget(kPopupLayer, kSettings, "Panel/Music/Slider");
    ASSERT_TRUE(slider);
    const auto& control = *slider->sceneObject().GetComponent<Stage::Slider>();

    Drag(*slider, {0.2f, 0.5f}, {0.8f, 0.5f}, 6);
    const int heard = std::stoi(LuaValue("#changes"));
    EXPECT_GE(heard, 5) << "a change each frame of the drag";
    EXPECT_LE(heard, 7) << "each change once";
    EXPECT_TRUE(
        LuaTrue("(function() for i = 2, #changes do if tonumber(changes[i]) <= tonumber(changes[i - 1]) "
                "then return false end end return true end)()"))
        << "a new value each time, rising with the drag: " << LuaValue("table.concat(changes, ' ')");
    EXPECT_EQ(LuaValue("changes[#changes]"),
              LuaValue(std::string("string.format('%.2f', ") + std::to_string(control.value()) + ")"));
    EXPECT_FLOAT_EQ(sound->musicVolume(), control.value()) << "heard at once";

    // Pressed where the handle is: the value stays, nothing is heard.
    const std::string before = LuaValue("#changes");
    Tap(*slider, {0.8f, 0.5f});
    EXPECT_EQ(LuaValue("#changes"), before);

    Tap(kPopupLayer, kSettings, "Panel/Close");
    ASSERT_TRUE(RunUntil([this] { return !Open("settings_panel"); }));
  }
  const float music = sound->musicVolume();
  Restart();
  ASSERT_TRUE(SoundManager::Instance());
  EXPECT_FLOAT_EQ(SoundManager::Instance()->musicVolume(), music) << "the last value was saved";
}

TEST_F(DemoMenusTest, ProgressWonInPlayIsShownAfterARestart) {
  Start();
  Lua(kRecordingPlay);
  ToLevels();
  TapLevel(1);
  Lua("require('app.progress').recordWin(1, 2, 40); leave()");
  ASSERT_TRUE(RunUntil([this] { return Open("level_select"); }));

  Restart();
  EXPECT_EQ(Label(kNormalLayer, kTitle, "Coins/Label"), "40");
  EXPECT_EQ(Label(kNormalLayer, kTitle, "Stars/Label"), "2 / 60");
  ToLevels();
  ASSERT_TRUE(Level(1) && Level(2) && Level(3));
  EXPECT_EQ(StarsShown(*Level(1)), 2);
  EXPECT_FALSE(Shows(*Level(2), "Lock"));
  EXPECT_TRUE(Shows(*Level(3), "Lock"));
  EXPECT_EQ(Label(kNormalLayer, kLevels, "Coins/Label"), "40");
}

TEST_F(DemoMenusTest, AnErrorInAButtonsHandlerIsLoggedWithItsTracebackAndTheGameGoesOn) {
  Start();
  Lua(R"(
    package.loaded["app.play"] = nil
    package.preload["app.play"] = function()
      return { start = function() error("the board is not ready") end }
    end
  )");
  ToLevels();
  TapLevel(1);
  bool traced = false;
  for (const auto& line : log.Errors())
    if (line.text.find("the board is not ready") != std::string::npos)
      traced = (line.text + line.stack).find("stack traceback") != std::string::npos;
  EXPECT_TRUE(traced) << "the error is logged with its traceback";
  EXPECT_TRUE(Open("level_select")) << "a level that cannot start leaves the list open";
  Tap(kNormalLayer, kLevels, "Back");
  EXPECT_TRUE(RunUntil([this] { return Open("title"); }));
}

TEST_F(DemoMenusTest, AMissingViewIsLoggedAndTheScreenShownStaysOpen) {
  UseChangedContent([](const std::filesystem::path& source) {
    std::filesystem::remove_all(source / "Assets/Res/2_ui/9_level_select");
  });
  Start();
  Tap(kNormalLayer, kTitle, "Play");
  Frames(30);
  EXPECT_TRUE(Open("title"));
  EXPECT_TRUE(Widget(kNormalLayer, kTitle, "Play"));
  EXPECT_GT(log.Count("view_level_select"), 0);
  EXPECT_FALSE(log.Errors().empty());
  // The title still answers.
  Tap(kNormalLayer, kTitle, "Settings");
  EXPECT_TRUE(RunUntil([this] { return Open("settings_panel"); }));
}

}  // namespace
}  // namespace ContentTest
