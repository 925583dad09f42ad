/*
 * Tests the scene tree: active state, lookups, sibling order, poses, rectangle layout, scene
 * loading, and callbacks that change the tree while it is being walked. The fixture gives each
 * test its own app and journal, and new objects go into the active scene. Scene loads and unloads
 * are only requested by their calls and finish during app.Step, so tests step before they check
 * the result. Recorders write lines such as "a.OnDestroy" to the journal, while Meddler and Ender
 * make their changes from inside callbacks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "Recorder.h"
#include "stage/core/Destroy.h"
#include "stage/core/RectTransform.h"
#include "stage/core/Transform.h"
#include "stage/time/App.h"

using namespace Stage;
using StageTest::Journal;
using StageTest::Recorder;

namespace {

// Runs a piece of code from its OnEnable, once.
struct Meddler : Behaviour {
  static constexpr const char* kTypeName = "Test.Meddler";
  std::function<void()> meddle;
  void OnEnable() override {
    // The function is moved into a local first, so it stays alive while it runs even if it
    // destroys this component. An empty function is skipped.
    if (auto run = std::move(meddle)) run();
  }
};

// Destroys its targets from its OnDestroy.
struct Ender : Behaviour {
  static constexpr const char* kTypeName = "Test.Ender";
  // Handles rather than pointers, because a target may already have been destroyed by the time
  // OnDestroy runs; get() then gives null and the target is passed over.
  std::vector<Ref<SceneObject>> targets;
  void OnDestroy() override {
    for (auto& target : targets)
      if (SceneObject* o = target.get()) DestroyImmediate(*o);
  }
};

struct HierarchyTest : ::testing::Test {
  // Declared before app so that it is destroyed after it: recorders in the app's scenes hold a
  // pointer to this journal.
  Journal journal;
  App app;
};

std::vector<std::string> ChildNames(const Transform& t) {
  std::vector<std::string> names;
  for (int i = 0; i < t.childCount(); ++i) names.push_back(t.GetChild(i).sceneObject().name());
  return names;
}

TEST_F(HierarchyTest, ActiveInHierarchyFollowsEveryAncestor) {
  auto& root = SceneObject::Create("Root");
  auto& mid = SceneObject::Create("Mid", root.transform());
  auto& leaf = SceneObject::Create("Leaf", mid.transform());
  EXPECT_TRUE(leaf.activeInHierarchy());
  mid.SetActive(false);
  EXPECT_TRUE(leaf.activeSelf());
  EXPECT_FALSE(leaf.activeInHierarchy());
  // Root goes off before Mid comes back on, so Leaf now has an active parent but an inactive
  // grandparent and must stay inactive.
  root.SetActive(false);
  mid.SetActive(true);
  EXPECT_FALSE(leaf.activeInHierarchy());
  root.SetActive(true);
  EXPECT_TRUE(leaf.activeInHierarchy());
}

TEST_F(HierarchyTest, FindsByTagAndNameAmongActiveObjectsOnly) {
  auto& a = SceneObject::Create("A");
  auto& b = SceneObject::Create("B", a.transform());
  b.setTag("Block");
  EXPECT_EQ(SceneObject::FindWithTag("Block"), &b);
  EXPECT_EQ(SceneObject::Find("B"), &b);
  // B itself is not switched off; it drops out of the search because its parent A is inactive.
  a.SetActive(false);
  EXPECT_EQ(SceneObject::FindWithTag("Block"), nullptr);
  a.SetActive(true);
  auto& c = SceneObject::Create("C");
  c.setTag("Block");
  EXPECT_EQ(SceneObject::FindObjectsWithTag("Block").size(), 2u);
  EXPECT_EQ(SceneObject::FindWithTag("Nothing"), nullptr);
}

TEST_F(HierarchyTest, ComponentLookupsOnSelfChildrenAndParents) {
  auto& root = SceneObject::Create("Root");
  auto& child = SceneObject::Create("Child", root.transform());
  auto& grandchild = SceneObject::Create("Grand", child.transform());
  auto& deep = grandchild.AddComponent<Recorder>();
  EXPECT_EQ(root.GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<Recorder>(), &deep);
  EXPECT_EQ(grandchild.GetComponentInParent<Recorder>(), &deep);
  auto& top = root.AddComponent<Recorder>();
  // The search upwards starts at the object itself, so the nearer recorder wins over the one on
  // Root. Collecting them all gives the same order, nearest first.
  EXPECT_EQ(grandchild.transform().GetComponentInParent<Recorder>(), &deep);
  std::vector<Recorder*> up;
  grandchild.GetComponentsInParent(up);
  EXPECT_EQ(up, (std::vector<Recorder*>{&deep, &top}));

  // This hides the recorder on Grand from the default search, which still finds the one on Root
  // itself. Only the search that includes inactive objects sees both.
  child.SetActive(false);
  EXPECT_EQ(root.GetComponentInChildren<Recorder>(), &top);
  std::vector<Recorder*> all;
  root.GetComponentsInChildren(all, /*includeInactive=*/true);
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(root.GetComponent("Test.Recorder"), &top);
  EXPECT_EQ(root.GetComponent("NoSuchType"), nullptr);
}

TEST_F(HierarchyTest, SiblingOperations) {
  auto& parent = SceneObject::Create("P");
  for (const char* n : {"a", "b", "c", "d"}) SceneObject::Create(n, parent.transform());
  Transform& p = parent.transform();
  Transform& c = p.GetChild(2);
  c.SetAsFirstSibling();
  EXPECT_EQ(ChildNames(p), (std::vector<std::string>{"c", "a", "b", "d"}));
  c.SetAsLastSibling();
  EXPECT_EQ(ChildNames(p), (std::vector<std::string>{"a", "b", "d", "c"}));
  // The order goes from a, b, d, c to a, c, b, d.
  c.SetSiblingIndex(1);
  EXPECT_EQ(c.GetSiblingIndex(), 1);
  // Indices out of range are clamped, not refused: -5 becomes 0, and 99 becomes 3, the last of
  // four places. That leaves a, b, d, c, which is why b is then found at index 1.
  c.SetSiblingIndex(-5);
  EXPECT_EQ(c.GetSiblingIndex(), 0);
  c.SetSiblingIndex(99);
  EXPECT_EQ(c.GetSiblingIndex(), 3);
  EXPECT_EQ(p.Find("b"), &p.GetChild(1));
}

TEST_F(HierarchyTest, ReparentingKeepsWorldPoseOrLocalValues) {
  auto& a = SceneObject::Create("A");
  a.transform().setLocalPosition({10, 0, 0});
  a.transform().setLocalEulerAngles({0, 0, 90});
  a.transform().setLocalScale({2, 2, 2});
  auto& b = SceneObject::Create("B");
  b.transform().setLocalPosition({10, 5, 0});

  b.transform().SetParent(&a.transform(), /*worldPositionStays=*/true);
  EXPECT_TRUE(Approximately(b.transform().position(), {10, 5, 0}));
  // B lies (0, 5, 0) from A. Undoing A's quarter turn about z gives (5, 0, 0), and dividing by its
  // scale of 2 gives 2.5. B's own scale must become one half for its world scale to stay 1.
  EXPECT_TRUE(Approximately(b.transform().localPosition(), {2.5f, 0, 0}));
  EXPECT_TRUE(Approximately(b.transform().lossyScale(), {1, 1, 1}));

  // With false the local values are kept instead, so the local 2.5 becomes the world position and
  // B jumps.
  b.transform().SetParent(nullptr, false);
  EXPECT_TRUE(Approximately(b.transform().position(), {2.5f, 0, 0}));
  EXPECT_EQ(app.scenes().activeScene().rootCount(), 2);
  // An object cannot be its own parent, as the tree would then contain a loop.
  EXPECT_THROW(a.transform().SetParent(&a.transform()), std::logic_error);
}

TEST_F(HierarchyTest, WorldLocalConversionsRotateTranslateLookAt) {
  auto& parent = SceneObject::Create("P");
  parent.transform().setLocalPosition({1, 2, 3});
  // A quarter turn about y carries local +z to world +x, so a child one unit ahead sits at (1 + 1,
  // 2, 3).
  parent.transform().setLocalEulerAngles({0, 90, 0});
  auto& child = SceneObject::Create("C", parent.transform());
  Transform& t = child.transform();
  t.setLocalPosition({0, 0, 1});
  EXPECT_TRUE(Approximately(t.position(), {2, 2, 3}));
  EXPECT_TRUE(Approximately(parent.transform().InverseTransformPoint({2, 2, 3}), {0, 0, 1}));
  EXPECT_TRUE(Approximately(parent.transform().TransformDirection({0, 0, 1}), {1, 0, 0}));
  EXPECT_TRUE(Approximately(parent.transform().InverseTransformDirection({1, 0, 0}), {0, 0, 1}));

  t.Translate({0, 0, 1});  // along its own forward, which is world +x
  EXPECT_TRUE(Approximately(t.position(), {3, 2, 3}));
  t.Translate({0, 1, 0}, Space::World);
  EXPECT_TRUE(Approximately(t.position(), {3, 3, 3}));

  auto& target = SceneObject::Create("Target");
  // The target lies straight along world +z from the child at (3, 3, 3). The expected forward is a
  // world direction, so LookAt has to allow for the parent's turn.
  target.transform().setPosition({3, 3, 10});
  t.LookAt(target.transform());
  EXPECT_TRUE(Approximately(t.forward(), {0, 0, 1}));

  auto& spin = SceneObject::Create("Spin");
  spin.transform().Rotate({0, 0, 30});
  // Rotations add up: 30 and 60 degrees turn the right axis onto +y.
  spin.transform().Rotate({0, 0, 60});
  EXPECT_TRUE(Approximately(spin.transform().right(), {0, 1, 0}));
  EXPECT_NEAR(spin.transform().localEulerAngles().z, 90, 1e-3);
}

TEST_F(HierarchyTest, RectTransformAnchorsPivotAndOffsets) {
  auto& canvas = SceneObject::Create("Canvas");
  auto& root = canvas.AddComponent<RectTransform>();
  EXPECT_EQ(&canvas.transform(), &root) << "a rect transform replaces the plain one";
  root.setSizeDelta({1080, 1920});

  auto& panel = SceneObject::Create("Panel", root);
  auto& rect = panel.AddComponent<RectTransform>();
  // Stretched to the parent with a 10-unit margin.
  rect.setAnchorMin({0, 0});
  rect.setAnchorMax({1, 1});
  rect.setOffsetMin({10, 10});
  // Offsets are measured from the anchors, the upper one from the top right corner, so a margin
  // there is negative. The width is 1080 - 10 - 10 = 1060 and the height 1920 - 20 = 1900.
  rect.setOffsetMax({-10, -10});
  EXPECT_EQ(rect.rect().size(), Vector2(1060, 1900));
  EXPECT_TRUE(Approximately(rect.localPosition(), {0, 0, 0}));

  // Anchored at the bottom-left corner with the pivot there too.
  auto& icon = SceneObject::Create("Icon", root).AddComponent<RectTransform>();
  icon.setAnchorMin({0, 0});
  icon.setAnchorMax({0, 0});
  icon.setPivot({0, 0});
  icon.setSizeDelta({50, 40});
  icon.setAnchoredPosition({20, 30});
  // The canvas has its pivot in the centre, so its bottom-left corner is at (-540, -960) in local
  // space; the anchored position is added to that.
  EXPECT_TRUE(Approximately(icon.localPosition(), {-540 + 20, -960 + 30, 0}));
  icon.setLocalPosition({0, 0, 5});
  // Setting the local position works back to the anchored one: 0 - (-540) = 540 and 0 - (-960) =
  // 960.
  EXPECT_EQ(icon.anchoredPosition(), Vector2(540, 960));
  EXPECT_EQ(icon.rect(), Rect(0, 0, 50, 40));
  const auto corners = icon.GetWorldCorners();
  // Corner 2 is the top right one. The pivot is at the bottom left, so it lies a full width and
  // height from the icon's position.
  EXPECT_TRUE(Approximately(corners[2], {50, 40, 5}));

  icon.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 70);
  EXPECT_EQ(icon.rect().width, 70);
}

// Rectangles and world values are kept between reads: each change below must reach the
// grandchild that was read just before it.
TEST_F(HierarchyTest, LaidOutRectanglesFollowEveryChangeAbove) {
  auto& root = SceneObject::Create("Root").AddComponent<RectTransform>();
  root.setSizeDelta({400, 200});
  auto& middle = SceneObject::Create("Middle", root).AddComponent<RectTransform>();
  middle.setAnchorMin({0, 0});
  middle.setAnchorMax({1, 1});
  middle.setSizeDelta({0, 0});
  auto& leaf = SceneObject::Create("Leaf", middle).AddComponent<RectTransform>();
  leaf.setAnchorMin({0, 0});
  // The leaf covers the left half of the middle, which fills the root: 0.5 * 400 = 200 wide and
  // the full 200 high. With its pivot at the bottom left, its position is the root's bottom-left
  // corner, (-200, -100).
  leaf.setAnchorMax({0.5f, 1});
  leaf.setSizeDelta({0, 0});
  leaf.setPivot({0, 0});
  leaf.setAnchoredPosition({0, 0});
  EXPECT_EQ(leaf.rect().size(), Vector2(200, 200));
  EXPECT_TRUE(Approximately(leaf.position(), {-200, -100, 0}));

  root.setSizeDelta({800, 200});
  EXPECT_EQ(leaf.rect().size(), Vector2(400, 200));
  EXPECT_TRUE(Approximately(leaf.position(), {-400, -100, 0}));

  middle.setOffsetMax({-100, 0});  // the middle shrinks by 100 on the right
  // The middle is now 800 - 100 = 700 wide, and half of that is 350.
  EXPECT_EQ(leaf.rect().size(), Vector2(350, 200));

  root.setPivot({0, 0});  // moves every child's anchors, not their sizes
  EXPECT_EQ(leaf.rect().size(), Vector2(350, 200));
  // The root's origin is now its own bottom-left corner, where the leaf's pivot also lies.
  EXPECT_TRUE(Approximately(leaf.position(), {0, 0, 0}));

  auto& other = SceneObject::Create("Other").AddComponent<RectTransform>();
  other.setSizeDelta({100, 50});
  // The middle keeps its inset of 100 on the right, so under a parent 100 wide its width is 0, and
  // so is the leaf's. The height follows the new parent's 50.
  middle.transform().SetParent(&other, false);
  EXPECT_EQ(leaf.rect().size(), Vector2(0.5f * (100 - 100), 50)) << "sizes follow the new parent";

  // A plain parent has no rectangle; once it becomes a rect transform its children use it.
  auto& plain = SceneObject::Create("Plain");
  auto& below = SceneObject::Create("Below", plain.transform()).AddComponent<RectTransform>();
  below.setAnchorMin({0, 0});
  below.setAnchorMax({1, 1});
  below.setSizeDelta({10, 10});
  // With no parent rectangle to stretch over, only the size delta counts. Afterwards it is added
  // to the parent's size: 30 + 10 = 40 and 20 + 10 = 30.
  EXPECT_EQ(below.rect().size(), Vector2(10, 10));
  plain.AddComponent<RectTransform>().setSizeDelta({30, 20});
  EXPECT_EQ(below.rect().size(), Vector2(40, 30));
}

TEST_F(HierarchyTest, KeepAliveSurvivesSingleSceneLoads) {
  auto& kept = SceneObject::Create("Kept");
  auto& keptChild = SceneObject::Create("KeptChild", kept.transform());
  auto& lost = SceneObject::Create("Lost");
  StageTest::AddRecorder(keptChild, journal);
  KeepAlive(keptChild);  // the whole tree moves
  // Handles can still be tested after their objects are destroyed, which plain references could
  // not.
  Ref<SceneObject> keptHandle(kept), lostHandle(lost);

  auto op = app.scenes().LoadScene("Next", "Next.scene", [] {
    SceneContent content;
    // A detached root belongs to no scene until the load takes it over from the returned content.
    content.roots.push_back(SceneObject::CreateDetached("NewRoot"));
    return content;
  });
  EXPECT_FALSE(op->isDone);
  // Cleared after KeepAlive, so the count at the end covers the load alone: a kept object must not
  // be disabled by it.
  journal.Clear();
  app.Step(0.02);
  EXPECT_TRUE(op->isDone);
  EXPECT_TRUE(keptHandle);
  EXPECT_FALSE(lostHandle);
  EXPECT_EQ(app.scenes().activeScene().name(), "Next");
  EXPECT_NE(SceneObject::Find("NewRoot"), nullptr);
  EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "KeptChild.OnDisable"), 0);
}

TEST_F(HierarchyTest, FailedSceneLoadKeepsTheCurrentScene) {
  auto& here = SceneObject::Create("Here");
  Ref<SceneObject> handle(here);
  // The content carries an error and no roots. The operation still ends as done, so a caller has
  // to look at error to tell failure from success.
  auto op = app.scenes().LoadScene("Broken", "", [] { return SceneContent{{}, "no such scene"}; });
  app.Step(0.02);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(op->error, "no such scene");
  EXPECT_TRUE(handle);
}

TEST_F(HierarchyTest, AdditiveLoadAndUnload) {
  SceneObject::Create("Base");
  auto op = app.scenes().LoadScene(
      "Extra", "",
      [] {
        SceneContent content;
        content.roots.push_back(SceneObject::CreateDetached("ExtraRoot"));
        return content;
      },
      LoadSceneMode::Additive);
  app.Step(0.02);
  ASSERT_TRUE(op->scene);
  EXPECT_EQ(app.scenes().sceneCount(), 2);
  EXPECT_NE(SceneObject::Find("Base"), nullptr);
  auto unload = app.scenes().UnloadScene(*op->scene);
  app.Step(0.02);
  EXPECT_TRUE(unload->isDone);
  EXPECT_EQ(SceneObject::Find("ExtraRoot"), nullptr);
  // Only one scene is left by now, and unloading the last one has to end with an error.
  auto last = app.scenes().UnloadScene(app.scenes().activeScene());
  app.Step(0.02);
  EXPECT_FALSE(last->error.empty());
}

// An unloading scene whose roots destroy other roots from their OnDestroy: each root ends
// once, the others' ends are not repeated or skipped.
TEST_F(HierarchyTest, AnUnloadingSceneEndsEveryRootOnceWhateverTheirOnDestroyDestroys) {
  struct Case {
    const char* what;
    // The letter of the root that gets the Ender; each letter in targets names a root it destroys.
    char ender;
    std::string targets;
  };
  const Case cases[] = {
      {"an earlier root", 'c', "a"},         {"a later root", 'c', "e"},   {"itself", 'c', "c"},
      {"the first and the last", 'c', "ae"}, {"every other", 'a', "bcde"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scene& here = app.scenes().activeScene();
    Scene& extra = app.scenes().CreateScene("Extra");
    // New objects go into the active scene, so the extra one is made active while its roots are
    // created, then the first is restored before the unload.
    app.scenes().SetActiveScene(extra);
    std::map<char, SceneObject*> roots;
    for (char name : std::string("abcde")) {
      roots[name] = &SceneObject::Create(std::string(1, name));
      StageTest::AddRecorder(*roots[name], journal);
    }
    auto& ender = roots[c.ender]->AddComponent<Ender>();
    for (char target : c.targets) ender.targets.emplace_back(*roots[target]);
    app.scenes().SetActiveScene(here);
    journal.Clear();
    auto unload = app.scenes().UnloadScene(extra);
    app.Step(0.02);
    ASSERT_TRUE(unload->isDone);
    // Back to one scene, so the next case starts from the same state.
    EXPECT_EQ(app.scenes().sceneCount(), 1);
    for (char name : std::string("abcde"))
      EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), std::string(1, name) + ".OnDestroy"), 1) << name;
  }
}

// Activating a tree whose callbacks destroy, add or move components and children under the
// walk: everything still there is enabled exactly once, what was destroyed first never.
TEST_F(HierarchyTest, ActivationReachesEverythingOnceWhateverItsCallbacksChange) {
  struct Case {
    const char* what;
    // Given the parent P (recorders R1 and R2 with the meddler between them, or the meddler on
    // C1; children C1, C2, C3, each with a recorder) and another active root: what it does.
    const char* on;
    std::function<void(SceneObject& p, SceneObject& other)> meddle;
    std::vector<std::string> enabled;  // OnEnable calls, sorted
  };
  // Children are looked up by their current place, so an index means the order at the moment of
  // the call.
  auto child = [](SceneObject& p, int i) -> SceneObject& { return p.transform().GetChild(i).sceneObject(); };
  // Each change would upset a walk by plain index. Moving C3 to the front while C1 is being
  // enabled puts C1 at index 1, so C1 would come up twice and C3 never. In the first case R1 is
  // still expected, since it was enabled before the meddler destroyed it.
  const Case cases[] = {
      {"destroys the component before it",
       "P",
       [](SceneObject& p, SceneObject&) { DestroyImmediate(*p.GetComponent<Recorder>()); },
       {"C1.OnEnable", "C2.OnEnable", "C3.OnEnable", "P.R1.OnEnable", "P.R2.OnEnable"}},
      {"moves the last child first",
       "C1",
       [&](SceneObject& p, SceneObject&) { child(p, 2).transform().SetAsFirstSibling(); },
       {"C1.OnEnable", "C2.OnEnable", "C3.OnEnable", "P.R1.OnEnable", "P.R2.OnEnable"}},
      {"moves the next child to another root",
       "C1",
       [&](SceneObject& p, SceneObject& other) { child(p, 1).transform().SetParent(&other.transform()); },
       {"C1.OnEnable", "C2.OnEnable", "C3.OnEnable", "P.R1.OnEnable", "P.R2.OnEnable"}},
      {"destroys the next child",
       "C1",
       [&](SceneObject& p, SceneObject&) { DestroyImmediate(child(p, 1)); },
       {"C1.OnEnable", "C3.OnEnable", "P.R1.OnEnable", "P.R2.OnEnable"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    journal.Clear();
    auto& other = SceneObject::Create("Other");
    auto& p = SceneObject::Create("P");
    // Switched off before anything is added, so that no OnEnable runs during set-up and each
    // recorder has its journal and name by the time P is activated.
    p.SetActive(false);
    auto add = [&](SceneObject& o, const std::string& who) {
      auto& r = o.AddComponent<Recorder>();
      r.journal = &journal;
      r.who = who;
    };
    const bool onParent = std::string(c.on) == "P";
    add(p, "P.R1");
    // The order of adding matters: the meddler must sit between the two recorders. Its lambda
    // refers to locals of this loop pass, which is enough because it runs inside SetActive below.
    if (onParent) p.AddComponent<Meddler>().meddle = [&] { c.meddle(p, other); };
    add(p, "P.R2");
    for (const char* name : {"C1", "C2", "C3"}) add(SceneObject::Create(name, p.transform()), name);
    if (!onParent) child(p, 0).AddComponent<Meddler>().meddle = [&] { c.meddle(p, other); };
    p.SetActive(true);
    std::vector<std::string> enabled;
    for (const auto& line : journal.lines)
      if (line.ends_with(".OnEnable")) enabled.push_back(line);
    // Sorted because the order of the calls depends on the change; a repeated or missing call
    // still shows up as a difference.
    std::sort(enabled.begin(), enabled.end());
    EXPECT_EQ(enabled, c.enabled);
    DestroyImmediate(p);
    // Both roots are removed so the next case starts clean; C2 may have been moved under Other and
    // then goes with it.
    DestroyImmediate(other);
  }
}

}  // namespace
