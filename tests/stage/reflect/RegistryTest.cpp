// One type described once serves every user of the registry: a template file loads it, a
// clone copies it, a dump writes it, scripts read and write it, and a data file holds it.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "stage/assets/DataAsset.h"
#include "stage/core/Behaviour.h"
#include "stage/core/Instantiate.h"
#include "stage/core/SceneObject.h"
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
  static void Reflect(StructBuilder<Gear>& s) {
    s.Field("teeth", &Gear::teeth).Field("ratio", &Gear::ratio).Field("label", &Gear::label);
  }
};
const Registration<Gear> kGearRegistration;

class Gearbox : public Behaviour {
 public:
  static constexpr const char* kTypeName = "RegistryTest.Gearbox";
  static void Reflect(TypeBuilder<Gearbox>& t) { t.Base<Behaviour>().Field("gear", &Gearbox::gear); }
  [[nodiscard]] int Turn(int turns) const { return turns * gear.teeth; }
  Gear gear;
};
const Registration<Gearbox> kGearboxRegistration;

// A plain class scripts hold, described by its binding alone.
struct Crank {
  int turns = 0;
};

void BindOnce() {
  static const bool bound = [] {
    Lua::Bind<Gearbox>().Method("Turn", &Gearbox::Turn);
    Lua::Bind<Crank>("RegistryTest.Crank").Constructor<>().Property("turns", &Crank::turns);
    return true;
  }();
  (void)bound;
}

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
  const Gear& loaded = root->GetComponent<Gearbox>()->gear;
  EXPECT_EQ(loaded.teeth, 30);
  EXPECT_EQ(loaded.label, "crown");
  EXPECT_FLOAT_EQ(loaded.ratio, 1.5f) << "members a file leaves out keep their defaults";

  SceneObject& clone = Instantiate(*root);
  auto& box = *clone.GetComponent<Gearbox>();
  EXPECT_EQ(box.gear.teeth, 30);
  EXPECT_EQ(box.gear.label, "crown");

  const Json dump = WriteTemplate(clone);
  Json gear;
  for (const Json& component : dump["components"])
    if (component["type"] == Gearbox::kTypeName) gear = component["fields"]["gear"];
  EXPECT_EQ(gear, Json::parse(R"({"teeth": 30, "ratio": 1.5, "label": "crown"})")) << dump.dump();

  Lua::State lua;
  lua.SetGlobal("box", &box);
  ASSERT_TRUE(lua.Run(R"(
    assert(box.gear.teeth == 30 and box.gear.label == "crown", "read")
    assert(box:Turn(2) == 60, "a bound method on the same entry")
    box.gear = {teeth = 8}
  )")) << lua.lastError();
  EXPECT_EQ(box.gear.teeth, 8);
  EXPECT_EQ(box.gear.label, "crown") << "a script's write keeps the members it leaves out";
  EXPECT_FALSE(lua.Run("box.gear = {teeht = 9}"));
  EXPECT_NE(lua.lastError().find("teeht"), std::string::npos) << lua.lastError();
  EXPECT_EQ(box.gear.teeth, 8) << "a failed write changes nothing";

  std::string error;
  auto data = DataAsset::Read(Json::parse(R"({"type": "RegistryTest.Gear", "data": {"teeth": 40}})"), "big", {}, error);
  ASSERT_TRUE(data) << error;
  EXPECT_EQ(data->typeName(), "RegistryTest.Gear");
  const Gear* record = data->As<Gear>();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->teeth, 40);
  EXPECT_EQ(record->label, "spur");
  EXPECT_EQ(data->As<Gearbox>(), nullptr);
  EXPECT_EQ(WriteJsonValue(data->ToValue(), Codec<Gear>::Type()),
            Json::parse(R"({"teeth": 40, "ratio": 1.5, "label": "spur"})"));
}

TEST_F(RegistryTest, EachUserFindsOnlyTheKindsItCanUse) {
  const auto& registry = TypeRegistry::Instance();
  ASSERT_TRUE(registry.Find("RegistryTest.Gear"));
  EXPECT_EQ(registry.Find("RegistryTest.Gear")->kind, TypeKind::Record);
  EXPECT_EQ(registry.FindComponent("RegistryTest.Gear"), nullptr);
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
  EXPECT_FALSE(DataAsset::Read(Json::parse(R"({"type": "RegistryTest.Gearbox"})"), "x", {}, error));
  EXPECT_NE(error.find("is not registered"), std::string::npos) << error;

  auto& object = SceneObject::Create("Holder");
  object.AddComponent<Gearbox>();
  EXPECT_EQ(object.GetComponent("RegistryTest.Gear"), nullptr);
  Lua::State lua;
  lua.SetGlobal("holder", &object);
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

TEST_F(RegistryTest, TwoTypesCannotShareAName) {
  struct Impostor {};
  EXPECT_THROW((void)Lua::Bind<Impostor>("RegistryTest.Crank"), std::logic_error);
  EXPECT_EQ(TypeRegistry::Instance().Find("RegistryTest.Crank")->cppType, std::type_index(typeid(Crank)));
}

}  // namespace
