/*
 * Pins down how three loaders hand out instances: the pool, which keeps unloaded ones for later
 * loads; the generator, which makes a fresh copy for a ticket and destroys it on unload; and the
 * default loader, which works with task numbers in place of tickets. A typical test asks for a
 * load, steps a frame so that the asset service can deliver, and then compares the arrival list
 * with the tickets and with the child counts of the two roots. Arrivals are listed in order of
 * delivery, which can differ from the order of the requests.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "objects/DefaultLoader.h"
#include "objects/ObjGen.h"
#include "objects/ObjPool.h"
#include "stage/core/Destroy.h"
#include "tests/objects/ObjectsFixture.h"

using Framework::Pool::ObjCallbackPtr;
using Framework::Pool::ObjGen;
using Framework::Pool::ObjPool;

namespace ObjectsTest {
namespace {

class PoolTest : public ObjectsFixture {
 protected:
  // Arrivals in order, each with its ticket's instance once it is known.
  std::vector<Stage::Ref<Stage::SceneObject>> arrived;
  // The references turn empty when their object is destroyed, so a test can check destruction
  // through the same list.
  ObjPool::Loaded Record() {
    return [this](Stage::SceneObject& obj) { arrived.emplace_back(&obj); };
  }
  [[nodiscard]] int UsedCount() const { return usedRoot->transform().childCount(); }
  [[nodiscard]] int IdleCount() const { return unusedRoot->transform().childCount(); }
};

TEST_F(PoolTest, FirstLoadArrivesWithTheNextFrameWhileLaterLoadsArriveWithinTheCall) {
  ObjPool& pool = MakePool();
  const ObjCallbackPtr first = pool.LoadSync(kBadge, Record());
  EXPECT_TRUE(arrived.empty()) << "the first load waits for the service's frame update";
  const ObjCallbackPtr second = pool.LoadSync(kBadge, Record());
  ASSERT_EQ(arrived.size(), 1u) << "the template is loaded: the copy comes at once";
  // Delivery is the reverse of the requests here: arrived[0] belongs to the second ticket and
  // arrived[1], a frame later, to the first.
  EXPECT_EQ(second->Obj(), arrived[0].get());
  EXPECT_EQ(first->Obj(), nullptr);

  Frame();
  ASSERT_EQ(arrived.size(), 2u);
  EXPECT_EQ(first->Obj(), arrived[1].get());
  EXPECT_NE(arrived[0], arrived[1]);
  EXPECT_EQ(UsedCount(), 2);
  // Task numbers follow the order of the requests, not that of the arrivals.
  EXPECT_GT(second->TaskId(), first->TaskId());
  EXPECT_EQ(first->Path(), kBadge);
  EXPECT_EQ(arrived[0]->name(), "Badge");
}

TEST_F(PoolTest, UnloadedInstancesAreHandedOutAgainLastInFirstOut) {
  ObjPool& pool = MakePool();
  auto a = pool.LoadSync(kBadge, Record());
  Frame();
  auto b = pool.LoadSync(kBadge, Record());
  ASSERT_EQ(arrived.size(), 2u);
  Stage::SceneObject* first = a->Obj();
  Stage::SceneObject* second = b->Obj();
  // Switched off by the test itself, so the check after the unload shows that the pool leaves the
  // flag alone.
  second->SetActive(false);

  // Idle order is now first, second; the next load must therefore take second, and the one after
  // it first.
  pool.UnLoad(a);
  pool.UnLoad(b);
  EXPECT_EQ(IdleCount(), 2);
  EXPECT_EQ(UsedCount(), 0);
  EXPECT_FALSE(second->activeSelf()) << "an idle instance keeps its active state";

  arrived.clear();
  auto c = pool.LoadSync(kBadge, Record());
  ASSERT_EQ(arrived.size(), 1u) << "an idle instance arrives within the call";
  EXPECT_EQ(arrived[0].get(), second);
  EXPECT_EQ(&second->transform().parent()->sceneObject(), usedRoot);
  auto d = pool.LoadSync(kBadge, Record());
  ASSERT_EQ(arrived.size(), 2u);
  EXPECT_EQ(arrived[1].get(), first);
  EXPECT_EQ(IdleCount(), 0);
}

TEST_F(PoolTest, TicketUnloadedBeforeTheTemplateArrivesGetsNothing) {
  ObjPool& pool = MakePool();
  auto ticket = pool.LoadSync(kBadge, Record());
  // The ticket has no instance yet, so this unload can only cancel the delivery; the template's
  // own request goes on and serves the later load.
  pool.UnLoad(ticket);
  Frame();
  EXPECT_TRUE(arrived.empty());
  EXPECT_EQ(UsedCount(), 0);
  EXPECT_EQ(IdleCount(), 0) << "no instance is made for a cancelled load";

  auto next = pool.LoadSync(kBadge, Record());
  EXPECT_EQ(arrived.size(), 1u) << "the template came meanwhile: a later load is served at once";
}

TEST_F(PoolTest, SecondUnloadOfOneTicketLeavesItsInstanceIdleOnce) {
  ObjPool& pool = MakePool();
  auto ticket = pool.LoadSync(kBadge, Record());
  Frame();
  pool.UnLoad(ticket);
  pool.UnLoad(ticket);
  EXPECT_EQ(IdleCount(), 1);
  // IdleCount cannot show a double entry, since a child counts once under its parent. Two more
  // loads can: the first takes the idle instance and the second must get a new copy, which makes
  // three arrivals with the original one.
  auto x = pool.LoadSync(kBadge, Record());
  auto y = pool.LoadSync(kBadge, Record());
  ASSERT_EQ(arrived.size(), 3u);
  EXPECT_NE(x->Obj(), y->Obj()) << "one instance was handed out twice";
}

TEST_F(PoolTest, AsyncLoadsWaitingForTheTemplateArriveInOrder) {
  ObjPool& pool = MakePool();
  std::vector<int> order;
  auto one = pool.LoadAsync(kPlain, [&](Stage::SceneObject&) { order.push_back(1); });
  auto two = pool.LoadAsync(kPlain, [&](Stage::SceneObject&) { order.push_back(2); });
  auto three = pool.LoadAsync(kPlain, [&](Stage::SceneObject&) { order.push_back(3); });
  pool.UnLoad(two);
  // The wait ends at the first arrival, so the next check also demands that load 3 is served in
  // the same frame as load 1.
  ASSERT_TRUE(RunUntil([&] { return !order.empty(); }));
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  EXPECT_NE(one->Obj(), three->Obj());
  EXPECT_EQ(two->Obj(), nullptr);
}

TEST_F(PoolTest, TemplateThatFailsToLoadDeliversNothingAndIsAskedForAgain) {
  // Keeps the expected error out of the test output and holds it for the check below.
  const Testing::LogCapture quiet(Testing::LogCapture::Echo::Quiet);
  ObjPool& pool = MakePool();
  pool.LoadSync(kMissing, Record());
  EXPECT_TRUE(pool.LoadSync(kMissing, Record())) << "the failed request is done: no copy, no crash";
  Frame();
  Frame();
  EXPECT_TRUE(arrived.empty());
  EXPECT_TRUE(quiet.Has("ObjPool: Assets/Res/ui/Missing.template.json is no template"));
  // The pool's entry for the path outlives the failure; only its request is cleared, and that is
  // what lets a later load ask again.
  ASSERT_TRUE(pool.Find(kMissing));
  EXPECT_FALSE(pool.Find(kMissing)->Request()) << "the failed request is dropped";
  pool.LoadSync(kMissing, Record());
  EXPECT_TRUE(pool.Find(kMissing)->Request()) << "a later load asks again";
}

TEST_F(PoolTest, IdleInstanceDestroyedMeanwhileIsSkipped) {
  ObjPool& pool = MakePool();
  auto a = pool.LoadSync(kBadge, Record());
  Frame();
  Stage::SceneObject* gone = a->Obj();
  pool.UnLoad(a);
  // Destroys the object behind the pool's back, which leaves a dead reference among the idle ones.
  // The next load has to pass over it and make a new copy within the call.
  Stage::DestroyImmediate(*gone);
  auto b = pool.LoadSync(kBadge, Record());
  ASSERT_EQ(arrived.size(), 2u);
  ASSERT_TRUE(b->Obj());
  EXPECT_EQ(&b->Obj()->transform().parent()->sceneObject(), usedRoot);
}

TEST_F(PoolTest, GeneratorMakesAFreshCopyAndGivesItsTemplateBackOnUnload) {
  // The generator is one shared instance and works without pool roots, so MakePool is not called
  // and the root counts must not be used here.
  ObjGen& gen = ObjGen::Instance();
  auto ticket = gen.LoadSync(kBadge, Record());
  EXPECT_TRUE(arrived.empty());
  Frame();
  ASSERT_EQ(arrived.size(), 1u);
  EXPECT_EQ(ticket->Obj(), arrived[0].get());
  // The test takes a reference of its own to be able to read the count: one for the instance plus
  // this one is 2, and 1 after the unload.
  auto request = hoard::Assets::LoadAsset(kBadge, Stage::AssetType::Any());
  EXPECT_EQ(request->refCount, 2) << "the instance's reference and this one";

  gen.UnLoad(ticket);
  gen.UnLoad(ticket);
  EXPECT_EQ(request->refCount, 1) << "given back once";
  // The instance is checked only after another frame, as its destruction need not be complete when
  // UnLoad returns.
  Frame();
  EXPECT_FALSE(arrived[0]) << "destroyed";
  hoard::Assets::UnloadAsset(request);
}

TEST_F(PoolTest, GeneratorTicketUnloadedBeforeArrivalMakesNothingAndGivesTheReferenceBack) {
  ObjGen& gen = ObjGen::Instance();
  auto ticket = gen.LoadSync(kBadge, Record());
  gen.UnLoad(ticket);
  Frame();
  EXPECT_TRUE(arrived.empty()) << "no orphan instance";
  EXPECT_EQ(ticket->Obj(), nullptr);
  auto request = hoard::Assets::LoadAsset(kBadge, Stage::AssetType::Any());
  // Had the cancelled ticket kept its reference, the count would be 2.
  EXPECT_EQ(request->refCount, 1) << "only this load holds the template";
  hoard::Assets::UnloadAsset(request);
}

TEST_F(PoolTest, DefaultLoaderNumbersTasksAndCancelsUnloadedOnes) {
  auto& loader = Framework::ObjLoader::DefaultLoader::Instance();
  const auto kept = loader.Load(kPlain, Record());
  const auto dropped = loader.Load(kPlain, Record());
  EXPECT_EQ(dropped, kept + 1);
  // No instance has arrived for this task, hence the null; the task number alone identifies the
  // load.
  loader.UnLoad(dropped, kPlain, nullptr);
  Frame();
  ASSERT_EQ(arrived.size(), 1u);
  // A task still counts as loading after its instance has arrived, until it is unloaded.
  EXPECT_TRUE(loader.IsLoading(kept));
  loader.UnLoad(kept, kPlain, arrived[0].get());
  EXPECT_FALSE(loader.IsLoading(kept));
  Frame();
  EXPECT_FALSE(arrived[0]);
  EXPECT_THROW((void)loader.LoadAsync(kPlain, Record()), std::logic_error);
}

}  // namespace
}  // namespace ObjectsTest
