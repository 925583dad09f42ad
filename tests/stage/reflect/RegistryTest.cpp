// One type described once serves every user of the registry: a template file loads it, a
// clone copies it, a dump writes it, scripts read and write it, and a data file holds it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "stage/assets/DataAsset.h"
#include "stage/core/Behaviour.h"
#include "stage/core/Instantiate.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/lua/Binding.h"
#include "stage/lua/State.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/scene/ObjectFile.h"
#include "stage/time/App.h"

namespace {

using namespace Stage;

// The one description: its fields, written once.
struct Gear {
  static constexpr const char* kTypeName = "RegistryTest.Gear";
  int teeth = 12;
  float ratio = 1.5f;
  std::string label = "spur";
  // The names given here are the keys in template files, dumps, data files and script tables. A
  // field left out of the input keeps the initial value declared above.
  static void Reflect(StructBuilder<Gear>& s) {
    s.Field("teeth", &Gear::teeth).Field("ratio", &Gear::ratio).Field("label", &Gear::label);
  }
};
// Constructing this object at start-up enters Gear in the registry; no test registers it by hand.
const Registration<Gear> kGearRegistration;

class Gearbox : public Behaviour {
 public:
  static constexpr const char* kTypeName = "RegistryTest.Gearbox";
  // The gear field is a whole Gear and is read and written through Gear's own description. Turn is
  // missing here because BindOnce adds it to the same entry.
  static void Reflect(TypeBuilder<Gearbox>& t) { t.Base<Behaviour>().Field("gear", &Gearbox::gear); }
  [[nodiscard]] int Turn(int turns) const { return turns * gear.teeth; }
  Gear gear;
};
const Registration<Gearbox> kGearboxRegistration;

// A plain class scripts hold, described by its binding alone.
struct Crank {
  int turns = 0;
};

// A component whose script members sit in its own description beside its saved field.
class Winch : public Behaviour {
 public:
  static constexpr const char* kTypeName = "RegistryTest.Winch";
  // Field marks what is saved, copied and dumped; here that is drum alone. The script properties,
  // methods and functions join the same entry but stay out of files and clones. A property with a
  // getter and no setter, such as length, is read-only to scripts.
  static void Reflect(TypeBuilder<Winch>& t) {
    t.Base<Behaviour>()
        .Field("drum", &Winch::drum)
        .ScriptProperty("wound", &Winch::wound, &Winch::setWound)
        .ScriptProperty("length", [](const Winch& w) { return static_cast<float>(w.wound_) * w.drum; })
        .Method("Reel",
                [](Winch& w, int turns, std::optional<bool> back) {
                  // A missing back counts as false. From 3, Reel(2, true) gives 1, while Reel(2)
                  // would give 5.
                  w.wound_ += back.value_or(false) ? -turns : turns;
                  return w.wound_;
                })
        .Method("Label", [](const Winch& w, std::string_view prefix) { return std::string(prefix) + w.name(); })
        .Method("Hook", [](Winch& w, SceneObject* cargo) { w.load = cargo ? cargo->name() : "nothing"; })
        .Method("Carry",
                [](Winch& w, const SceneObject& cargo) -> Transform* {
                  // The message reaches a script as an error with the type and method in front, as
                  // in RegistryTest.PoweredWinch.Carry: nothing is wound.
                  if (!w.wound_) throw CallError("nothing is wound");
                  return &cargo.transform();
                })
        .Method("Slack", &Winch::Slack)
        // A knot by its name or by its number.
        .Method("Tie",
                [](Winch& w, const std::variant<std::string, std::int32_t>& tied) {
                  // Index 0 is the string and 1 the integer, so a script's Tie(7) stores "knot 7"
                  // while Tie('7') stores "7".
                  w.knot = tied.index() == 0 ? std::get<0>(tied) : "knot " + std::to_string(std::get<1>(tied));
                })
        .Method("TakeCrank",
                [](const Winch& w) {
                  // Shared ownership lets a script keep the crank after the call. It carries a
                  // copy of the count, so later turns of the winch do not change it.
                  auto crank = std::make_shared<Crank>();
                  crank->turns = w.wound_;
                  return crank;
                })
        .Method("Wind", [](Winch& w, const std::shared_ptr<Crank>& crank) { w.wound_ += crank ? crank->turns : 0; })
        .Function("TurnsFor", [](float metres, std::optional<float> perTurn) {
          // Rounds up, so a partly used turn counts whole. Without perTurn it takes 0.5: 2 m need
          // 4 turns and 1 m needs 2.
          return static_cast<int>(std::ceil(metres / perTurn.value_or(0.5f)));
        });
  }
  [[nodiscard]] int wound() const { return wound_; }
  void setWound(int turns) { wound_ = turns; }
  void Slack() { wound_ = 0; }
  float drum = 0.5f;
  std::string load;
  std::string knot;

 private:
  // Not described as a Field, so a clone starts again at 0 whatever the original holds.
  int wound_ = 0;
};
const Registration<Winch> kWinchRegistration;

// Inherits the script members of its base with the rest.
class PoweredWinch : public Winch {
 public:
  static constexpr const char* kTypeName = "RegistryTest.PoweredWinch";
  // Base<Winch> brings in the drum field and the script members; only power is new.
  static void Reflect(TypeBuilder<PoweredWinch>& t) { t.Base<Winch>().Field("power", &PoweredWinch::power); }
  int power = 3;
};
const Registration<PoweredWinch> kPoweredWinchRegistration;

// The fixture constructor calls this for each test, but the static local runs the lambda once per
// process, so the bindings are not repeated.
void BindOnce() {
  static const bool bound = [] {
    // Gearbox already has an entry from its Registration and this adds a method to it. Crank has
    // no kTypeName and no Registration, so the name passed to Bind creates its entry.
    Lua::Bind<Gearbox>().Method("Turn", &Gearbox::Turn);
    Lua::Bind<Crank>("RegistryTest.Crank").Constructor<>().Property("turns", &Crank::turns);
    return true;
  }();
  (void)bound;
}

// Leaves out ratio on purpose, to show that the default 1.5 survives loading.
constexpr const char* kTemplate = R"({"name": "Box", "components": [
  {"type": "RegistryTest.Gearbox", "fields": {"gear": {"teeth": 30, "label": "crown"}}}]})";

struct RegistryTest : ::testing::Test {
  RegistryTest() { BindOnce(); }
  App app;
};

TEST_F(RegistryTest, OneDescriptionLoadsClonesDumpsScriptsAndHoldsData) {
  auto read = ReadTemplate(kTemplate, "Box.template.json");
  ASSERT_TRUE(read) << read.error();
  const auto& root = *read;
  // Refers into the component owned by the template in read, so it is good only while read lives.
  const Gear& loaded = root->GetComponent<Gearbox>()->gear;
  EXPECT_EQ(loaded.teeth, 30);
  EXPECT_EQ(loaded.label, "crown");
  EXPECT_FLOAT_EQ(loaded.ratio, 1.5f) << "members a file leaves out keep their defaults";

  SceneObject& clone = Instantiate(*root);
  auto& box = *clone.GetComponent<Gearbox>();
  EXPECT_EQ(box.gear.teeth, 30);
  EXPECT_EQ(box.gear.label, "crown");

  const Json dump = WriteTemplate(clone);
  // The dump lists other components too, so the right one is picked by type. If it were absent,
  // gear would stay null and the comparison would fail.
  Json gear;
  for (const Json& component : dump["components"])
    if (component["type"] == Gearbox::kTypeName) gear = component["fields"]["gear"];
  EXPECT_EQ(gear, Json::parse(R"({"teeth": 30, "ratio": 1.5, "label": "crown"})")) << dump.dump();

  Lua::State lua;
  // The script gets the component itself and not a copy, so its writes show in box below.
  lua.SetGlobal("box", &box);
  ASSERT_TRUE(lua.Run(R"(
    assert(box.gear.teeth == 30 and box.gear.label == "crown", "read")
    assert(box:Turn(2) == 60, "a bound method on the same entry")
    box.gear = {teeth = 8}
  )")) << lua.lastError();
  EXPECT_EQ(box.gear.teeth, 8);
  EXPECT_EQ(box.gear.label, "crown") << "a script's write keeps the members it leaves out";
  // The misspelt key is refused instead of ignored, and the error has to quote it.
  EXPECT_FALSE(lua.Run("box.gear = {teeht = 9}"));
  EXPECT_NE(lua.lastError().find("teeht"), std::string::npos) << lua.lastError();
  EXPECT_EQ(box.gear.teeth, 8) << "a failed write changes nothing";

  std::string error;
  // Reads the same Gear description from a data file, with no component around it. Only teeth is
  // given, so ratio and label keep 1.5 and "spur".
  auto data = DataAsset::Read(Json::parse(R"({"type": "RegistryTest.Gear", "data": {"teeth": 40}})"), "big", {}, error);
  ASSERT_TRUE(data) << error;
  EXPECT_EQ(data->typeName(), "RegistryTest.Gear");
  const Gear* record = data->As<Gear>();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->teeth, 40);
  EXPECT_EQ(record->label, "spur");
  // Asking for a type other than the one held gives null, not a reinterpretation of the record.
  EXPECT_EQ(data->As<Gearbox>(), nullptr);
  EXPECT_EQ(WriteJsonValue(data->ToValue(), Codec<Gear>::Type()),
            Json::parse(R"({"teeth": 40, "ratio": 1.5, "label": "spur"})"));
}

TEST_F(RegistryTest, EachUserFindsOnlyTheKindsItCanUse) {
  const auto& registry = TypeRegistry::Instance();
  ASSERT_TRUE(registry.Find("RegistryTest.Gear"));
  EXPECT_EQ(registry.Find("RegistryTest.Gear")->kind, TypeKind::Record);
  // Find sees all kinds, while FindComponent returns null for a name that is registered but is not
  // a component.
  EXPECT_EQ(registry.FindComponent("RegistryTest.Gear"), nullptr);
  // Compares addresses: lookup by name and by C++ type must lead to one and the same entry.
  EXPECT_EQ(registry.FindComponent("RegistryTest.Gearbox"), &TypeOf<Gearbox>());
  const TypeInfo* crank = registry.Find("RegistryTest.Crank");
  ASSERT_TRUE(crank);
  EXPECT_EQ(crank->kind, TypeKind::Plain);
  EXPECT_TRUE(crank->script) << "the binding's members live in the registry entry";

  struct Case {
    const char* what;
    std::string text;
    const char* error;
  };
  // Both names are registered, yet a template must treat them like unknown ones, because neither
  // can be attached to an object.
  const Case cases[] = {
      {"a record named as a component", R"({"name": "X", "components": [{"type": "RegistryTest.Gear"}]})",
       "unknown component type"},
      {"a plain class named as a component", R"({"name": "X", "components": [{"type": "RegistryTest.Crank"}]})",
       "unknown component type"},
  };
  for (const Case& c : cases) {
    auto read = ReadTemplate(c.text, "x.template.json");
    ASSERT_FALSE(read) << c.what;
    EXPECT_NE(read.error().find(c.error), std::string::npos) << c.what << ": " << read.error();
  }
  std::string error;
  // The reverse case: Gearbox is registered, but as a component, so a data file cannot hold it and
  // the error reads as if the name were unknown.
  EXPECT_FALSE(DataAsset::Read(Json::parse(R"({"type": "RegistryTest.Gearbox"})"), "x", {}, error));
  EXPECT_NE(error.find("is not registered"), std::string::npos) << error;

  auto& object = SceneObject::Create("Holder");
  object.AddComponent<Gearbox>();
  EXPECT_EQ(object.GetComponent("RegistryTest.Gear"), nullptr);
  Lua::State lua;
  lua.SetGlobal("holder", &object);
  // Plain classes can be built from a script through their class table. Turn(1) gives 12, the
  // default teeth, since this Gearbox was added without a template.
  ASSERT_TRUE(lua.Run(R"(
    local crank = RegistryTest.Crank()
    crank.turns = 3
    assert(crank.turns == 3)
    assert(holder:GetComponent("RegistryTest.Gearbox"):Turn(1) == 12)
    assert(holder:GetComponent("RegistryTest.Gear") == nil)
    assert(RegistryTest.Gear == nil, "records are values to scripts, not classes")
  )")) << lua.lastError();
  EXPECT_FALSE(lua.Run(R"(holder:AddComponent("RegistryTest.Gear"))"));
}

// Script members are read and called by scripts and by C++ through the entry, and never
// reach files, clones or dumps.
TEST_F(RegistryTest, ScriptMembersLiveInTheOneDescriptionAndStayOutOfFiles) {
  auto& object = SceneObject::Create("Crane");
  auto& winch = object.AddComponent<PoweredWinch>();
  // The start value for the calls below: Reel with 3 takes it from 4 to 7.
  winch.setWound(4);
  auto& cargo = SceneObject::Create("Cargo");

  const TypeInfo& type = TypeOf<PoweredWinch>();
  ASSERT_TRUE(type.FindProperty("wound")) << "inherited from the base";
  // A script property is deliberately not a field, because the fields are what files and clones go
  // through.
  EXPECT_EQ(type.FindField("wound"), nullptr);
  const MethodInfo* reel = type.FindTypedMethod("Reel");
  ASSERT_TRUE(reel);
  // Counts the script's arguments only; the winch that the lambda takes first is not among them.
  ASSERT_EQ(reel->params.size(), 2u);
  EXPECT_FALSE(reel->params[0].optional);
  EXPECT_TRUE(reel->params[1].optional);
  Value result;
  // Errors come back as text, with an empty string for success, and the return value lands in
  // result.
  EXPECT_EQ(reel->call(static_cast<Component*>(&winch), std::vector<Value>{std::int64_t{3}}, result), "");
  ASSERT_TRUE(result.Get<std::int64_t>());
  EXPECT_EQ(*result.Get<std::int64_t>(), 7) << "a missing optional argument reads as none";
  // The argument is converted before the method body runs, so the refused call cannot have wound
  // anything.
  EXPECT_EQ(reel->call(static_cast<Component*>(&winch), std::vector<Value>{std::string("x")}, result),
            "argument 1: expected an integer, got string");
  EXPECT_EQ(winch.wound(), 7) << "a call whose arguments do not convert does nothing";
  EXPECT_TRUE(type.FindMethod("Slack")) << "a method without parameters is callable by name";

  const Json dump = WriteTemplate(object);
  Json fields;
  for (const Json& component : dump["components"])
    if (component["type"] == PoweredWinch::kTypeName) fields = component["fields"];
  // Holds the inherited drum and the class's own power, but neither wound nor length.
  EXPECT_EQ(fields, Json::parse(R"({"drum": 0.5, "power": 3})")) << dump.dump();
  // The engine's own Transform follows the same rule: these four names are for scripts and must
  // not turn up in its saved fields.
  for (const Json& component : dump["components"]) {
    if (component["type"] != "Transform") continue;
    for (const char* scriptOnly : {"position", "rotation", "parent", "childCount"})
      EXPECT_FALSE(component["fields"].contains(scriptOnly)) << scriptOnly << " in " << component.dump();
  }
  EXPECT_EQ(Instantiate(object).GetComponent<PoweredWinch>()->wound(), 0) << "clones copy saved fields only";

  Lua::State lua;
  lua.SetGlobal("winch", &winch);
  lua.SetGlobal("cargo", &cargo);
  // Continues from wound = 7, so length is 7 * 0.5 = 3.5. After wound = 2 the calls give 3, then
  // 1, then 2 through the base's class table. Carry works because the count is not 0 at that
  // point, and Slack sets it to 0 at the end.
  ASSERT_TRUE(lua.Run(R"(
    assert(winch.wound == 7 and math.type(winch.wound) == "integer")
    assert(winch.length == 3.5)
    winch.wound = 2
    assert(winch:Reel(1) == 3 and winch:Reel(2, true) == 1)
    assert(winch:Label("on ") == "on Crane")
    winch:Hook(cargo)
    assert(winch:Carry(cargo) == cargo.transform)
    assert(RegistryTest.Winch.Reel(winch, 1) == 2, "through the class table of the base")
    winch:Hook(nil)
    winch:Slack()
  )")) << lua.lastError();
  EXPECT_EQ(winch.load, "nothing");
  EXPECT_EQ(winch.wound(), 0);

  struct Case {
    const char* code;
    const char* error;
  };
  // Slack left the count at 0, which is what makes Carry(cargo) fail here. Errors name the
  // object's own class when called on the object, and Winch when called through its class table.
  // Numbers are not turned into strings, so Label(7) is refused.
  const Case cases[] = {
      {"winch.length = 1", "RegistryTest.PoweredWinch.length is read-only"},
      {"winch.wound = 'many'", "expected an integer, got string"},
      {"winch:Reel('x')", "RegistryTest.PoweredWinch.Reel: number expected, got string"},
      {"winch:Reel(1.5)", "number has no integer representation"},
      {"winch:Reel()", "number expected, got no value"},
      {"winch:Reel(1, 'back')", "boolean expected, got string"},
      {"winch:Label(7)", "string expected, got number"},
      {"winch:Hook(7)", "object expected, got number"},
      {"winch:Carry(nil)", "SceneObject expected, got nil"},
      {"winch:Carry(cargo)", "RegistryTest.PoweredWinch.Carry: nothing is wound"},
      {"RegistryTest.Winch.Reel(cargo, 1)", "bad self to 'RegistryTest.Winch.Reel'"},
  };
  // Checks that the expected text is part of the error, since Lua may put a position in front of
  // it.
  for (const Case& c : cases) {
    EXPECT_FALSE(lua.Run(c.code)) << c.code;
    EXPECT_NE(lua.lastError().find(c.error), std::string::npos) << c.code << ": " << lua.lastError();
  }
  EXPECT_EQ(winch.wound(), 0) << "failed calls change nothing";
}

// Functions of the class, arguments of one of two kinds and plain objects given and taken are
// described once too, and scripts reach them through the description.
TEST_F(RegistryTest, ClassFunctionsChoicesAndPlainObjectsAreDescribedLikeMethods) {
  auto& winch = SceneObject::Create("Crane").AddComponent<PoweredWinch>();
  // Looks up the base entry while the object is a PoweredWinch, so the base's methods must also
  // work on a derived object.
  const TypeInfo& type = TypeOf<Winch>();
  const MethodInfo* turnsFor = type.FindFunction("TurnsFor");
  ASSERT_TRUE(turnsFor);
  EXPECT_EQ(type.FindTypedMethod("TurnsFor"), nullptr) << "not a method of an object";
  Value result;
  // No object is needed for a class function, hence the null. 2.0 metres at the default 0.5 per
  // turn make 4.
  ASSERT_EQ(turnsFor->call(nullptr, std::vector<Value>{2.0}, result), "");
  ASSERT_TRUE(result.Get<std::int64_t>());
  EXPECT_EQ(*result.Get<std::int64_t>(), 4);
  const MethodInfo* tie = type.FindTypedMethod("Tie");
  ASSERT_TRUE(tie);
  // A variant parameter is described as one Choice, and its error text lists both accepted kinds.
  EXPECT_EQ(tie->params[0].type->kind, ValueKind::Choice);
  EXPECT_EQ(tie->call(static_cast<Component*>(&winch), std::vector<Value>{true}, result),
            "argument 1: expected string or int, got boolean");

  Lua::State lua;
  lua.SetGlobal("winch", &winch);
  struct Case {
    const char* code;
    const char* knot;
    int wound;
  };
  // The cases run in order on one winch, and each row gives the state after its code. TakeCrank
  // copies 3 and Wind adds it to reach 6; the new crank adds 4 to make 10, and Wind(nil) adds
  // nothing.
  const Case cases[] = {
      {"assert(RegistryTest.Winch.TurnsFor(3) == 6 and RegistryTest.Winch.TurnsFor(3, 1.5) == 2)", "", 0},
      {"assert(RegistryTest.PoweredWinch.TurnsFor(1) == 2, 'from the class table of a derived class')", "", 0},
      {"winch:Tie('bowline')", "bowline", 0},
      {"winch:Tie(7)", "knot 7", 0},
      {"winch:Tie('7')", "7", 0},
      {"winch.wound = 3; local c = winch:TakeCrank(); assert(c.turns == 3); winch:Wind(c)", "7", 6},
      {"local c = RegistryTest.Crank.New(); c.turns = 4; winch:Wind(c); winch:Wind(nil)", "7", 10},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(lua.Run(c.code)) << c.code << ": " << lua.lastError();
    EXPECT_EQ(winch.knot, c.knot) << c.code;
    EXPECT_EQ(winch.wound(), c.wound) << c.code;
  }
  struct Refused {
    const char* code;
    const char* error;
  };
  // 1.5 fits neither choice: it is not a string and has no exact integer value. Wind takes a
  // Crank, so handing it a winch is refused by type.
  const Refused refused[] = {
      {"winch:Tie(true)", "RegistryTest.PoweredWinch.Tie: argument 1: expected string or int, got boolean"},
      {"winch:Tie(1.5)", "expected string or int, got number"},
      {"RegistryTest.Winch.TurnsFor('far')", "RegistryTest.Winch.TurnsFor: number expected, got string"},
      {"RegistryTest.Winch.TurnsFor()", "number expected, got no value"},
      {"winch:Wind(winch)", "RegistryTest.Crank expected"},
  };
  for (const Refused& r : refused) {
    EXPECT_FALSE(lua.Run(r.code)) << r.code;
    EXPECT_NE(lua.lastError().find(r.error), std::string::npos) << r.code << ": " << lua.lastError();
  }
  EXPECT_EQ(winch.knot, "7");
  EXPECT_EQ(winch.wound(), 10) << "refused calls change nothing";
}

TEST_F(RegistryTest, TwoTypesCannotShareAName) {
  // A second C++ type asks for the name that BindOnce has already given to Crank in the fixture
  // constructor.
  struct Impostor {};
  EXPECT_THROW((void)Lua::Bind<Impostor>("RegistryTest.Crank"), std::logic_error);
  // The refused attempt must leave the entry with its first owner.
  EXPECT_EQ(TypeRegistry::Instance().Find("RegistryTest.Crank")->cppType, std::type_index(typeid(Crank)));
}

}  // namespace
