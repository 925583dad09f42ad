#pragma once
// A debug control beside the board: raises or lowers the secondary difficulty, restarts the
// level and shows the value.
#include "game/core/manager/LevelManager.h"
#include "stage/core/Behaviour.h"
#include "stage/ui/Text.h"

namespace Game::Korrow {

class TestDifficultyCtrl : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "TestDifficultyCtrl";
  static void Reflect(Stage::TypeBuilder<TestDifficultyCtrl>& t) {
    t.Base<Stage::Behaviour>()
        .Field("levelManager", &TestDifficultyCtrl::levelManager)
        .Field("difficulty", &TestDifficultyCtrl::difficulty)
        .Method("IncreaseDifficulty", &TestDifficultyCtrl::IncreaseDifficulty)
        .Method("ReduceDifficulty", &TestDifficultyCtrl::ReduceDifficulty);
  }

  Stage::Ref<LevelManager> levelManager;
  Stage::Ref<Stage::Text> difficulty;  // the label

  void IncreaseDifficulty() { Change(+1); }
  void ReduceDifficulty() { Change(-1); }
  // "当前难度:{0}" with the secondary difficulty.
  void Refresh();

  void Start() override;
  void OnDestroy() override;

 private:
  void Change(int step);
  Stage::Event<>::Token _token = 0;
  Stage::Ref<LevelManager> _subscribed;
};

}  // namespace Game::Korrow
