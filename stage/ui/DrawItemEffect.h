#pragma once
// A component that changes how the graphic on its object draws, after the graphic filled its
// item and it was placed on screen (a shine band over it).
namespace Stage {

struct DrawItem;
class Graphic;

class DrawItemEffect {
 public:
  virtual ~DrawItemEffect() = default;
  virtual void ModifyDrawItem(const Graphic& graphic, DrawItem& item) const = 0;
};

}  // namespace Stage
