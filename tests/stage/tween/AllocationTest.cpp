// A warm engine makes, plays and recycles tweens without touching the heap. Its own program,
// because it replaces the global allocation functions to count calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/time/App.h"
#include "stage/tween/Tweens.h"

namespace {
bool counting = false;
long allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// GCC takes the inlined allocations for its built-in operator new and calls free() a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace Stage;

namespace {

TEST(TweenAllocation, WarmEngineMakesAndRecyclesTweensWithoutAllocating) {
  App app;
  Tweens::SetCapacity(64, 4);
  std::vector<Transform*> tiles;
  for (int i = 0; i < 32; ++i) tiles.push_back(&SceneObject::Create("Tile").transform());
  int completed = 0;
  const auto round = [&] {
    for (Transform* tile : tiles)
      Tweens::LocalPosition(*tile, {1, 2, 3}, 0.2f).SetEase(Ease::OutBack).OnComplete([&completed] { ++completed; });
    Tweens::NewSequence()
        .Append(Tweens::Scale(*tiles[0], 2, 0.1f))
        .Join(Tweens::LocalEulerAngles(*tiles[1], {0, 0, 90}, 0.1f))
        .AppendCallback([&completed] { ++completed; });
    app.RunFor(0.3);
  };
  round();  // warm-up: the frame loop's own first-use allocations

  counting = true;
  for (int i = 0; i < 5; ++i) round();
  counting = false;

  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(completed, 6 * 33);
}

}  // namespace
