/*
 * Checks how JSON object trees become templates and scenes, and how templates are cloned, written
 * back and refused. The small component and nested struct declared first offer one field of each
 * kind under test; one JSON text fills them, and the fixture reads it into a template that the
 * tests inspect or instantiate. References are compared by address, which shows whether they
 * landed inside the right tree. A shared counter of Awake calls, reset before each test, tells
 * objects that merely were read from objects that came alive. The failure tests look for parts of
 * the error text, above all the path to the faulty place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "stage/core/Behaviour.h"
#include "stage/core/Destroy.h"
#include "stage/core/RectTransform.h"
#include "stage/reflect/JsonParse.h"
#include "stage/scene/ObjectFile.h"
#include "stage/scene/Template.h"
#include "stage/time/App.h"
#include "tests/support/TempDir.h"

using namespace Stage;

namespace {

// The values have a gap on purpose of the check: mapping names by position would turn "Angry" into
// 1, while the tests expect 3.
enum class Mood { Calm = 0, Angry = 3 };

// Reflected as a nested struct inside a component field. The JSON below sets tint and root but
// leaves out pressScale and duration, so a read has to leave their initialisers standing.
struct Look {
  Color tint = Color::white();
  Vector3 pressScale{1, 1, 1};
  float duration = 0.2f;
  Ref<RectTransform> root;
  static void Reflect(StructBuilder<Look>& s) {
    s.Field("tint", &Look::tint)
        .Field("pressScale", &Look::pressScale)
        .Field("duration", &Look::duration)
        .Field("root", &Look::root);
  }
};

// Shared by all Mover instances, since the tests don't construct the components themselves. SetUp
// puts it back to zero; otherwise counts would carry over from one test to the next.
int gAwakes = 0;

class Mover : public Behaviour {
 public:
  static constexpr const char* kTypeName = "Test.Mover";
  // The strings given here are the keys accepted under "fields" in the JSON; a misspelt one such
  // as "sped" is an error, so renaming a field here means changing the test documents too.
  static void Reflect(TypeBuilder<Mover>& t) {
    t.Field("speed", &Mover::speed)
        .Field("label", &Mover::label)
        .Field("count", &Mover::count)
        .Field("flying", &Mover::flying)
        .Field("mood", &Mover::mood)
        .Field("names", &Mover::names)
        .Field("look", &Mover::look)
        .Field("target", &Mover::target)
        .Field("buddy", &Mover::buddy)
        .Field("anchor", &Mover::anchor);
  }
  float speed = 1000;
  std::string label;
  int count = 0;
  bool flying = false;
  Mood mood = Mood::Calm;
  std::vector<std::string> names;
  Look look;
  Ref<SceneObject> target;
  // Refers to a component, while the JSON path names an object: "Slot" has to resolve to the Mover
  // on that object.
  Ref<Mover> buddy;
  Ref<Transform> anchor;
  void Awake() override { ++gAwakes; }
};

}  // namespace

// A specialisation must sit in a namespace that encloses Stage, so the unnamed namespace is closed
// before it and opened again afterwards.
template <>
struct Stage::EnumNames<Mood> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() { return {{"Calm", 0}, {"Angry", 3}}; }
};

namespace {

// Reference paths are resolved from the root of the tree, not from the object holding the
// component: the root's buddy is Slot's Mover and Slot's buddy is the root's, which makes a cycle.
// Slot is inactive and its Mover disabled, so both flags can be followed through reading and
// cloning. Changing names, order or flags here affects several tests.
constexpr const char* kBar = R"({
  "name": "Bar", "tag": "Block", "layer": 10,
  "components": [
    {"type": "RectTransform", "fields": {"sizeDelta": {"x": 700, "y": 100}, "anchoredPosition": {"x": 0, "y": -300}}},
    {"type": "Test.Mover", "fields": {
      "speed": 250.5, "label": "三消", "count": 7, "flying": true, "mood": "Angry",
      "names": ["a", "b"],
      "look": {"tint": {"r": 1, "g": 0, "b": 0}, "root": {"ref": "Slot/Mask"}},
      "target": {"ref": "Slot"}, "buddy": {"ref": "Slot"}, "anchor": {"ref": ""}}}
  ],
  "children": [
    {"name": "Slot", "active": false,
     "components": [{"type": "Test.Mover", "enabled": false, "fields": {"buddy": {"ref": ""}}}],
     "children": [{"name": "Mask", "components": [{"type": "RectTransform"}]}]}
  ]
})";

struct TemplateTest : ::testing::Test {
  App app;
  void SetUp() override {
    gAwakes = 0;
    TypeOf<Mover>();  // known by name to the file reader
  }
  // Reports a read error and returns null instead of stopping, because gtest's ASSERT macros need
  // a function returning void. Callers therefore have to assert the pointer before using it.
  std::shared_ptr<Template> Load(const char* text) {
    auto t = Template::Read(text, "Bar.json");
    EXPECT_TRUE(t) << t.error();
    return t ? *t : nullptr;
  }
};

TEST_F(TemplateTest, LoadsEveryKindOfField) {
  auto bar = Load(kBar);
  ASSERT_TRUE(bar);
  const SceneObject& root = bar->root();
  EXPECT_EQ(root.tag(), "Block");
  EXPECT_EQ(root.layer(), 10);
  ASSERT_NE(root.rectTransform(), nullptr);
  EXPECT_EQ(root.rectTransform()->sizeDelta(), Vector2(700, 100));
  const auto* mover = root.GetComponent<Mover>();
  ASSERT_NE(mover, nullptr);
  EXPECT_FLOAT_EQ(mover->speed, 250.5f);
  EXPECT_EQ(mover->label, "三消");
  EXPECT_EQ(mover->count, 7);
  EXPECT_TRUE(mover->flying);
  EXPECT_EQ(mover->mood, Mood::Angry);
  EXPECT_EQ(mover->names, (std::vector<std::string>{"a", "b"}));
  // The JSON gives r, g and b but no alpha; the expected 1 is what the default white already
  // holds.
  EXPECT_EQ(mover->look.tint, Color(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(mover->look.duration, 0.2f) << "members left out keep their defaults";
  const SceneObject& slot = *root.children()[0];
  EXPECT_FALSE(slot.activeSelf());
  EXPECT_EQ(mover->target.get(), &slot);
  EXPECT_EQ(mover->buddy.get(), slot.GetComponent<Mover>());
  EXPECT_EQ(mover->anchor.get(), &root.transform());
  EXPECT_EQ(mover->look.root.get(), slot.children()[0]->rectTransform());
  EXPECT_FALSE(slot.GetComponent<Mover>()->enabled());
  EXPECT_EQ(gAwakes, 0) << "a template never runs lifecycle calls";
}

// Clones twice, from the template and then from the live clone, so references are remapped from
// both kinds of source.
TEST_F(TemplateTest, InstantiatedReferencesPointIntoTheClone) {
  auto bar = Load(kBar);
  ASSERT_TRUE(bar);
  auto& outside = SceneObject::Create("Outside");
  SceneObject& first = Instantiate(*bar);
  // Points one reference out of the tree before the second clone, so a single Instantiate meets
  // both kinds: buddy, anchor and look.root must move to the copy, while target must stay on the
  // outside object.
  first.GetComponent<Mover>()->target = Ref<SceneObject>(outside);
  SceneObject& second = Instantiate(first);

  const auto* mover = second.GetComponent<Mover>();
  const SceneObject& slot = *second.children()[0];
  EXPECT_EQ(mover->buddy.get(), slot.GetComponent<Mover>());
  // The other half of the cycle: a child's reference up to its root must be remapped as well as
  // the root's reference down to the child.
  EXPECT_EQ(slot.GetComponent<Mover>()->buddy.get(), mover);
  EXPECT_EQ(mover->look.root.get(), slot.children()[0]->rectTransform());
  EXPECT_EQ(mover->anchor.get(), &second.transform());
  EXPECT_EQ(mover->target.get(), &outside) << "references outside the tree are kept";
  EXPECT_EQ(mover->label, "三消");
  EXPECT_EQ(second.rectTransform()->anchoredPosition(), Vector2(0, -300));
  EXPECT_FALSE(slot.activeSelf());
  EXPECT_FALSE(slot.GetComponent<Mover>()->enabled());
  // Reading the template adds 0, the first clone's root Mover 1 and the second's 1. A third call
  // would mean that an inactive Slot or the template itself had been awakened.
  EXPECT_EQ(gAwakes, 2) << "the two active movers awake; the inactive slot's do not";
}

TEST_F(TemplateTest, HandleToACloneReadsNullOnceTheCloneIsDestroyed) {
  auto bar = Load(kBar);
  ASSERT_TRUE(bar);
  SceneObject& copy = Instantiate(*bar);
  // This handle points at the Mover on the child Slot, so it tests that destroying the root also
  // clears handles to what lies below it. Both handles are taken now because copy must not be
  // touched after the destruction.
  Ref<Mover> cloneBuddy = copy.GetComponent<Mover>()->buddy;
  Ref<SceneObject> cloneRoot(copy);
  ASSERT_TRUE(cloneBuddy);
  Destroy(copy);
  // Runs a whole frame before the handles are read; the test makes no claim about their state
  // between Destroy and this step.
  app.Step(0.1);
  EXPECT_FALSE(cloneRoot);
  EXPECT_FALSE(cloneBuddy);
  EXPECT_TRUE(bar->root().GetComponent<Mover>()->buddy) << "the template is untouched";
}

TEST_F(TemplateTest, InstantiateUnderAParentKeepsLocalOrWorldValues) {
  auto& parent = SceneObject::Create("Parent");
  parent.transform().setPosition({100, 0, 0});
  auto& original = SceneObject::Create("Original");
  original.transform().setPosition({5, 5, 0});
  auto& local = Instantiate(original, parent.transform());
  // Without the flag the original's (5, 5, 0) is taken as local to the new parent, and the
  // parent's 100 on x is added to it.
  EXPECT_TRUE(Approximately(local.transform().position(), {105, 5, 0}));
  auto& world = Instantiate(original, parent.transform(), true);
  // With the flag the world position is kept, which puts the local x at 5 - 100 = -95.
  EXPECT_TRUE(Approximately(world.transform().position(), {5, 5, 0}));
  // Instantiating a component copies the object that owns it and returns the component on the
  // copy, so its owner must differ from the original.
  EXPECT_EQ(
      &Instantiate(*original.AddComponent<Mover>().sceneObject().GetComponent<Mover>()).sceneObject() != &original,
      true);
}

TEST_F(TemplateTest, DumpReadsBackTheSame) {
  auto bar = Load(kBar);
  ASSERT_TRUE(bar);
  // The first dump is the reference text, not kBar, whose line layout differs from that of
  // dump(2).
  const std::string dumped = WriteTemplate(bar->root()).dump(2);
  auto again = Load(dumped.c_str());
  ASSERT_TRUE(again);
  EXPECT_EQ(WriteTemplate(again->root()).dump(2), dumped);
  const auto* mover = again->root().GetComponent<Mover>();
  // Equal dumps alone would not reveal a reference missing from both, so one is resolved and
  // checked in the tree that was read back.
  EXPECT_EQ(mover->buddy.get(), again->root().children()[0]->GetComponent<Mover>());
}

struct BadFile {
  const char* text;
  const char* expected;  // part of the error text
};

// Derives from the fixture so that each case also gets the reset counter and the registered Mover
// type.
class BadTemplateTest : public TemplateTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadTemplateTest, FailsNamingFileAndPathAndBuildsNothing) {
  auto t = Template::Read(GetParam().text, "Broken.json");
  const std::string& error = t.error();
  EXPECT_FALSE(t);
  // The file name is checked here for all cases, which lets each case list just its path and
  // message.
  EXPECT_NE(error.find("Broken.json: "), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
  EXPECT_EQ(gAwakes, 0);
}

// Indices in the paths count from zero: in "names": ["a", 2] the bad element is names/1. The cases
// with a sound sibling "B" expect children/1, which catches an index that is lost or stuck at 0.
// The count 3000000000 is a valid JSON integer but exceeds 2147483647, the largest 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadTemplateTest,
    ::testing::Values(
        BadFile{R"({"name": "A", "components": [)", "not valid JSON"},
        BadFile{R"({"name": "A", "components": [{"type": "NoSuchThing"}]})",
                "/components/0/type: unknown component type \"NoSuchThing\""},
        BadFile{R"({"name": "A", "components": [{"type": "Test.Mover", "fields": {"sped": 1}}]})",
                "/components/0/fields/sped: unknown field \"sped\" of Test.Mover"},
        BadFile{R"({"name": "A", "children": [{"components": [{"type": "Test.Mover", "fields": {"speed": "fast"}}]}]})",
                "/children/0/components/0/fields/speed: expected a number, got string"},
        BadFile{R"({"name": "A", "components": [{"type": "Test.Mover", "fields": {"look": {"tint": {"r": "x"}}}}]})",
                "/components/0/fields/look/tint/r: expected a number, got string"},
        BadFile{R"({"name": "A", "components": [{"type": "Test.Mover", "fields": {"names": ["a", 2]}}]})",
                "/components/0/fields/names/1: expected a string, got integer"},
        BadFile{R"({"name": "A", "components": [{"type": "Test.Mover", "fields": {"mood": "Sad"}}]})",
                "unknown enumerator \"Sad\""},
        BadFile{R"({"name": "A", "components": [{"type": "Test.Mover", "fields": {"count": 3000000000}}]})",
                "/components/0/fields/count: integer 3000000000 is out of range"},
        BadFile{R"({"name": "A", "components": [{"type": "Test.Mover", "fields": {"target": {"ref": "Nope"}}}]})",
                "/components/0/fields/target: no object at \"Nope\""},
        BadFile{
            R"({"name": "A", "components": [{"type": "Test.Mover", "fields": {"buddy": {"ref": ""}}}], "colour": 1})",
            "/colour: unknown member"},
        BadFile{R"({"name": "A", "children": [{"name": "B"}, {"children": [{"components": [{"type": "Test.Mover",
                  "fields": {"speed": "fast"}}]}]}]})",
                "/children/1/children/0/components/0/fields/speed: expected a number, got string"},
        BadFile{R"({"name": "A", "children": [{"name": "B"}, {"children": [{"layer": -1}]}]})",
                "/children/1/children/0/layer: expected a layer number"},
        BadFile{R"({"name": "A", "layer": 40})", "/layer: expected a layer number"},
        BadFile{R"([1, 2])", "/: expected an object"}));

// A chain of `depth` objects, each the only child of the one above; the deepest has a mover.
std::string Chain(std::size_t depth) {
  std::string text;
  // Opens one object and its children array for each level above the deepest; the last loop closes
  // as many. Chain(1) is the deepest object alone, and Chain(2) is n1 with the deepest inside it.
  for (std::size_t i = 1; i < depth; ++i) text += R"({"name": "n)" + std::to_string(i) + R"(", "children": [)";
  text += R"({"name": "deepest", "components": [{"type": "Test.Mover", "fields": {"speed": 2}}]})";
  for (std::size_t i = 1; i < depth; ++i) text += "]}";
  return text;
}

TEST_F(TemplateTest, TreesAsDeepAsTheBoundReadAndDeeperOnesAreRefused) {
  auto deepest = Template::Read(Chain(kMaxTreeDepth), "Deep.json");
  ASSERT_TRUE(deepest) << deepest.error();
  const SceneObject* o = &(*deepest)->root();
  // Starts at 1 to count the root; each step down adds one, and the loop ends with o on the
  // childless deepest object, which the next checks use.
  std::size_t levels = 1;
  for (; !o->children().empty(); o = o->children()[0].get()) ++levels;
  EXPECT_EQ(levels, kMaxTreeDepth);
  EXPECT_EQ(o->name(), "deepest");
  EXPECT_FLOAT_EQ(o->GetComponent<Mover>()->speed, 2.0f);

  // Past the bound a clear error naming the place; far past it (15,000 levels used to overflow
  // the stack) the document is refused before its tree is walked.
  const struct {
    std::size_t depth;
    // The first two cases share a depth and check the start and the end of one message, as the
    // path between them repeats "/children/0" about a thousand times. That length is also why
    // failures print just 300 characters.
    const char* expected;
  } cases[] = {{kMaxTreeDepth + 1, "Deep.json: /children/0/children/0"},
               {kMaxTreeDepth + 1, "/children: objects nested deeper than 1000 levels"},
               {15000, "Deep.json: JSON nested deeper than 4096 levels"}};
  for (const auto& c : cases) {
    auto refused = Template::Read(Chain(c.depth), "Deep.json");
    ASSERT_FALSE(refused) << c.depth;
    EXPECT_NE(refused.error().find(c.expected), std::string::npos) << refused.error().substr(0, 300);
  }
  EXPECT_EQ(gAwakes, 0);
}

TEST_F(TemplateTest, SceneErrorsNameTheRootAndThePathBelowIt) {
  auto read = ReadScene(R"({"name": "S", "roots": [{"name": "A"},
      {"name": "B", "children": [{"name": "C"}, {"components": [{"type": "Test.Mover", "fields": {"speed": []}}]}]}]})",
                        "S.scene.json");
  ASSERT_FALSE(read);
  EXPECT_NE(read.error().find("S.scene.json: /roots/1/children/1/components/0/fields/speed: expected a number"),
            std::string::npos)
      << read.error();
  // A sound first root puts the deep chain at /roots/1. Comparing the find result with 0 demands
  // that the message begins with this text, not merely contains it.
  auto deep = ReadScene(R"({"name": "S", "roots": [{"name": "A"}, )" + Chain(kMaxTreeDepth + 1) + "]}", "S.scene.json");
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().find("S.scene.json: /roots/1/children/0/children/0"), 0u) << deep.error().substr(0, 200);
}

TEST_F(TemplateTest, DocumentsNestedBeyondTheJsonBoundAreRefusedBeforeAnyWalk) {
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  auto parsed = ParseJson(deep);
  ASSERT_FALSE(parsed);
  EXPECT_NE(parsed.error().find("nested deeper than 4096 levels"), std::string::npos) << parsed.error();
  // The deep array stands where a string list is expected, yet the nesting error must be the one
  // reported, showing that the bound is applied before fields are read.
  auto asTemplate = Template::Read(
      R"({"name": "A", "components": [{"type": "Test.Mover", "fields": {"names": )" + deep + "}}]}", "Deep.json");
  ASSERT_FALSE(asTemplate);
  EXPECT_NE(asTemplate.error().find("Deep.json: JSON nested deeper than"), std::string::npos) << asTemplate.error();
  // The bound is inclusive: a document nested exactly this deep still parses.
  EXPECT_TRUE(ParseJson(std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']')));
}

TEST_F(TemplateTest, SceneFileLoadsThroughTheSceneManager) {
  const Testing::TempDir dir;
  const auto path = dir / "stage_scene_test.scene.json";
  {
    // The enclosing block closes the stream, which flushes the text to disk before the scene is
    // loaded from it.
    std::ofstream out(path);
    // In a scene a reference path begins with the name of a root, so Bar under Canvas can reach
    // Layer0 under the separate root Board.
    out << R"({"name": "Game", "roots": [
      {"name": "Canvas", "children": [{"name": "Bar", "components": [{"type": "Test.Mover",
        "fields": {"target": {"ref": "Board/Layer0"}}}]}]},
      {"name": "Board", "children": [{"name": "Layer0"}]}]})";
  }
  auto op = app.scenes().LoadScene("Game", path.string(), SceneFileSource(path.string()));
  app.Step(0.1);
  ASSERT_TRUE(op->isDone);
  ASSERT_TRUE(op->error.empty()) << op->error;
  EXPECT_EQ(app.scenes().activeScene().rootCount(), 2);
  const auto* bar = SceneObject::Find("Bar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetComponent<Mover>()->target.get(), SceneObject::Find("Layer0"));
  // Unlike a template's objects, those of a loaded scene do awake; Bar holds the one Mover in the
  // file.
  EXPECT_EQ(gAwakes, 1);

  // A failed load reports through the operation's error once a frame has run, and the scene loaded
  // before stays active.
  auto missing = app.scenes().LoadScene("Gone", "/nonexistent.scene.json", SceneFileSource("/nonexistent.scene.json"));
  app.Step(0.1);
  EXPECT_NE(missing->error.find("cannot open"), std::string::npos);
  EXPECT_EQ(app.scenes().activeScene().name(), "Game");
}

}  // namespace
