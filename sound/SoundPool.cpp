/*
 * Lends sound players out and takes them back, moving each between a list of players in use and a
 * list of idle ones. GetPlayer draws on the idle list before it copies the template, and Refresh
 * returns the players whose Recycle says they are done. Both lists hold references that turn null
 * when an object is destroyed elsewhere, so GetPlayer and Refresh drop dead entries first and the
 * bulk calls test each entry.
 */
#include "sound/SoundPool.h"

#include <algorithm>
#include <string>

#include "stage/core/Destroy.h"
#include "stage/core/Instantiate.h"
#include "stage/core/SceneObject.h"

namespace Framework::Sound {

Stage::Transform* SoundPool::Home() const { return template_ ? template_->transform().parent() : nullptr; }

void SoundPool::BringHome(SoundPlayer& player) const {
  Stage::Transform* home = Home();
  if (player.transform().parent() != home) player.transform().SetParent(home);
}

void SoundPool::DropDead() {
  const auto dead = [](const Stage::Ref<SoundPlayer>& p) { return !p; };
  std::erase_if(usedPlayer_, dead);
  std::erase_if(unUsedPlayer_, dead);
}

SoundPlayer* SoundPool::GetPlayer() {
  DropDead();
  SoundPlayer* player = nullptr;
  if (!unUsedPlayer_.empty()) {
    player = unUsedPlayer_.front().get();
    unUsedPlayer_.erase(unUsedPlayer_.begin());
  } else {
    player = Generate();
  }
  if (player) usedPlayer_.emplace_back(player);
  return player;
}

SoundPlayer* SoundPool::Generate() {
  if (!template_) return nullptr;
  const Stage::SceneObject& original = template_->sceneObject();
  Stage::Transform* home = Home();
  Stage::SceneObject& copy = home ? Stage::Instantiate(original, *home) : Stage::Instantiate(original);
  copy.transform().setPosition({0, 0, 0});
  // The counter rises before use, so the first copy is named "1".
  copy.setName(std::to_string(++nameIndex));
  return copy.GetComponent<SoundPlayer>();
}

void SoundPool::UnUse(SoundPlayer& player) {
  // A player that is not in use is ignored, so a second call cannot list it as idle twice. Unlike
  // Refresh, this neither stops the player nor moves it home.
  const auto it = std::find(usedPlayer_.begin(), usedPlayer_.end(), &player);
  if (it == usedPlayer_.end()) return;
  usedPlayer_.erase(it);
  unUsedPlayer_.emplace_back(&player);
}

void SoundPool::MuteAll(bool mute) {
  for (const auto& p : usedPlayer_)
    if (p) p->Mute(mute);
}

void SoundPool::PauseAll(bool pause) {
  for (const auto& p : usedPlayer_)
    if (p) p->Pause(pause);
}

void SoundPool::StopAll() {
  for (const auto& p : usedPlayer_)
    if (p) p->Release();
}

void SoundPool::SetVolumeAll(float volume) {
  // The template takes the volume too, since Generate copies it for later players.
  if (template_) template_->setVolume(volume);
  for (const auto& p : usedPlayer_)
    if (p) p->setVolume(volume);
  for (const auto& p : unUsedPlayer_)
    if (p) p->setVolume(volume);
}

void SoundPool::Refresh() {
  DropDead();
  // The index moves on only past players that stay. If the first of three is recycled, erasing it
  // slides the second into index 0, which is looked at next.
  for (std::size_t i = 0; i < usedPlayer_.size();) {
    SoundPlayer& player = *usedPlayer_[i];
    if (!player.Recycle()) {
      ++i;
      continue;
    }
    player.Stop();
    // Back under the pool's parent, so that a parent it was lent to can go without it.
    BringHome(player);
    unUsedPlayer_.push_back(std::move(usedPlayer_[i]));
    usedPlayer_.erase(usedPlayer_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void SoundPool::Release() {
  for (auto* list : {&usedPlayer_, &unUsedPlayer_})
    for (const auto& p : *list)
      if (p) {
        p->Stop();
        Stage::Destroy(p->sceneObject());
      }
  usedPlayer_.clear();
  unUsedPlayer_.clear();
}

}  // namespace Framework::Sound
