#pragma once
// One type's part in a rearrangement: how many of its tiles the bar still needs for a group.
#include <cstdint>

namespace Game::Korrow {

class RearrangeHelper {
 public:
  // `count`: tiles of the type in the bar now.
  RearrangeHelper(std::int32_t count, std::int32_t type) : _count(3 - count), _needPutFront(count == 2), _type(type) {}

  [[nodiscard]] bool CanUse() const { return _count > 0; }
  void Consume() { --_count; }
  [[nodiscard]] std::int32_t Count() const { return _count; }
  // One more finishes the group.
  [[nodiscard]] bool NeedPutFront() const { return _needPutFront; }
  [[nodiscard]] std::int32_t Type() const { return _type; }

 private:
  std::int32_t _count;
  bool _needPutFront;
  std::int32_t _type;
};

}  // namespace Game::Korrow
