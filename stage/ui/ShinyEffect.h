#pragma once
// A highlight band sweeping across the graphic on this object, once or over and over with a
// pause between sweeps. Both back ends draw the band (DrawItem::shine).
#include "stage/core/Behaviour.h"
#include "stage/math/Color.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/ui/DrawItemEffect.h"

namespace Stage {

class ShinyEffect : public Behaviour, public DrawItemEffect {
 public:
  static constexpr const char* kTypeName = "ShinyEffect";
  static void Reflect(TypeBuilder<ShinyEffect>& t);

  // Where the band is: 0 before the graphic, 1 past it; shown only in between.
  float location = 0;
  float width = 0.25f;  // of the way across
  float softness = 1;   // 0: hard edges
  float rotation = 0;   // degrees; 0: an upright band moving to the right
  float brightness = 1;
  Color color = Color::white();
  float duration = 1;  // seconds of one sweep
  bool loop = false;
  float loopDelay = 0;  // seconds between sweeps
  bool playOnEnable = false;
  bool ignoreTimeScale = false;

  // Sweeps, from the start with `reset`, else on from where the band is.
  void Play(bool reset = true);
  // Stops the sweep; with `reset` the band goes, else it stays where it is.
  void Stop(bool reset = true);
  // Loop flag and pause between sweeps, in one call.
  void SetLoop(bool loops, float delay);
  [[nodiscard]] bool isPlaying() const { return playing_; }

  void OnEnable() override;
  void Update() override;
  void ModifyDrawItem(const Graphic& graphic, DrawItem& item) const override;

 private:
  bool playing_ = false;
  float waiting_ = 0;  // of the loop delay, still to wait
};

}  // namespace Stage
