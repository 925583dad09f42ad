#pragma once
// The players of one sound type: idle ones are handed out first, new ones are copies of the
// template. A pool grows on demand and never shrinks before its release.
#include <vector>

#include "sound/SoundPlayer.h"
#include "stage/core/Transform.h"
#include "stage/object/Ref.h"

namespace Framework::Sound {

class SoundPool {
 public:
  explicit SoundPool(Stage::Ref<SoundPlayer> playerTemplate) : template_(std::move(playerTemplate)) {}

  int nameIndex = 0;

  [[nodiscard]] const Stage::Ref<SoundPlayer>& playerTemplate() const { return template_; }
  [[nodiscard]] const std::vector<Stage::Ref<SoundPlayer>>& usedPlayer() const { return usedPlayer_; }
  [[nodiscard]] const std::vector<Stage::Ref<SoundPlayer>>& unUsedPlayer() const { return unUsedPlayer_; }

  // The first idle player, or a new one; either way now in use. Null without a template.
  SoundPlayer* GetPlayer();
  void UnUse(SoundPlayer& player);
  void MuteAll(bool mute);
  void PauseAll(bool pause);
  // Releases every player in use; the next Refresh recycles them.
  void StopAll();
  void SetVolumeAll(float volume);
  // Once a frame: finished players stop and become idle.
  void Refresh();
  // Stops and destroys every player.
  void Release();

  // Where the pool's players live: the template's parent (null: the scene's root).
  [[nodiscard]] Stage::Transform* Home() const;
  // Puts a player that was lent to another parent back home.
  void BringHome(SoundPlayer& player) const;

 private:
  SoundPlayer* Generate();
  // Players whose objects were destroyed with a parent they were lent to.
  void DropDead();

  Stage::Ref<SoundPlayer> template_;
  std::vector<Stage::Ref<SoundPlayer>> usedPlayer_;
  std::vector<Stage::Ref<SoundPlayer>> unUsedPlayer_;
};

}  // namespace Framework::Sound
