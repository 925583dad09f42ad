// The demo game played through its Lua scripts as a player plays it: only pointer events at
// the places of buttons and tiles on the screen, on the manual clock. A level won and its
// stars and coins kept; a level lost, played on after a video, and won; the aids.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "DemoGame.h"
#include "sound/SoundManager.h"
#include "stage/core/SceneObject.h"
#include "stage/services/AdService.h"
#include "stage/ui/Text.h"
#include "tests/support/Files.h"
#include "tests/support/LogCapture.h"

namespace PlayTest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHud = "view_play_hud";
constexpr const char* kVictory = "view_play_victory";
constexpr const char* kFailure = "view_play_failure";
constexpr const char* kLevels = "view_level_select";

class PlayThroughTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(game.Start(), ""); }

  void PlayTheFirstLevel() { ASSERT_EQ(game.PlayTheFirstLevel(), ""); }
  void WaitForTheBoard() { ASSERT_TRUE(game.WaitForTheBoard()); }
  [[nodiscard]] bool BackAtTheLevels() {
    return game.RunUntil([this] { return Lua("require('app.menu.level_select').isOpen()") == "true"; }, 100);
  }
  // Taps the tiles in an order that clears the board from where it stands; until the view of
  // the win is there (`andWait`: and its stars and coins have flown).
  void Win(int level, bool andWait = true) {
    const auto taps = game.WinningTaps(level);
    ASSERT_FALSE(taps.empty()) << "no winning order from this board";
    for (const std::int32_t id : taps) {
      Game::Korrow::Block* tile = DemoGame::Tile(id);
      ASSERT_NE(tile, nullptr) << "tile " << id;
      // The last tap is not waited out: the view of the win comes while its group goes.
      if (id == taps.back())
        game.TapAt(DemoGame::ScreenPointOf(*tile));
      else
        game.TapTile(*tile);
    }
    ASSERT_TRUE(game.RunUntil([] { return DemoGame::Showing(kVictory); }, 200)) << "no victory view";
    if (andWait) game.RunFor(3);
  }
  std::string Lua(std::string_view expression) { return game.LuaValue(expression); }
  // What a label of the play screen (or another view) reads.
  static std::string Label(std::string_view path, const char* view = kHud) {
    const Stage::SceneObject* hud = Stage::SceneObject::Find(view);
    const Stage::Transform* label = hud ? hud->transform().Find(path) : nullptr;
    const auto* text = label ? label->sceneObject().GetComponent<Stage::Text>() : nullptr;
    return text ? text->text : "(none)";
  }
  // Taps a free tile and waits for it to land.
  void TapSomeTile() {
    const auto free = DemoGame::FreeTiles();
    ASSERT_FALSE(free.empty());
    game.TapTile(*free.front());
  }
  void Aid(std::string_view button) {
    ASSERT_TRUE(game.TapButton(kHud, std::string("Aids/") + std::string(button)));
    game.Settle();
    game.RunFor(1.5);  // a rearranged board flies in again
  }
  [[nodiscard]] static int StarsLit() {
    int lit = 0;
    for (const char* star : {"Panel/Slot1/Lit", "Panel/Slot2/Lit", "Panel/Slot3/Lit"})
      lit += DemoGame::ScreenPointOf(kVictory, star).x > 0 ? 1 : 0;
    return lit;
  }
  // Whether the sound manager was asked for the effect of this name.
  [[nodiscard]] static bool Heard(std::string_view name) {
    const auto* sound = Framework::Sound::SoundManager::Instance();
    if (!sound) return false;
    for (const auto& [path, request] : sound->clipDic)
      if (path.ends_with("1_sound/" + std::string(name))) return true;
    return false;
  }
  [[nodiscard]] static int OnBoard() { return static_cast<int>(DemoGame::manager()->DeckBlocks().size()); }
  std::string Saved(int level) {
    EXPECT_EQ(game.Lua("local p = require('app.progress'); p.load()"), "");
    return Lua("require('app.progress').stars(" + std::to_string(level) + ")") + " stars, " +
           Lua("require('app.progress').coins()") + " coins";
  }

  Testing::LogCapture log;
  DemoGame game;
};

TEST_F(PlayThroughTest, LevelOneWonByTapsKeepsItsStarsAndCoinsAndLeadsBackToTheLevels) {
  PlayTheFirstLevel();
  Win(1, false);
  EXPECT_EQ(Saved(1), "3 stars, 30 coins") << "a clean win earns three stars";
  EXPECT_EQ(Lua("require('app.progress').isUnlocked(2)"), "true");
  // The stars fly in and light up one by one; the coins fly to the wallet and count up there.
  EXPECT_EQ(StarsLit(), 0);
  EXPECT_EQ(Label("Wallet/Count", kVictory), "0");
  ASSERT_TRUE(game.RunUntil([] { return StarsLit() == 1; }, 200));
  EXPECT_TRUE(game.RunUntil([] { return StarsLit() == 3; }, 200));
  EXPECT_TRUE(game.RunUntil([] { return Label("Wallet/Count", kVictory) == "30"; }, 200));
  for (const char* sound : {"win", "match", "coin"}) EXPECT_TRUE(Heard(sound)) << sound;

  ASSERT_TRUE(game.TapButton(kVictory, "Panel/Levels"));
  game.RunFor(1);
  EXPECT_TRUE(BackAtTheLevels());
  EXPECT_FALSE(DemoGame::Showing(kVictory));
  EXPECT_FALSE(DemoGame::Showing(kHud));
  EXPECT_FALSE(DemoGame::Showing("Board")) << "the board goes with the play screen";

  // Played again: a whole board, and the views from their pools answer each tap once.
  ASSERT_EQ(game.PlayFromTheList(1), "");
  EXPECT_EQ(OnBoard(), 12);
  EXPECT_EQ(DemoGame::manager()->GetUsedCount(), 0);
  TapSomeTile();
  TapSomeTile();
  Aid("Undo");
  EXPECT_EQ(DemoGame::manager()->GetUsedCount(), 1);
  EXPECT_EQ(Label("Aids/Undo/Count"), "1");
}

TEST_F(PlayThroughTest, ALevelLostIsPlayedOnAfterAVideoAndThenWon) {
  auto& ads = game.app().Module<Stage::Services::AdService>();
  PlayTheFirstLevel();
  Win(1);
  ASSERT_TRUE(game.TapButton(kVictory, "Panel/Next"));
  WaitForTheBoard();
  EXPECT_FALSE(DemoGame::Showing(kLevels)) << "the next level follows without leaving";

  ASSERT_TRUE(game.FillTheBar()) << "the bar never filled up";
  game.RunFor(1);
  const int barTiles = DemoGame::manager()->GetUsedCount();
  ASSERT_EQ(barTiles, 7);

  // Videos that earn nothing: the view says why and stays, the bar as it was.
  using Stage::Services::RewardedShow;
  const struct {
    const char* what;
    bool available;
    RewardedShow::End end;
    const char* note;
  } unearned[] = {
      {"no video to be had", false, RewardedShow::End::Rewarded, "No video to watch right now. Try again in a moment."},
      {"a video that fails to show", true, RewardedShow::End::ShowFailed,
       "No video to watch right now. Try again in a moment."},
      {"a video closed before its end", true, RewardedShow::End::ClosedEarly, "The video did not play to its end."},
  };
  for (const auto& video : unearned) {
    SCOPED_TRACE(video.what);
    ads.SetRewardedVideoAvailable(video.available);
    if (video.available) ads.QueueRewardedShow({.end = video.end});
    game.RunFor(0.2);
    ASSERT_TRUE(game.TapButton(kFailure, "Panel/Continue"));
    game.RunFor(0.5);
    EXPECT_TRUE(DemoGame::Showing(kFailure));
    EXPECT_EQ(Label("Panel/Note", kFailure), video.note);
    EXPECT_EQ(DemoGame::manager()->GetUsedCount(), 7);
  }

  // A video watched to its end: the bar gives three tiles back and play goes on.
  ads.SetRewardedVideoAvailable(true);
  game.RunFor(0.2);
  ASSERT_TRUE(game.TapButton(kFailure, "Panel/Continue"));
  ASSERT_TRUE(game.RunUntil([] { return !DemoGame::Showing(kFailure); }, 200));
  game.RunFor(2.5);  // the take-backs, the pause and the new fly-in
  EXPECT_EQ(DemoGame::manager()->GetUsedCount(), 4);
  EXPECT_EQ(ads.rewardedShows(), 3) << "no video was asked for while none was there";

  Win(2);
  EXPECT_EQ(Saved(2), "2 stars, 50 coins") << "a continue costs a star";
  EXPECT_EQ(StarsLit(), 2);
  EXPECT_EQ(Label("Wallet/Count", kVictory), "50");
}

TEST_F(PlayThroughTest, GivingUpOnAFullBarLeavesTheLevelUnwon) {
  PlayTheFirstLevel();
  ASSERT_TRUE(game.FillTheBar());
  game.RunFor(1);
  ASSERT_TRUE(game.TapButton(kFailure, "Panel/GiveUp"));
  game.RunFor(1);
  EXPECT_TRUE(BackAtTheLevels());
  EXPECT_FALSE(DemoGame::Showing(kFailure));
  EXPECT_FALSE(DemoGame::Showing(kHud));
  EXPECT_EQ(Saved(1), "0 stars, 0 coins");
  EXPECT_EQ(Lua("require('app.progress').isUnlocked(2)"), "false");
}

TEST_F(PlayThroughTest, EachLevelIsDealtWithTheTypesItsFileWasMadeFor) {
  ASSERT_EQ(Lua("require('app.play.levels').count()"), "20");
  for (int n = 1; n <= 20; ++n) {
    const auto file = fs::path(KORROW_SOURCE_DIR) / "content/Assets/Res/3_level" / (std::to_string(n) + ".txt");
    const auto level = nlohmann::json::parse(Testing::ReadFile(file));
    const std::string found = "require('app.play.levels').find(" + std::to_string(n) + ")";
    EXPECT_EQ(Lua(found + ".difficulty"), std::to_string(level["difficulty"].get<int>())) << "level " << n;
    EXPECT_EQ(Lua(found + ".secDifficulty"), std::to_string(level["secDifficulty"].get<int>())) << "level " << n;
  }
  EXPECT_EQ(Lua("require('app.play.levels').find(21)"), "nil");
}

TEST_F(PlayThroughTest, TheAidsReachTheBoardAndTheBarAndCostAStar) {
  PlayTheFirstLevel();
  EXPECT_EQ(Label("Title"), "Level 1");
  TapSomeTile();
  ASSERT_EQ(DemoGame::manager()->GetUsedCount(), 1);

  Aid("Undo");
  EXPECT_EQ(DemoGame::manager()->GetUsedCount(), 0) << "the tile went back";
  EXPECT_EQ(OnBoard(), 12);
  EXPECT_EQ(Label("Aids/Undo/Count"), "1");

  Aid("Remove");
  EXPECT_EQ(OnBoard(), 9) << "three tiles of one type came to the bar and went";
  EXPECT_EQ(DemoGame::manager()->GetUsedCount(), 0);
  EXPECT_EQ(Label("Aids/Remove/Count"), "-30") << "no free use left: the price shows";

  std::multiset<int> before, after;
  std::vector<int> order;
  for (const auto& tile : DemoGame::manager()->DeckBlocks()) before.insert(tile->type), order.push_back(tile->type);
  Aid("Shuffle");
  std::vector<int> reordered;
  for (const auto& tile : DemoGame::manager()->DeckBlocks()) after.insert(tile->type), reordered.push_back(tile->type);
  EXPECT_EQ(after, before) << "the same tiles, dealt again";
  EXPECT_NE(reordered, order);
  EXPECT_EQ(Label("Aids/Shuffle/Count"), "-20");

  Win(1);
  EXPECT_EQ(Saved(1), "2 stars, 20 coins");
}

TEST_F(PlayThroughTest, AidsPastTheirFreeUsesArePaidInCoinsAndRefusedWithoutThem) {
  ASSERT_EQ(game.Lua("assert(require('app.progress').recordWin(1, 1, 15))"), "");
  PlayTheFirstLevel();
  EXPECT_EQ(Label("Wallet/Count"), "15");
  for (int use = 0; use < 4; ++use) {
    TapSomeTile();
    Aid("Undo");
  }
  // Two free, one for 10 coins, and then 5 coins are not enough.
  EXPECT_EQ(Lua("require('app.progress').coins()"), "5");
  EXPECT_EQ(Label("Wallet/Count"), "5");
  EXPECT_EQ(DemoGame::manager()->GetUsedCount(), 1) << "the fourth take-back was refused";
  EXPECT_EQ(Label("Aids/Undo/Count"), "-10");

  // The way back leaves the level.
  ASSERT_TRUE(game.TapButton(kHud, "Back"));
  game.RunFor(1);
  EXPECT_TRUE(BackAtTheLevels());
  EXPECT_FALSE(DemoGame::Showing(kHud));
  EXPECT_EQ(DemoGame::manager()->GetUsedCount(), 0) << "the level's tiles are put away";
}

}  // namespace
}  // namespace PlayTest
