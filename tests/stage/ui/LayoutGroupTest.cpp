/*
 * Lays out the children of a panel with the column, row and grid groups and checks where they end
 * up. Panel builds the group and its children on the fixture's canvas, the test sets the group's
 * fields, and a layout pass moves the children before PlaceOf reads them back. That pass runs at
 * once through Rebuild, or at the next app step after MarkForRebuild. Fields are set before the
 * pass because the places checked afterwards are the ones it left behind. The fitter tests also
 * check the size the panel itself takes from its content.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "stage/core/Instantiate.h"
#include "stage/ui/ContentSizeFitter.h"
#include "stage/ui/GridLayoutGroup.h"
#include "stage/ui/HorizontalOrVerticalLayoutGroup.h"
#include "stage/ui/LayoutElement.h"

using namespace UiTest;

namespace {

// A child's place in its parent: left edge from the parent's left, top edge down from the
// parent's top, and its size.
struct Place {
  float left, top, width, height;
  bool operator==(const Place&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Place& p) {
  return o << "(left " << p.left << ", top " << p.top << ", " << p.width << " x " << p.height << ")";
}

// A rect is measured from its own pivot, and localPosition is the child's pivot in the parent's
// space, so local.x + r.x is the child's left edge there. Height grows upwards while top counts
// down, hence the subtraction: a parent whose top is at 400 and a child whose top is at 380 give
// 20. The parent must have a RectTransform, since asRect() is dereferenced unchecked. Rotation and
// scale are not taken into account.
Place PlaceOf(const RectTransform& child) {
  const Rect r = child.rect();
  const RectTransform& parent = *child.parent()->asRect();
  const Rect p = parent.rect();
  const Vector3 local = child.localPosition();
  return {local.x + r.x - p.x, (p.y + p.height) - (local.y + r.y + r.height), r.width, r.height};
}

// Compares the active children, in child order, with the expected places. Inactive ones are
// skipped, so both the expected list and the index in a failure message count active children
// only. A child that ignores the layout but is active is still included.
void ExpectPlaces(const SceneObject& parent, const std::vector<Place>& expected) {
  std::vector<Place> places;
  for (const auto& child : parent.children())
    if (child->activeSelf()) places.push_back(PlaceOf(*child->rectTransform()));
  // Leaves this function on a mismatch, so the loop can't index past the end of the shorter list.
  // The calling test carries on.
  ASSERT_EQ(places.size(), expected.size());
  for (std::size_t i = 0; i < places.size(); ++i) {
    EXPECT_NEAR(places[i].left, expected[i].left, 0.001f) << "child " << i << " " << places[i];
    EXPECT_NEAR(places[i].top, expected[i].top, 0.001f) << "child " << i << " " << places[i];
    EXPECT_NEAR(places[i].width, expected[i].width, 0.001f) << "child " << i << " " << places[i];
    EXPECT_NEAR(places[i].height, expected[i].height, 0.001f) << "child " << i << " " << places[i];
  }
}

struct LayoutGroupTest : UiFixture {
  // Made in a member initialiser, which runs after the UiFixture base is built. Googletest
  // constructs the fixture anew for each test, so panels never pile up on one canvas.
  Canvas& canvas = MakeCanvas("Canvas");

  // Makes a panel of the given size with a Group on it and one child per listed size, named
  // Child0, Child1 and so on in that order. No layout is asked for here: the caller sets the
  // fields first and then triggers it.
  template <class Group>
  Group& Panel(Vector2 size, std::initializer_list<Vector2> children) {
    Image& panel = Make("Panel", canvas.transform(), {0, 0}, size);
    auto& group = panel.sceneObject().AddComponent<Group>();
    int i = 0;
    // The children start at (500, 500), away from the places the tests expect, so a match shows
    // that the group moved them.
    for (Vector2 s : children) Make("Child" + std::to_string(i++), panel.transform(), {500, 500}, s);
    return group;
  }
};

TEST_F(LayoutGroupTest, AColumnPlacesItsChildrenByPaddingSpacingAndAlignment) {
  struct Case {
    TextAnchor alignment;
    std::vector<Place> places;
  };
  // The children keep their sizes, so only the free room differs between cases. LowerRight: the
  // column is 50 + 5 + 30 = 85 high and starts at 400 - 20 - 85 = 295, with the second child at
  // 295 + 55 = 350. Each child is aligned across on its own: 300 - 10 - 100 = 190 for the wide
  // one, 300 - 10 - 60 = 230 for the narrow one.
  const std::vector<Case> cases = {
      {TextAnchor::UpperLeft, {{10, 20, 100, 50}, {10, 75, 60, 30}}},
      // Inner room 280 x 360, the column 85 high: centred it starts 137.5 down.
      {TextAnchor::MiddleCenter, {{100, 157.5f, 100, 50}, {120, 212.5f, 60, 30}}},
      {TextAnchor::LowerRight, {{190, 295, 100, 50}, {230, 350, 60, 30}}},
      {TextAnchor::UpperRight, {{190, 20, 100, 50}, {230, 75, 60, 30}}},
      {TextAnchor::LowerCenter, {{100, 295, 100, 50}, {120, 350, 60, 30}}},
  };
  auto& group = Panel<VerticalLayoutGroup>({300, 400}, {{100, 50}, {60, 30}});
  group.padding = {.left = 10, .right = 10, .top = 20, .bottom = 20};
  group.spacing = 5;
  // With size control and forced expansion off, the group only positions the children. Otherwise
  // it could resize them or spread the spare room, and the alignment would have less to decide.
  group.childControlWidth = group.childControlHeight = false;
  group.childForceExpandWidth = group.childForceExpandHeight = false;
  // One group goes through all the cases, so each Rebuild must also replace the places left by the
  // case before it.
  for (const Case& c : cases) {
    group.childAlignment = c.alignment;
    group.Rebuild();
    // Failures are reported from inside ExpectPlaces, so the trace is what tells which alignment
    // was being tried.
    SCOPED_TRACE(static_cast<int>(c.alignment));
    ExpectPlaces(group.sceneObject(), c.places);
  }
}

// Takes one row through three states in turn: room to spare, too little room, and children left
// out. Each state builds on the settings of the one before.
TEST_F(LayoutGroupTest, ARowSharesRoomByPreferredAndFlexibleSizesWithoutRounding) {
  auto& group = Panel<HorizontalLayoutGroup>({320, 100}, {{50, 40}, {50, 40}, {50, 40}});
  group.padding = {.left = 10, .right = 10, .top = 10, .bottom = 10};
  group.spacing = 10;
  // Without forced expansion the children stay at their preferred height of 40 instead of filling
  // the 80 between the paddings.
  group.childForceExpandHeight = false;
  SceneObject& panel = group.sceneObject();
  std::vector<LayoutElement*> elements;
  for (const auto& child : panel.children()) {
    auto& element = child->AddComponent<LayoutElement>();
    element.preferredWidth = 50;
    element.preferredHeight = 40;
    elements.push_back(&element);
  }
  // The widths become 50 + 32.5 = 82.5 for the first two and 50 + 2 * 32.5 = 115 for the third.
  // The lefts follow as 10, 10 + 82.5 + 10 = 102.5 and 102.5 + 82.5 + 10 = 195.
  elements[2]->flexibleWidth = 2;
  // 130 beyond the preferred 190: forced expansion makes the first two 1 flexible, the third
  // is 2: 32.5 a share. Across, the row fills the 80 high room only for flexible children.
  group.Rebuild();
  ExpectPlaces(panel, {{10, 10, 82.5f, 40}, {102.5f, 10, 82.5f, 40}, {195, 10, 115, 40}});

  // Squeezed below the preferred sizes: each child gets its min plus the same share of the
  // rest; the second cannot go below 20.
  elements[1]->minWidth = 20;
  panel.rectTransform()->setSizeDelta({110, 100});
  group.Rebuild();
  // min 20 + 2 spacing + padding = 60, preferred 190: share (110 - 60) / 130.
  const float share = 50.0f / 130;
  // The second child moves from its minimum of 20 towards its preferred 50, so it takes a share of
  // 30; the others start from 0. That gives about 19.23, 31.54 and 19.23, together the 70 left of
  // 110 after padding and spacing.
  const float first = 50 * share, second = 20 + 30 * share;
  ExpectPlaces(panel, {{10, 10, first, 40}, {20 + first, 10, second, 40}, {30 + first + second, 10, 50 * share, 40}});

  // A child left out: inactive or ignoring the layout.
  panel.children()[0]->SetActive(false);
  // This child stays active, so ExpectPlaces would still list it. The checks below therefore look
  // at the third child directly, by its index among all children.
  elements[1]->ignoreLayout = true;
  panel.rectTransform()->setSizeDelta({320, 100});
  group.childForceExpandWidth = false;
  group.Rebuild();
  EXPECT_NEAR(PlaceOf(*panel.children()[2]->rectTransform()).left, 10, 0.001f);
  // The remaining child is flexible in its own right, so it takes the whole 320 - 20 = 300 even
  // with forced expansion off. Children left out cost no spacing either, or the width would be
  // smaller.
  EXPECT_NEAR(PlaceOf(*panel.children()[2]->rectTransform()).width, 300, 0.001f);
}

TEST_F(LayoutGroupTest, AGridFillsCellsFromItsStartCornerAlongItsStartAxis) {
  struct Case {
    GridLayoutGroup::Corner corner;
    GridLayoutGroup::Axis axis;
    GridLayoutGroup::Constraint constraint;
    int count;
    std::vector<Vector2> cells;  // (left, top) of children 0, 1, 2, 4
  };
  using G = GridLayoutGroup;
  // Cells repeat every 100 + 10 across and 50 + 10 down, from the padding of 5. The start corner
  // changes the filling order, not where the block lies: from the lower right, child 0 takes
  // column 1 of row 2, at 5 + 110 = 115 and 5 + 120 = 125. Along the vertical axis with two rows,
  // child 2 opens the second column at 115 and child 4 the third at 225.
  const std::vector<Case> cases = {
      {G::Corner::UpperLeft,
       G::Axis::Horizontal,
       G::Constraint::FixedColumnCount,
       2,
       {{5, 5}, {115, 5}, {5, 65}, {5, 125}}},
      {G::Corner::LowerRight,
       G::Axis::Horizontal,
       G::Constraint::FixedColumnCount,
       2,
       {{115, 125}, {5, 125}, {115, 65}, {115, 5}}},
      {G::Corner::UpperLeft, G::Axis::Vertical, G::Constraint::FixedRowCount, 2, {{5, 5}, {5, 65}, {115, 5}, {225, 5}}},
      // Flexible: 3 cells of 100 + 10 fit across 340 - 10 padding.
      {G::Corner::UpperLeft, G::Axis::Horizontal, G::Constraint::Flexible, 0, {{5, 5}, {115, 5}, {225, 5}, {115, 65}}},
  };
  // The children are 1 x 1, so the 100 x 50 checked below can only come from cellSize.
  auto& grid = Panel<GridLayoutGroup>({340, 400}, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
  grid.padding = {.left = 5, .right = 5, .top = 5, .bottom = 5};
  grid.cellSize = {100, 50};
  grid.spacing = {10, 10};
  for (const Case& c : cases) {
    grid.startCorner = c.corner;
    grid.startAxis = c.axis;
    grid.constraint = c.constraint;
    grid.constraintCount = c.count;
    grid.Rebuild();
    const auto& children = grid.sceneObject().children();
    std::vector<Vector2> cells;
    for (std::size_t i : {0u, 1u, 2u, 4u}) {
      const Place p = PlaceOf(*children[i]->rectTransform());
      EXPECT_EQ(p.width, 100);
      EXPECT_EQ(p.height, 50);
      cells.push_back({p.left, p.top});
    }
    EXPECT_EQ(cells, c.cells) << "corner " << static_cast<int>(c.corner) << " axis " << static_cast<int>(c.axis);
  }
  // Two columns of three rows ask for 5 + 210 + 5 across and 5 + 170 + 5 down.
  grid.constraint = G::Constraint::FixedColumnCount;
  grid.constraintCount = 2;
  // Axis 0 is across and 1 is down. There is no Rebuild after the change of constraint, so the
  // sizes must be worked out from the current fields.
  EXPECT_EQ(grid.CalculateSizes(0).preferred, 220);
  EXPECT_EQ(grid.CalculateSizes(1).preferred, 180);
}

TEST_F(LayoutGroupTest, AFittedContentGrowsWithItsItemsAtTheNextLayoutPoint) {
  // The panel starts only 10 high, so the heights below must come from the fitter: 6 + 40 + 4 + 40
  // = 90, and one more item adds 4 + 40 to make 134.
  auto& group = Panel<VerticalLayoutGroup>({200, 10}, {{200, 40}, {200, 40}});
  group.spacing = 4;
  group.padding.top = 6;
  group.childControlHeight = false;  // the items keep their heights
  SceneObject& panel = group.sceneObject();
  // A pivot on the top edge keeps that edge in place while the height changes, so the content
  // grows downwards.
  panel.rectTransform()->setPivot({0, 1});
  auto& fitter = panel.AddComponent<ContentSizeFitter>();
  fitter.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  app.Step(1.0 / 30);  // enabling marked it
  EXPECT_FLOAT_EQ(panel.rectTransform()->rect().height, 90);

  Make("Child2", panel.transform(), {0, 0}, {200, 40});
  group.MarkForRebuild();
  EXPECT_FLOAT_EQ(panel.rectTransform()->rect().height, 90);  // not before the layout point
  app.Step(1.0 / 30);
  EXPECT_FLOAT_EQ(panel.rectTransform()->rect().height, 134);
  ExpectPlaces(panel, {{0, 6, 200, 40}, {0, 50, 200, 40}, {0, 94, 200, 40}});

  // The minimum: a fixed-height element.
  fitter.verticalFit = ContentSizeFitter::FitMode::MinSize;
  // The group must control the heights for the elements' minimum to count instead of the items'
  // own 40. The result is 6 + 3 * 10 + 2 * 4 = 44.
  group.childControlHeight = true;
  for (const auto& child : panel.children()) child->AddComponent<LayoutElement>().minHeight = 10;
  group.Rebuild();
  EXPECT_FLOAT_EQ(panel.rectTransform()->rect().height, 44);
}

// Widths first: how many rows a flexible grid needs depends on the width it was just given.
TEST_F(LayoutGroupTest, AFittedFlexibleGridTakesItsWidthBeforeItsHeight) {
  auto& grid =
      Panel<GridLayoutGroup>({1000, 10}, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
  grid.cellSize = {100, 50};
  auto& fitter = grid.sceneObject().AddComponent<ContentSizeFitter>();
  // Nine cells prefer a 3 x 3 block, so the width becomes 300, and three cells a row then need
  // three rows, 150 high. Taking the height from the starting width of 1000 would fit all nine in
  // one row and give 50.
  fitter.horizontalFit = fitter.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  grid.Rebuild();
  EXPECT_EQ(grid.sceneObject().rectTransform()->rect().size(), Vector2(300, 150));  // 3 x 3 cells
}

TEST_F(LayoutGroupTest, ACopyKeepsTheLayoutSettings) {
  auto& group = Panel<HorizontalLayoutGroup>({300, 100}, {{10, 10}});
  // Four different paddings, so that a copy which mixed up two sides would fail the comparison.
  group.padding = {.left = 1, .right = 2, .top = 3, .bottom = 4};
  group.spacing = 7;
  group.childAlignment = TextAnchor::LowerCenter;
  group.childControlHeight = false;
  SceneObject& copy = Instantiate(group.sceneObject(), canvas.transform());
  auto* copied = copy.GetComponent<HorizontalLayoutGroup>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->padding, group.padding);
  EXPECT_EQ(copied->spacing, 7);
  EXPECT_EQ(copied->childAlignment, TextAnchor::LowerCenter);
  EXPECT_FALSE(copied->childControlHeight);
  // This one was never set above: it shows that the copy keeps the two control flags apart.
  EXPECT_TRUE(copied->childControlWidth);
}

}  // namespace
