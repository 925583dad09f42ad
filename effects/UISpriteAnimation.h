#pragma once
// A picture sequence on an image: frames stepped by its own timer or chosen by an animation
// clip through `AnimIndex`.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "stage/assets/Sprite.h"
#include "stage/core/Behaviour.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/ui/Image.h"

namespace Game::CoinsEffect::SimpleEffect {

enum class AnimLogicType : std::int32_t { Animation = 1, FPS = 2 };

}  // namespace Game::CoinsEffect::SimpleEffect

namespace Stage {
template <>
struct EnumNames<Game::CoinsEffect::SimpleEffect::AnimLogicType> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() { return {{"Animation", 1}, {"FPS", 2}}; }
};
}  // namespace Stage

namespace Game::CoinsEffect::SimpleEffect {

class UISpriteAnimation : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "UISpriteAnimation";
  static void Reflect(Stage::TypeBuilder<UISpriteAnimation>& t);

  std::vector<std::shared_ptr<Stage::Sprite>> SpriteFrames;
  AnimLogicType ControlType = AnimLogicType::Animation;
  // The frame an animation clip chooses; a clip sets it through the registry, which shows it.
  std::int32_t AnimIndex = 0;
  float FPS = 5;
  bool RandomStartFrame = true;
  bool IsPlaying = false;
  bool Foward = true;
  bool AutoPlay = false;
  bool Loop = false;
  Stage::Ref<Stage::Image> ImageSource;  // the image on the same object

  [[nodiscard]] std::int32_t FrameCount() const { return static_cast<std::int32_t>(SpriteFrames.size()); }
  [[nodiscard]] std::int32_t curFrame() const { return _curFrame; }

  void Play();
  void PlayReverse();
  void Pause();
  void Resume();
  void Stop();
  void Rewind();
  // What an animation clip's change of `AnimIndex` does under `Animation` control.
  void OnDidApplyAnimationProperties();

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  [[nodiscard]] std::int32_t animIndex() const { return AnimIndex; }
  void setAnimIndex(std::int32_t index);
  // Shows frame `i`; nothing for a frame that does not exist.
  void ShowFrame(std::int32_t i);
  void ShowRandomFrame();

  std::int32_t _curFrame = 0;
  float mDelta = 0;
};

}  // namespace Game::CoinsEffect::SimpleEffect
