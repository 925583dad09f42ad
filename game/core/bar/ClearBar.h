#pragma once
// The row of slots tapped tiles fly into. Tiles of one type sit next to each other; three of
// a kind vanish once all three have landed, the gap closes after a pause, and a landing that
// leaves no room is reported as failure. 7 usable slots, widened to at most 9.
#include <cstdint>
#include <vector>

#include "framework/optimizer/SuperBehaviour.h"
#include "game/core/board/Block.h"
#include "game/core/board/MaterialPool.h"
#include "stage/core/Event.h"
#include "stage/core/RectTransform.h"
#include "stage/object/Ref.h"
#include "stage/routine/RoutineHandle.h"
#include "stage/routine/Wait.h"

namespace Game::Korrow {

class ClearBar : public Framework::OptimizerExt::SuperBehaviour {
 public:
  static constexpr const char* kTypeName = "ClearBar";
  static void Reflect(Stage::TypeBuilder<ClearBar>& t);

  static constexpr std::int32_t INIT_COUNT = 7;
  static constexpr std::int32_t MAX_COUNT = 9;

  // Three removed; the bar index the middle one had.
  Stage::Event<std::int32_t> eliminateAction;
  // A check found no room left.
  Stage::Event<> failedAction;
  // A tile came in, or the last one was taken back.
  Stage::Event<> blockChangedAction;

  // Slot 0; in the same space as the layer objects, since tiles move in their layer's space.
  Stage::Ref<Stage::RectTransform> startPos;
  float rearrangeDelay = 0.25f;  // seconds before and after a gap closes
  MaterialPool matPool;

  void Initialize(Stage::Vector2 blockSize);
  // Stops a gap closing and empties the bar; the usable slot count stays.
  void Reset();
  // One more usable slot, up to MAX_COUNT.
  void ExpandCount();
  [[nodiscard]] bool CanInsert() const;
  // Takes a tapped tile when there is room; otherwise the tile stays where it is.
  void Insert(Block& block);
  // The last tile, taken out of the bar; none when it is empty.
  Block* GetRightBlock();
  [[nodiscard]] Block* GetLeftBlock() const;
  [[nodiscard]] bool IsEmpty() const { return _currentList.empty(); }
  [[nodiscard]] std::int32_t GetUsedCount() const { return static_cast<std::int32_t>(_currentList.size()); }
  // More than one usable slot free.
  [[nodiscard]] bool HaveEnoughSpace() const { return _clearCount - GetUsedCount() > 1; }
  // Tiles of `type` in the bar, -1 when there is none.
  [[nodiscard]] std::int32_t GetTypeCount(std::int32_t type) const;
  // The first type from the left with at least 2 tiles in the bar, -1 when none has.
  [[nodiscard]] std::int32_t GetSameTypeBlock() const;
  void Failed() { failedAction.Invoke(); }

  [[nodiscard]] const std::vector<Stage::Ref<Block>>& CurrentList() const { return _currentList; }
  [[nodiscard]] std::int32_t ClearCount() const { return _clearCount; }
  // Where slot `index` lies, in the layers' space.
  [[nodiscard]] Stage::Vector3 SlotPosition(std::int32_t index) const;
  [[nodiscard]] bool IsRearranging() const { return !_routine.isDone(); }

  // The arrival check: removes one landed group of three and judges the room.
  void Calculate();

 private:
  Stage::Routine RearrangeRoutine(std::int32_t startIdx);
  void DropDeadTiles();

  std::vector<Stage::Ref<Block>> _currentList;
  Stage::Vector2 _blockSize{100, 100};
  std::int32_t _clearCount = INIT_COUNT;
  Stage::RoutineHandle _routine;
  Stage::WaitForSeconds _wait{0.25};
};

}  // namespace Game::Korrow
