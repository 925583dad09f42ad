/*
 * Exercises how C++ objects, components and vector values behave in Lua scripts. Test classes are
 * registered once, outside any state, and the fixture then opens a state that sees them. A typical
 * test hands an object to Lua as a global, runs a script on it and compares the C++ side
 * afterwards, or expects an error with a given text. Two tests also close the state early to check
 * what becomes of the handlers and callbacks that C++ still holds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "stage/core/Behaviour.h"
#include "stage/core/Destroy.h"
#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/lua/Binding.h"
#include "stage/lua/State.h"
#include "stage/time/App.h"
#include "tests/support/LogCapture.h"

using namespace Stage;
using namespace Stage::Lua;
using ::testing::HasSubstr;
using Testing::LogCapture;

namespace {

// Crosses into Lua as a table keyed by the reflected names. Assigning { level = 7 } changes level
// and keeps mode, while a key that is not reflected raises an error.
struct Tuning {
  int level = 1;
  std::string mode = "easy";
  static void Reflect(StructBuilder<Tuning>& s) { s.Field("level", &Tuning::level).Field("mode", &Tuning::mode); }
};

// Reaches Lua by two routes: Reflect lists the fields and Reset in the type registry, and
// BindTestClasses adds further methods, a computed property and the event. Scripts use both kinds
// in the same way.
class Mover : public Behaviour {
 public:
  static constexpr const char* kTypeName = "Test.Mover";
  static void Reflect(TypeBuilder<Mover>& t) {
    t.Field("speed", &Mover::speed)
        .Field("label", &Mover::label)
        .Field("offset", &Mover::offset)
        .Field("tuning", &Mover::tuning)
        .Method("Reset", &Mover::Reset);
  }
  void Reset() { speed = 0; }
  float Scaled(float by) const { return speed * by; }
  // Joins prefix and label the given number of times, so ("-", 2) gives "-mover-mover". A count of
  // zero or less gives an empty string.
  std::string Describe(const std::string& prefix, int times) const {
    std::string out;
    for (int i = 0; i < times; ++i) out += prefix + label;
    return out;
  }
  float speed = 2.5f;
  std::string label = "mover";
  Vector3 offset{1, 2, 3};
  Tuning tuning;
  Event<int, const std::string&> arrived;
};

// Has no Bind call of its own. Its fields come from Reflect, and Scaled, Nudge or doubled are
// found through the Mover base.
class Runner : public Mover {
 public:
  static constexpr const char* kTypeName = "Test.Runner";
  static void Reflect(TypeBuilder<Runner>& t) {
    t.Base<Mover>().Field("stamina", &Runner::stamina).Field("resting", &Runner::resting);
    // Lua interns strings of up to 40 characters by default. This name has 45, so equal copies of
    // it may sit at different addresses and a lookup by address alone would miss it.
    t.Field("distanceCoveredSinceTheLastCheckpointInMetres", &Runner::distance);  // past the interned length
  }
  int stamina = 10;
  bool resting = false;
  double distance = 42;
};

// A plain object owned by shared pointers, as requests are.
class Counter {
 public:
  explicit Counter(int start) : value(start) {}
  // Returns the new total, not the amount added: from 5, Add(2) gives 7.
  int Add(int n) { return value += n; }
  int value;
  Event<int> changed;
};

// Inherits Add unchanged; limit is a plain value to read and does not bound the count.
class LimitedCounter : public Counter {
 public:
  using Counter::Counter;
  int limit = 3;
};

// Runs from the fixture's constructor, so once per test, but the registrations outlive a test; the
// static flag keeps them from being made twice.
void BindTestClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  // The lambdas take the object as their first parameter, which is how functions that are not
  // members become methods. The property doubled has a getter only, so assigning to it from Lua
  // raises an error.
  Bind<Mover>()
      .Method("Scaled", &Mover::Scaled)
      .Method("Describe", &Mover::Describe)
      .Method("Nudge", [](Mover& m, Vector3 by) { m.offset = m.offset + by; })
      .Property("doubled", [](const Mover& m) { return m.speed * 2; })
      .Event("arrived", &Mover::arrived);
  Bind<Counter>("Test.Counter")
      .Constructor<int>()
      .Property("value", &Counter::value)
      .Method("Add", &Counter::Add)
      .Event("changed", &Counter::changed);
  // Follows the binding of Counter, whose Add and value it makes available on the derived class.
  Bind<LimitedCounter>("Test.LimitedCounter").Base<Counter>().Property("limit", &LimitedCounter::limit);
}

struct ObjectsTest : ::testing::Test {
  // The order matters: the classes are bound, TypeOf brings in the two reflected component types,
  // and only then is the state made, so that it finds them.
  ObjectsTest() {
    BindTestClasses();
    TypeOf<Mover>();
    TypeOf<Runner>();
    lua = std::make_unique<State>();
  }
  LogCapture log{LogCapture::Echo::Quiet};
  App app;
  // Held by pointer so that a test can close or replace the state halfway. As the last member it
  // is also destroyed before app and log.
  std::unique_ptr<State> lua;

  bool Run(const std::string& code) {
    const bool ok = lua->Run(code, "test");
    if (!ok) ADD_FAILURE() << lua->lastError();
    return ok;
  }
  // Runs `code`, expecting it to raise an error that contains `message`.
  void ExpectError(const std::string& code, const std::string& message) {
    // Uses lua->Run directly, since the fixture's own Run would record the expected error as a
    // test failure.
    EXPECT_FALSE(lua->Run(code, "test")) << code;
    EXPECT_THAT(lua->lastError(), HasSubstr(message)) << code;
  }
};

TEST_F(ObjectsTest, DestroyedObjectsRaiseClearErrors) {
  auto& object = SceneObject::Create("Hero");
  auto& mover = object.AddComponent<Mover>();
  lua->SetGlobal("hero", &object);
  lua->SetGlobal("mover", &mover);
  ASSERT_TRUE(Run("assert(hero.name == 'Hero' and mover.speed == 2.5 and not Object.IsNull(hero))"));

  // Takes effect at once, without a step, and destroys the component along with its object; the
  // Lua globals still refer to both.
  DestroyImmediate(object);
  // The case mover.nothing shows that the check for a destroyed object comes before the lookup of
  // the name. The last case shows that arguments are checked as well as the object a method is
  // called on.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"return hero.name", "attempt to use a destroyed SceneObject"},
      {"hero:SetActive(false)", "attempt to use a destroyed SceneObject"},
      {"hero.name = 'x'", "attempt to use a destroyed SceneObject"},
      {"return mover.speed", "attempt to use a destroyed Test.Mover"},
      {"mover:Reset()", "attempt to use a destroyed Test.Mover"},
      {"return mover.arrived", "attempt to use a destroyed Test.Mover"},
      {"return mover.nothing", "attempt to use a destroyed Test.Mover"},
      {"Transform.SetParent(SceneObject.Create('x').transform, mover)", "attempt to use a destroyed Test.Mover"},
  };
  for (const auto& [code, message] : cases) ExpectError(code, message);
  // IsNull and tostring accept destroyed objects without raising, so a script can test a reference
  // before it uses it.
  ASSERT_TRUE(Run("assert(Object.IsNull(hero) and Object.IsNull(mover) and Object.IsNull(nil))"));
  ASSERT_TRUE(Run("assert(tostring(hero) == 'SceneObject (destroyed)')"));
}

TEST_F(ObjectsTest, ReflectedFieldsReadAndWriteThroughTheRegistry) {
  auto& object = SceneObject::Create("Hero");
  auto& runner = object.AddComponent<Runner>();
  lua->SetGlobal("runner", &runner);
  ASSERT_TRUE(Run(R"(
    assert(runner.speed == 2.5 and runner.label == "mover" and runner.stamina == 10)
    assert(math.type(runner.speed) == "float" and math.type(runner.stamina) == "integer")
    assert(runner.resting == false)
    assert(runner.distanceCoveredSinceTheLastCheckpointInMetres == 42)
    assert(runner["spe" .. string.lower("ED")] == 2.5)   -- a name made at run time
    assert(runner[1] == nil and runner[runner] == nil)  -- keys that are no names
    assert(runner.offset == Vector3(1, 2, 3))
    assert(runner.tuning.level == 1 and runner.tuning.mode == "easy")
    runner.speed = 4
    runner.label = "fast"
    runner.stamina = 3
    runner.resting = true
    assert(runner.resting == true and runner.stamina == 3)
    runner.offset = Vector3(0, 5, 0)
    runner.tuning = { level = 7 }
    assert(runner.doubled == 8)
  )"));
  // The script wrote to the component itself, so the new values show in the C++ members.
  EXPECT_EQ(runner.speed, 4.0f);
  EXPECT_EQ(runner.label, "fast");
  EXPECT_EQ(runner.stamina, 3);
  EXPECT_TRUE(runner.resting);
  EXPECT_EQ(runner.offset, Vector3(0, 5, 0));
  EXPECT_EQ(runner.tuning.level, 7);
  EXPECT_EQ(runner.tuning.mode, "easy");  // members left out keep their values

  // The messages name Test.Runner, the class of the object, even for doubled, which is bound on
  // Mover.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"runner.speed = 'fast'", "expected a number, got string"},
      {"runner.stamina = 1.5", "expected an integer"},
      {"runner.tuning = { speed = 1 }", "unknown field \"speed\""},
      {"runner.doubled = 1", "Test.Runner.doubled is read-only"},
      {"runner.unknown = 1", "Test.Runner has no writable member 'unknown'"},
  };
  for (const auto& [code, message] : cases) ExpectError(code, message);
  // A refused assignment leaves the old value: speed is still 4 and stamina still 3.
  EXPECT_EQ(runner.speed, 4.0f);
  EXPECT_EQ(runner.stamina, 3);
}

TEST_F(ObjectsTest, MethodsByNameWithTypedArgumentsAndInheritance) {
  auto& object = SceneObject::Create("Hero");
  auto& runner = object.AddComponent<Runner>();
  lua->SetGlobal("runner", &runner);
  // GetComponent takes a type name or a class table. Asking for Test.Mover finds the Runner,
  // because a derived component matches its base, and an unknown name gives nil instead of an
  // error.
  ASSERT_TRUE(Run(R"(
    assert(runner:Scaled(2) == 5)
    assert(runner:Describe("-", 2) == "-mover-mover")
    runner:Nudge(Vector3(1, 1, 1))
    runner:Reset()
    assert(runner.speed == 0)
    assert(Test.Mover.Scaled(runner, 3) == 0)            -- the class table has the methods too
    assert(runner.sceneObject.name == "Hero")            -- Component
    assert(runner.enabled == true)                       -- Behaviour
    assert(runner:GetComponent("Test.Runner") == runner)
    assert(runner.sceneObject:GetComponent(Test.Mover) == runner)
    assert(runner.sceneObject:GetComponent("Transform") == runner.transform)
    assert(runner.sceneObject:GetComponent("Test.Unknown") == nil)
  )"));
  // Nudge added (1, 1, 1) to the initial (1, 2, 3), and Reset touched only the speed.
  EXPECT_EQ(runner.offset, Vector3(2, 3, 4));

  // Method errors name the class that binds the method, here Test.Mover, although the object is a
  // Runner. A count of 1.5 is refused, not rounded.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"runner:Scaled('x')", "Test.Mover.Scaled: number expected, got string"},
      {"runner:Describe('-', 1.5)", "number has no integer representation"},
      {"Test.Mover.Scaled(runner.transform, 1)",
       "bad self to 'Test.Mover.Scaled' (Test.Mover expected, got Transform)"},
      {"Test.Mover.Scaled({}, 1)", "bad self to 'Test.Mover.Scaled'"},
      {"runner.transform:SetParent(42)", "object expected, got number"},
  };
  for (const auto& [code, message] : cases) ExpectError(code, message);
}

TEST_F(ObjectsTest, EngineBasics) {
  auto& parent = SceneObject::Create("Root");
  auto& child = SceneObject::Create("Child", parent.transform());
  auto& panel = SceneObject::Create("Panel");
  // From here on the object's transform is the RectTransform itself, which the script checks by
  // comparing the two properties.
  panel.AddComponent<RectTransform>();
  lua->SetGlobal("parent", &parent);
  lua->SetGlobal("child", &child);
  lua->SetGlobal("panel", &panel);
  // World positions follow the parent: local (1, 2, 3) under a parent moved to (10, 0, 0) reads as
  // (11, 2, 3).
  ASSERT_TRUE(Run(R"(
    child:SetActive(false)
    assert(child.activeSelf == false)
    child.name = "Renamed"
    local t = child.transform
    t.localPosition = Vector3(1, 2, 3)
    t.localScale = Vector3.one * 2
    assert(t.parent == parent.transform and parent.transform.childCount == 1)
    assert(parent.transform:GetChild(0) == t)
    assert(t.position == Vector3(1, 2, 3))
    parent.transform.localPosition = Vector3(10, 0, 0)
    assert(t.position == Vector3(11, 2, 3))
    local rt = panel.transform
    assert(rt == panel.rectTransform)
    rt.anchoredPosition = Vector2(5, 6)
    rt.sizeDelta = Vector2(200, 50)
    assert(rt.rect.width == 200)
    made = SceneObject.Create("Made", parent.transform)
    assert(Time.frameCount >= 0)
    Time.timeScale = 0.5
  )"));
  EXPECT_FALSE(child.activeSelf());
  EXPECT_EQ(child.name(), "Renamed");
  EXPECT_EQ(child.transform().localScale(), Vector3(2, 2, 2));
  EXPECT_EQ(panel.rectTransform()->anchoredPosition(), Vector2(5, 6));
  // The two are the renamed child and the object the script created under the same parent, so
  // index 5 below is out of range.
  EXPECT_EQ(parent.transform().childCount(), 2);
  EXPECT_EQ(Time::timeScale(), 0.5f);
  ExpectError("parent.transform:GetChild(5)", "child index 5 is out of range");
}

TEST_F(ObjectsTest, EventsAddAndRemoveFromLua) {
  auto& object = SceneObject::Create("Hero");
  auto& mover = object.AddComponent<Mover>();
  lua->SetGlobal("mover", &mover);
  // The first handler is a named global so that Remove can be given the same function later. The
  // second is anonymous and is taken off by RemoveAll.
  ASSERT_TRUE(Run(R"(
    got = {}
    function onArrive(n, where) got[#got + 1] = where .. n end
    token = mover.arrived:Add(onArrive)
    mover.arrived:Add(function(n) got[#got + 1] = "second" .. n end)
  )"));
  mover.arrived.Invoke(1, "gate");
  // The second Remove returns false because the handler is already gone.
  ASSERT_TRUE(Run("assert(mover.arrived:Remove(onArrive) and not mover.arrived:Remove(onArrive))"));
  mover.arrived.Invoke(2, "gate");
  ASSERT_TRUE(Run("assert(mover.arrived:RemoveAll() == 1)"));
  mover.arrived.Invoke(3, "gate");
  // The first Invoke reached both handlers, the second only the anonymous one and the third none,
  // which leaves three entries.
  ASSERT_TRUE(Run(R"(
    assert(#got == 3 and got[1] == "gate1" and got[2] == "second1" and got[3] == "second2", table.concat(got, ","))
  )"));
  EXPECT_TRUE(mover.arrived.empty());

  // Handlers left on an object that outlives the state are taken off when it closes.
  ASSERT_TRUE(Run("mover.arrived:Add(function() end)"));
  EXPECT_FALSE(mover.arrived.empty());
  lua.reset();
  EXPECT_TRUE(mover.arrived.empty());
}

TEST_F(ObjectsTest, PlainObjectsSharedWithCppWithInheritance) {
  auto counter = std::make_shared<Counter>(5);
  auto limited = std::make_shared<LimitedCounter>(1);
  lua->SetGlobal("counter", counter);
  lua->SetGlobal("limited", limited);
  // Counter starts at 5, so Add(2) gives 7, and assigning value then writes 11 straight into the
  // shared object. Calling the class table constructs a new Counter from Lua.
  ASSERT_TRUE(Run(R"(
    assert(counter:Add(2) == 7 and counter.value == 7)
    counter.value = 11
    assert(limited:Add(1) == 2 and limited.limit == 3)   -- Counter's method on the derived class
    made = Test.Counter(40)
    assert(made:Add(2) == 42)
    seen = 0
    counter.changed:Add(function(v) seen = v end)
  )"));
  EXPECT_EQ(counter->value, 11);
  EXPECT_EQ(limited->value, 2);
  counter->changed.Invoke(9);
  EXPECT_EQ(lua->GetGlobal<int>("seen"), 9);

  // Lua keeps what it made alive; C++ can take it back as a shared object.
  auto made = lua->GetGlobal<std::shared_ptr<Counter>>("made");
  // Two checks are needed: the first that the global could be read as a Counter, the second that
  // the pointer in it is not null.
  ASSERT_TRUE(made && *made);
  EXPECT_EQ((*made)->value, 42);
  // A class table is not an instance, so it is refused as self. The next case reports
  // Test.Counter.Add because the derived class only inherits the method.
  ExpectError("Test.Counter.Add(Test.LimitedCounter, 1)", "bad self to 'Test.Counter.Add'");
  ExpectError("Test.LimitedCounter.Add(Vector3(), 1)", "bad self to 'Test.Counter.Add'");
}

TEST_F(ObjectsTest, CallbacksFromLuaArguments) {
  Function<void(bool)> onDone;
  std::function<void(float, float)> onDrag;
  Bind<Counter>("Test.Counter")
      .Function("Later", [&](Function<void(bool)> done, std::function<void(float, float)> drag) {
        onDone = std::move(done);
        onDrag = std::move(drag);
      });
  // The fixture's state was made before Later was bound, so a new one is opened to pick it up.
  lua = std::make_unique<State>();
  ASSERT_TRUE(Run(R"(
    calls = {}
    Test.Counter.Later(function(ok) calls[#calls + 1] = tostring(ok) end,
                       function(x, y) calls[#calls + 1] = x + y; error("drag failed") end)
  )"));
  // Function reports through its result whether the call ran. The std::function beside it returns
  // void, so a Lua error inside it can show only in the log.
  EXPECT_TRUE(onDone(true));
  onDrag(1.5f, 2.0f);  // raises inside Lua: logged, not thrown
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_THAT(log.Errors()[0].text, HasSubstr("drag failed"));
  EXPECT_THAT(log.Errors()[0].text, HasSubstr("the Lua function at test:4"));
  // The handler stored 1.5 + 2.0 before it raised, and that entry stays.
  ASSERT_TRUE(Run("assert(calls[1] == 'true' and calls[2] == 3.5)"));

  // Closing the state disarms both callbacks: the first returns false, the second does nothing,
  // and no further error is logged.
  lua.reset();
  EXPECT_FALSE(onDone(false));
  onDrag(1, 1);
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(ObjectsTest, VectorValuesAndArithmetic) {
  // Each entry is a Lua expression run in an assert of its own, so a failure names the expression.
  // Comparisons are exact except for the Euler rotation, where rounding calls for a tolerance. The
  // entry that changes v shows that Vector3.zero hands out a fresh value, so scripts cannot alter
  // the constant.
  const std::vector<std::string> truths = {
      "Vector3(1, 2, 3) + Vector3(1, 1, 1) == Vector3(2, 3, 4)",
      "Vector3(1, 2, 3) - Vector3.one == Vector3(0, 1, 2)",
      "Vector3(1, 2, 3) * 2 == Vector3(2, 4, 6) and 2 * Vector2(1, 2) == Vector2(2, 4)",
      "Vector2(4, 2) / 2 == Vector2(2, 1) and -Vector2(1, 2) == Vector2(-1, -2)",
      "Vector3(3, 4, 0).magnitude == 5 and Vector3(0, 0, 9).normalized == Vector3.forward",
      "Vector3.Dot(Vector3.right, Vector3.up) == 0 and Vector3.Cross(Vector3.right, Vector3.up) == Vector3.forward",
      "Vector3.Lerp(Vector3.zero, Vector3(10, 0, 0), 0.5) == Vector3(5, 0, 0)",
      "Color(1, 0.5, 0).a == 1 and Color(1, 1, 1, 1) * 0.5 == Color(0.5, 0.5, 0.5, 0.5)",
      "Color.white == Color(1, 1, 1, 1) and tostring(Color(1, 0, 0)) == 'RGBA(1, 0, 0, 1)'",
      "Quaternion.identity * Vector3(1, 2, 3) == Vector3(1, 2, 3)",
      "(Quaternion.Euler(0, 90, 0) * Vector3.forward - Vector3.right).magnitude < 1e-5",
      "Rect(0, 0, 4, 2).center == Vector2(2, 1) and Rect(1, 1, 2, 2).xMax == 3",
      "tostring(Vector3(1, 2.5, 3)) == '(1, 2.5, 3)' and Vector4(1, 2, 3, 4).w == 4",
      "(function() local v = Vector3.zero; v.x = 5; return Vector3.zero.x == 0 and v.x == 5 end)()",
      "Vector3(1, 2, 3):Dot(Vector3(1, 0, 0)) == 1",
  };
  for (const auto& truth : truths)
    EXPECT_TRUE(lua->Run("assert(" + truth + ")", "test")) << truth << ": " << lua->lastError();
  ExpectError("return Vector3(1, 2, 3) + 1", "cannot add Vector3 and number");
  ExpectError("return Vector3(1, 2, 3) + Vector2(1, 1)", "cannot add Vector3 and Vector2");
  ExpectError("local v = Vector3(); v.w = 1", "Vector3 has no field 'w'");
}

}  // namespace
