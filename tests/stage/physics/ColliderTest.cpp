/*
 * Checks 2D box colliders in two ways: by putting a ray or a point to one collider directly, and
 * by asking the Physics2D module, which searches the scene's colliders. Each test runs inside its
 * own App, and a helper puts a named box into the scene for it. Rays run along +z from z = -10, so
 * an expected distance is the box's z plus 10. The last test takes a collider through template
 * text and back, with no scene query involved.
 */
#include <gtest/gtest.h>

#include <optional>

#include "stage/core/Destroy.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/physics/BoxCollider2D.h"
#include "stage/physics/Physics2D.h"
#include "stage/physics/PhysicsTypes.h"
#include "stage/scene/ObjectFile.h"
#include "stage/time/App.h"

namespace {

using namespace Stage;

struct ColliderTest : ::testing::Test {
  App app;
  // Taken from app, so app has to be declared first: members are initialised in order of
  // declaration.
  Physics2D& physics = app.Module<Physics2D>();

  static BoxCollider2D& Box(const std::string& name, Vector3 at, Vector2 size) {
    auto& object = SceneObject::Create(name);
    object.transform().setPosition(at);
    auto& box = object.AddComponent<BoxCollider2D>();
    box.size = size;
    return box;
  }
  // A ray straight into the screen (+z) from z = -10 through (x, y).
  static Ray Into(float x, float y) { return {{x, y, -10}, {0, 0, 1}}; }
};

TEST_F(ColliderTest, ARayHitsABoxByItsTurnedScaledAndOffsetShape) {
  struct Case {
    const char* what;
    Vector3 rotation;  // Euler degrees
    Vector3 scale;
    Vector2 offset;
    Vector2 point;
    bool hit;
  };
  // A 2 x 1 box at (10, 20, 5).
  const Case cases[] = {
      {"centre", {}, {1, 1, 1}, {}, {10, 20}, true},
      {"just inside the right edge", {}, {1, 1, 1}, {}, {10.999f, 20}, true},
      {"past the right edge", {}, {1, 1, 1}, {}, {11.01f, 20}, false},
      {"above the top edge", {}, {1, 1, 1}, {}, {10, 20.51f}, false},
      {"turned a quarter: tall now", {0, 0, 90}, {1, 1, 1}, {}, {10, 20.9f}, true},
      {"turned a quarter: narrow now", {0, 0, 90}, {1, 1, 1}, {}, {10.9f, 20}, false},
      {"scaled three times wide", {}, {3, 1, 1}, {}, {12.9f, 20}, true},
      {"offset to the left", {}, {1, 1, 1}, {-2, 0}, {8.5f, 20}, true},
      {"offset away from the point", {}, {1, 1, 1}, {-2, 0}, {10.5f, 20}, false},
  };
  // The expected hits follow from half extents of 1 by 0.5. A quarter turn makes them 0.5 by 1, so
  // y = 20.9 is inside and x = 10.9 is outside. A scale of 3 puts the right edge at 13, past 12.9.
  // An offset of -2 moves the box to x = 7 to 9, which takes in 8.5 but not 10.5.
  for (const Case& c : cases) {
    BoxCollider2D& box = Box(c.what, {10, 20, 5}, {2, 1});
    box.transform().setLocalEulerAngles(c.rotation);
    box.transform().setLocalScale(c.scale);
    box.offset = c.offset;
    const std::optional<float> distance = box.Raycast(Into(c.point.x, c.point.y));
    EXPECT_EQ(distance.has_value(), c.hit) << c.what;
    if (distance) {
      // From z = -10 to the box at z = 5. The turns are about z only, so they leave this depth
      // alone.
      EXPECT_FLOAT_EQ(*distance, 15) << c.what;
    }
    // The point has z = 0 while the box lies at z = 5, so the overlap test must ignore depth.
    EXPECT_EQ(box.OverlapPoint({c.point.x, c.point.y, 0}), c.hit) << c.what;
    DestroyImmediate(box.sceneObject());
  }
}

TEST_F(ColliderTest, BoxesBehindTheRayOrEdgeOnAreMissed) {
  // The plane lies 10 units behind the ray's origin, so a hit here would mean a negative distance
  // was accepted.
  BoxCollider2D& behind = Box("Behind", {0, 0, -20}, {10, 10});
  EXPECT_FALSE(behind.Raycast(Into(0, 0)));
  BoxCollider2D& edgeOn = Box("EdgeOn", {0, 0, 5}, {10, 10});
  // Turned about y, the flat box contains the ray's direction, so there is no single crossing
  // point to report.
  edgeOn.transform().setLocalEulerAngles({0, 90, 0});
  EXPECT_FALSE(edgeOn.Raycast(Into(0, 0)));
}

TEST_F(ColliderTest, QueriesSeeTakingPartCollidersNearestFirstWithinReachAndMask) {
  // Far is created before Near, so a result in creation order would fail the nearest-first checks
  // below.
  BoxCollider2D& far = Box("Far", {0, 0, 30}, {4, 4});
  BoxCollider2D& near = Box("Near", {0, 0, 0}, {4, 4});
  BoxCollider2D& off = Box("Off", {0, 0, 10}, {4, 4});
  off.setEnabled(false);
  BoxCollider2D& hidden = Box("Hidden", {0, 0, 20}, {4, 4});
  hidden.sceneObject().SetActive(false);
  auto names = [&](float reach, int mask) {
    std::vector<std::string> found;
    for (const auto& hit : physics.GetRayIntersectionAll(Into(1, 1), reach, mask))
      if (const Collider2D* collider = hit.collider.get()) found.push_back(collider->name());
    return found;
  };
  EXPECT_EQ(names(100, -1), (std::vector<std::string>{"Near", "Far"}));
  // Near is 10 away and Far is 40 away, so a reach of 20 leaves Far out.
  EXPECT_EQ(names(20, -1), (std::vector<std::string>{"Near"}));
  far.sceneObject().setLayer(8);
  near.sceneObject().setLayer(9);
  // The mask has one bit per layer, so 1 << 8 admits layer 8 alone, while the -1 used above has
  // every bit set.
  EXPECT_EQ(names(100, 1 << 8), (std::vector<std::string>{"Far"}));

  const auto hits = physics.GetRayIntersectionAll(Into(1, 1), 100);
  ASSERT_FALSE(hits.empty());
  EXPECT_FLOAT_EQ(hits[0].distance, 10);
  EXPECT_FLOAT_EQ(hits[0].point.x, 1);
  EXPECT_FLOAT_EQ(hits[0].point.z, 0);

  off.setEnabled(true);
  hidden.sceneObject().SetActive(true);
  // Both come back without being created again, at distances 20 and 30, between Near at 10 and Far
  // at 40.
  EXPECT_EQ(names(100, -1), (std::vector<std::string>{"Near", "Off", "Hidden", "Far"}));
  DestroyImmediate(near.sceneObject());
  // No step runs after DestroyImmediate, so the destroyed collider must already be gone from the
  // queries. Off, Hidden and Far remain.
  EXPECT_EQ(physics.OverlapPointAll({1, 1, 0}).size(), 3u);
}

TEST_F(ColliderTest, TemplatesCarryBoxColliders) {
  // Comes before the read, which has to resolve "BoxCollider2D" from its name in the text.
  RegisterPhysicsTypes();
  auto read = ReadTemplate(R"({"name": "Tile", "layer": 3, "components": [
      {"type": "BoxCollider2D", "fields": {"size": {"x": 98, "y": 96}, "offset": {"x": 1, "y": -2}}}]})",
                           "Tile.prefab.json");
  ASSERT_TRUE(read) << read.error();
  const auto& root = *read;
  ASSERT_TRUE(root);
  const auto* box = root->GetComponent<BoxCollider2D>();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->size, (Vector2{98, 96}));
  EXPECT_EQ(box->offset, (Vector2{1, -2}));
  EXPECT_TRUE(root->GetComponent<Collider2D>()) << "found by the general collider type too";
  const Json written = WriteTemplate(*root);
  EXPECT_NE(written.dump().find("BoxCollider2D"), std::string::npos) << written.dump();
}

}  // namespace
