/*
 * Checks the small building blocks of the framework: singletons, cached component lookups, object,
 * list and text pools, and a dictionary that is stored as two lists. The tests run against an App
 * made afresh for each test, while the singleton counters are static and have to be reset. The
 * pool tests tell reuse from a new object by comparing addresses, and the dictionary tests go from
 * plain lists up to a round through a template, a clone and back to text.
 */
#include <gtest/gtest.h>

#include "framework/Const.h"
#include "framework/optimizer/ListPool.h"
#include "framework/optimizer/ObjectPool.h"
#include "framework/optimizer/StringBuilderCache.h"
#include "framework/optimizer/SuperBehaviour.h"
#include "framework/pattern/Singleton.h"
#include "framework/pool/SimplePool.h"
#include "framework/serialize/SerializableDictionary.h"
#include "stage/core/Destroy.h"
#include "stage/log/Log.h"
#include "stage/scene/Template.h"
#include "stage/time/App.h"
#include "tests/support/LogCapture.h"

using namespace Framework;
using namespace Framework::OptimizerExt;
using namespace Framework::Pattern::Singleton;
using Stage::SceneObject;

namespace {

using Testing::LogCapture;

// Counts its two hooks in statics, so that the numbers can still be read once the object itself is
// destroyed.
class Manager : public SingletonBehavior<Manager> {
 public:
  static constexpr const char* kTypeName = "Test.Manager";
  static inline int inits = 0, releases = 0;

 protected:
  void OnInit() override { ++inits; }
  void OnRelease() override { ++releases; }
};

class Service : public SingletonBehaviorAutoGen<Service> {
 public:
  static constexpr const char* kTypeName = "Test.Service";
  static inline int inits = 0;

 protected:
  void OnInit() override { ++inits; }
  void OnRelease() override {}
};

struct Counter : Singleton<Counter> {
  int value = 0;
};

class Inventory : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "Test.Inventory";
  static void Reflect(Stage::TypeBuilder<Inventory>& t) { t.Field("items", &Inventory::items); }
  Serizalize::SerializableDictionary<std::string, int> items;
};

struct BasesTest : ::testing::Test {
  Stage::App app;
  // The counters outlive each test, so they start again from zero here. TypeOf is called for its
  // effect alone, as the template test names this type only by its string.
  void SetUp() override {
    Manager::inits = Manager::releases = 0;
    Service::inits = 0;
    Stage::TypeOf<Inventory>();
  }
};

TEST_F(BasesTest, FirstBehaviourSingletonRegistersLaterOnesAreIgnored) {
  auto& first = SceneObject::Create("A").AddComponent<Manager>();
  auto& second = SceneObject::Create("B").AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), &first);
  EXPECT_EQ(Manager::inits, 1);
  Stage::DestroyImmediate(second.sceneObject());
  EXPECT_EQ(Manager::releases, 0) << "a duplicate going away does not release the registered one";
  EXPECT_EQ(Manager::Instance(), &first);
  Stage::DestroyImmediate(first.sceneObject());
  EXPECT_EQ(Manager::releases, 1);
  EXPECT_EQ(Manager::Instance(), nullptr);
}

TEST_F(BasesTest, AutoGenSingletonIsRemadeAfterItsObjectIsDestroyed) {
  Service& first = Service::Instance();
  EXPECT_EQ(&Service::Instance(), &first);
  EXPECT_EQ(Service::inits, 1);
  EXPECT_EQ(first.sceneObject().scene(), &app.scenes().keepAliveScene());
  first.Release();
  // The check follows a frame after Release; from here on the reference first must not be used, as
  // its object is gone.
  app.Step(0.1);
  EXPECT_FALSE(Service::HasInstance());
  Service& second = Service::Instance();
  EXPECT_EQ(Service::inits, 2);
  EXPECT_TRUE(second.IsAlive());
}

TEST_F(BasesTest, PlainSingletonIsOneObject) {
  Counter::Instance().value = 5;
  EXPECT_EQ(Counter::Instance().value, 5);
}

struct Piece : SuperBehaviour {
  static constexpr const char* kTypeName = "Test.Piece";
};

TEST_F(BasesTest, SuperBehaviourLooksUpAgainWhenTheCacheDied) {
  auto& object = SceneObject::Create("Tile");
  auto& piece = object.AddComponent<Piece>();
  Stage::Transform* plain = piece.SelfTransform();
  EXPECT_EQ(plain, &object.transform());
  EXPECT_EQ(piece.SelfRect(), nullptr);
  EXPECT_EQ(piece.SelfObj(), &object);
  object.AddComponent<Stage::RectTransform>();  // the plain transform is replaced and dies
  EXPECT_EQ(piece.SelfTransform(), &object.transform());
  // plain points to a dead component by now and is only compared, never read through.
  EXPECT_NE(piece.SelfTransform(), plain);
  EXPECT_EQ(piece.SelfRect(), object.rectTransform());
}

TEST_F(BasesTest, ConstTags) {
  const auto tags = Const::GetAllTags();
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0], "Block");
  EXPECT_EQ(static_cast<int>(Const::UILayer::SUPERTOP), 4);
}

TEST_F(BasesTest, ObjectPoolCountsAndRefusesADoubleRelease) {
  LogCapture log;
  ObjectPool<std::string> pool;
  auto a = pool.Get();
  auto b = pool.Get();
  auto c = pool.Get();
  pool.Release(b);
  EXPECT_EQ(pool.countAll(), 3);
  EXPECT_EQ(pool.countActive(), 2);
  // A second release of b only logs the error. Were it stacked twice, two later Get calls would
  // hand the same object to two owners.
  pool.Release(b);
  EXPECT_EQ(pool.countInactive(), 1);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], "Internal error. Trying to destroy object that is already released to pool.");
  EXPECT_EQ(pool.Get(), b) << "last released first";
}

TEST_F(BasesTest, ListPoolHandsBackTheSameListEmpty) {
  auto list = ListPool<int>::Get();
  list->assign({1, 2, 3});
  // The address is kept because ownership goes to the pool with the move; it is what proves below
  // that the same list came back.
  auto* raw = list.get();
  ListPool<int>::Release(std::move(list));
  auto again = ListPool<int>::Get();
  EXPECT_EQ(again.get(), raw);
  EXPECT_TRUE(again->empty());
  ListPool<int>::Release(std::move(again));
}

TEST_F(BasesTest, SimplePoolClonesTheTemplateAndRunsCallbacksInOrder) {
  auto& templateObject = SceneObject::Create("Coin");
  std::vector<std::string> order;
  Pool::SimplePool<SceneObject> pool(
      templateObject, [&](SceneObject&) { order.push_back("get"); }, [&](SceneObject&) { order.push_back("release"); });
  // The pool's own callback runs first, then the one given for this call.
  SceneObject* first = pool.Get([&](SceneObject&) { order.push_back("call"); });
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, &templateObject);
  EXPECT_EQ(first->name(), "Coin");
  EXPECT_EQ(order, (std::vector<std::string>{"get", "call"}));
  pool.Release(first);
  EXPECT_EQ(pool.Get(), first);
  // Taken while the object is alive: unlike the raw pointer, the handle can be passed on after the
  // destruction.
  Stage::Ref<SceneObject> handle(first);
  Stage::DestroyImmediate(*first);
  pool.Release(handle);
  pool.Release(nullptr);
  EXPECT_EQ(pool.idleCount(), 0u) << "none and destroyed objects are not taken back";
}

TEST_F(BasesTest, StringBuilderCacheKeepsOnlySmallBuilders) {
  std::string small = StringBuilderCache::Acquire(64);
  small += "abc";
  // With room for 64 characters the text lies on the heap, beyond what std::string keeps inside
  // itself, so moving the string carries the buffer along and its address identifies the builder.
  const auto* buffer = small.data();
  EXPECT_EQ(StringBuilderCache::GetStringAndRelease(std::move(small)), "abc");
  std::string again = StringBuilderCache::Acquire(32);
  EXPECT_TRUE(again.empty());
  EXPECT_EQ(again.data(), buffer) << "the cached builder is reused";
  again.reserve(1000);
  StringBuilderCache::Release(std::move(again));
  EXPECT_FALSE(StringBuilderCache::HasCached()) << "a builder over 512 is dropped";
}

TEST_F(BasesTest, DictionaryRebuildsFromTheShorterOfItsLists) {
  Serizalize::SerializableDictionary<std::string, int> d;
  // Pairs are made only as far as both lists reach, so c has no value and is left out.
  d._keys = {"a", "b", "c"};
  d._values = {1, 2};
  d.OnAfterDeserialize();
  EXPECT_EQ(d.Count(), 2u);
  EXPECT_EQ(d.ToString(), "count:2\na:1\nb:2\n");
  // A repeated key keeps its first value: x stays 1 and the 2 is ignored.
  d._keys = {"x", "x"};
  d._values = {1, 2};
  d.OnAfterDeserialize();
  EXPECT_EQ(d.Count(), 1u);
  EXPECT_EQ(*d.TryGetValue("x"), 1);
}

TEST_F(BasesTest, DictionaryTravelsWithTemplatesAndClones) {
  auto bag = Stage::Template::Read(R"({"name": "Bag", "components": [{"type": "Test.Inventory",
      "fields": {"items": {"_keys": ["gem", "coin"], "_values": [3, 50]}}}]})",
                                   "Bag.json");
  ASSERT_TRUE(bag) << bag.error();
  auto& copy = Stage::Instantiate(**bag);
  const auto& items = copy.GetComponent<Inventory>()->items;
  // The pairs stay in the order of the file, gem before coin, rather than being sorted by key.
  EXPECT_EQ(items.ToString(), "count:2\ngem:3\ncoin:50\n");
  const auto dumped = Stage::WriteTemplate(copy).dump();
  EXPECT_NE(dumped.find(R"("_keys":["gem","coin"])"), std::string::npos) << dumped;
}

}  // namespace
