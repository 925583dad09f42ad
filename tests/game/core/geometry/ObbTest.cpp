/*
 * Checks the overlap test of rotated boxes and the corners it works from. Boxes are components on
 * scene objects, so their corners come from the transform, including a parent's scale and
 * position. Touching edges count as overlap, and the answer has to be the same whichever box is
 * asked. The last test covers the debug log, which is limited to one chosen axis.
 */
#include <gtest/gtest.h>

#include "game/core/geometry/Obb.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/log/Log.h"
#include "stage/time/App.h"
#include "tests/support/LogCapture.h"

using namespace Stage;
using Framework::Obb;

namespace {

struct ObbTest : ::testing::Test {
  App app;
  // Each call creates a new object. Without a parent, position and angle are world values; with
  // one, they are relative to it.
  Obb& Box(Vector3 position, float angle = 0, Transform* parent = nullptr) {
    SceneObject& o = parent ? SceneObject::Create("box", *parent) : SceneObject::Create("box");
    o.transform().setLocalPosition(position);
    o.transform().setLocalEulerAngles({0, 0, angle});
    auto& obb = o.AddComponent<Obb>();
    obb.size = {98, 98};
    return obb;
  }
};

TEST_F(ObbTest, OverlapOfTilesSideBySide) {
  struct Case {
    float dx, dy, angle;
    bool overlap;
  };
  // Edges of 98 meet at a distance of exactly 98, which still overlaps. Turned by 45 degrees, a
  // box reaches 49 * 1.414 = 69.3 sideways, so the limit is 49 + 69.3 = 118.3: 118 overlaps and
  // 119 does not.
  const Case cases[] = {
      {100, 0, 0, false}, {98, 0, 0, true},   {97, 0, 0, true},    {0, 98.5f, 0, false}, {0, 98, 0, true},
      {100, 0, 45, true}, {118, 0, 45, true}, {119, 0, 45, false}, {99, 99, 0, false},   {98, 98, 0, true},
  };
  for (const auto& c : cases) {
    Obb& a = Box({0, 0, 0});
    Obb& b = Box({c.dx, c.dy, 0}, c.angle);
    EXPECT_EQ(a.Intersects(b), c.overlap) << c.dx << "," << c.dy << " @" << c.angle;
    EXPECT_EQ(b.Intersects(a), c.overlap) << "swapped " << c.dx << "," << c.dy << " @" << c.angle;
  }
}

TEST_F(ObbTest, BoxesOnOneCentreOverlapAtAnyRotation) {
  for (float angle : {0.0f, 13.0f, 45.0f, 90.0f, 180.0f, 271.0f}) {
    Obb& a = Box({30, -40, 0}, angle);
    Obb& b = Box({30, -40, 0}, -angle / 2);
    EXPECT_TRUE(a.Intersects(b)) << angle;
  }
}

TEST_F(ObbTest, CornersFollowTheParentsScaleAndPlace) {
  SceneObject& layer = SceneObject::Create("layer");
  layer.transform().setLocalScale({0.5f, 0.5f, 1});
  layer.transform().setLocalPosition({1000, 0, 0});
  Obb& a = Box({0, 0, 0}, 0, &layer.transform());
  // Scale 0.5 halves the half edge from 49 to 24.5. Corner 0 is the lower left and corner 2 the
  // upper right.
  const auto corners = a.Corners();
  EXPECT_FLOAT_EQ(corners.p[0].x, 1000 - 24.5f);
  EXPECT_FLOAT_EQ(corners.p[2].y, 24.5f);
  // 120 local units apart inside the layer are 60 in the world: no overlap with a 98 box at 1100.
  Obb& outside = Box({1100, 0, 0});
  // Box a ends at x = 1024.5. This box starts at 1070 - 49 = 1021 and overlaps, while the one at
  // 1100 starts at 1051.
  Obb& inside = Box({1070, 0, 0});
  EXPECT_FALSE(a.Intersects(outside));
  EXPECT_TRUE(a.Intersects(inside));
}

TEST_F(ObbTest, DebuggingLogsTheChosenAxisOnly) {
  std::vector<std::string> lines;
  Obb& a = Box({0, 0, 0});
  Obb& b = Box({100, 0, 0});
  a.enableDebug = true;
  a.debug_axisIndex = 0;
  {
    const ::Testing::LogCapture log;
    EXPECT_FALSE(a.Intersects(b));
    // Copied out before the capture ends with this block.
    lines = log.lines();
  }
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("(yMin >= xMin && yMin <= xMax): False frame count: ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[3].rfind("(xMax >= yMin && xMax <= yMax): False", 0), 0u) << lines[3];
  // The axis counter reaches 4 although axis 0 already separates the boxes.
  EXPECT_EQ(a.mDebugInternalAxisIndex, 4);
}

}  // namespace
