/*
 * Steps the manager's secondary difficulty and keeps a label in step with it, redrawn after each
 * change and whenever the manager raises onLoadData.
 */
#include "game/core/manager/TestDifficultyCtrl.h"

#include "util/format/Format.h"

namespace Game::Korrow {

void TestDifficultyCtrl::Start() {
  LevelManager* manager = levelManager.get();
  if (!manager) return;
  // Kept apart from levelManager so that OnDestroy hands the token back to the manager that issued
  // it, even if the field has been reassigned.
  _subscribed = *manager;
  _token = manager->onLoadData.Add([ref = Stage::Ref<TestDifficultyCtrl>(this)] {
    if (TestDifficultyCtrl* self = ref.get()) self->Refresh();
  });
}

void TestDifficultyCtrl::OnDestroy() {
  if (LevelManager* manager = _subscribed.get()) manager->onLoadData.Remove(_token);
}

void TestDifficultyCtrl::Change(int step) {
  LevelManager* manager = levelManager.get();
  if (!manager) return;
  manager->SetSecondDifficulty(manager->SecDifficulty() + step);
  manager->ReStart();
  Refresh();
}

void TestDifficultyCtrl::Refresh() {
  Stage::Text* label = difficulty.get();
  const LevelManager* manager = levelManager.get();
  if (label && manager) label->text = Framework::Utility::Format("当前难度:{0}", manager->SecDifficulty());
}

}  // namespace Game::Korrow
