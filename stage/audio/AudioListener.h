#pragma once
// Where the sounds are heard from: the first enabled listener's transform. The volume and the
// pause apply to every source (the pause spares those that ignore it).
#include "stage/core/Behaviour.h"
#include "stage/reflect/TypeRegistry.h"

namespace Stage {

class AudioListener : public Behaviour {
 public:
  static constexpr const char* kTypeName = "AudioListener";
  static void Reflect(TypeBuilder<AudioListener>& t) { t.Base<Behaviour>(); }

  [[nodiscard]] static float volume();
  static void setVolume(float volume);
  [[nodiscard]] static bool pause();
  static void setPause(bool paused);

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Stage
