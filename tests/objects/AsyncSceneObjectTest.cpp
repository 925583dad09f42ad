/*
 * Tests a handle to a scene object whose instance may arrive after operations were already called
 * on it. A hand-driven loader keeps the arrival handler, so a test can queue work, release the
 * handle or prepare the instance before delivering it. One test uses a real pool instead, to check
 * that an instance goes back exactly once.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "objects/AsyncSceneObject.h"
#include "objects/ObjPool.h"
#include "stage/core/LayerMask.h"
#include "stage/ui/Image.h"
#include "tests/objects/ObjectsFixture.h"

using Framework::Obj::AsyncSceneObject;
using Framework::Pool::ObjCallback;
using Framework::Pool::ObjCallbackPtr;
using Framework::Pool::ObjPool;

namespace ObjectsTest {
namespace {

// A loader the test answers by hand: it keeps the arrival handler until `Arrive`.
struct HandLoader {
  AsyncSceneObject::Loaded onLoaded;
  std::vector<ObjCallbackPtr> unloaded;
  int loads = 0;

  // The function returns its ticket at once and stores the handler for later. Both functions
  // handed out capture `this`, so the loader has to outlive their use; the tests declare it before
  // the handle.
  AsyncSceneObject::LoadFunc Load() {
    return [this](const std::string& path, AsyncSceneObject::Loaded handler) {
      ++loads;
      onLoaded = std::move(handler);
      return ObjCallback::Gen(path);
    };
  }
  AsyncSceneObject::UnloadFunc Unload() {
    return [this](const ObjCallbackPtr& ticket) { unloaded.push_back(ticket); };
  }
  // The handler stays stored after the call and after a release, which lets a test deliver an
  // instance nobody waits for any more.
  void Arrive(Stage::SceneObject& obj) const { onLoaded(obj); }
};

class AsyncSceneObjectTest : public ObjectsFixture {};

TEST_F(AsyncSceneObjectTest, OperationsIssuedBeforeArrivalRunInOrderBeforeTheLoadCallback) {
  HandLoader loader;
  AsyncSceneObject async("x", loader.Load(), loader.Unload());
  Stage::SceneObject& parent = Stage::SceneObject::Create("Parent");
  parent.transform().setPosition({100, 0, 0});

  Stage::Vector3 seenLocal{};
  // Starts as true, so that only the callback can make it false.
  bool seenActive = true;
  Stage::Transform* seenParent = nullptr;
  // Copies the state at the moment of the callback, which proves that the queued operations ran
  // before it and not just by the end of the test.
  async.Load([&](Stage::SceneObject& obj) {
    seenLocal = obj.transform().localPosition();
    seenActive = obj.activeSelf();
    seenParent = obj.transform().parent();
  });
  // The order shows in the numbers: x = 5 is set without a parent, then the parent at x = 100 is
  // attached with the world position kept, giving 5 - 100 = -95. Parenting first would have left a
  // local x of 5.
  async.SetPos({5, 0, 0}, true);
  async.SetParent(&parent.transform(), false);
  async.SetActive(false);
  EXPECT_FALSE(async.IsLoaded());
  EXPECT_EQ(async.QueuedCount(), 3u);

  Stage::SceneObject& obj = Stage::SceneObject::Create("Instance");
  loader.Arrive(obj);
  EXPECT_EQ(seenParent, &parent.transform());
  // Positioned first, then re-parented keeping the world position.
  EXPECT_EQ(seenLocal, (Stage::Vector3{-95, 0, 0}));
  EXPECT_FALSE(seenActive);
  EXPECT_TRUE(async.IsLoaded());
  EXPECT_EQ(async.gameObj(), &obj);
  EXPECT_EQ(async.QueuedCount(), 0u);

  // The parent is still at x = 100, so the flag `true` means a local position.
  async.SetPos({1, 2, 3}, true);
  EXPECT_EQ(obj.transform().localPosition(), (Stage::Vector3{1, 2, 3})) << "applied at once once loaded";
}

TEST_F(AsyncSceneObjectTest, BeforeArrivalQueriesAreNeutralAndLoadedOnlyOperationsAreLost) {
  HandLoader loader;
  // An empty path is replaced by the placeholder `EMPTY_RES`.
  AsyncSceneObject async({}, loader.Load(), loader.Unload());
  EXPECT_EQ(async.ModelRes(), AsyncSceneObject::EMPTY_RES);
  async.Load(nullptr);
  const Stage::Vector3 p{3, 4, 5};
  // With no instance, positions and directions read as zero, rotation as identity, and the
  // conversions return their input unchanged.
  EXPECT_EQ(async.GetPos(false), Stage::Vector3{});
  EXPECT_EQ(async.GetPos(true), Stage::Vector3{});
  EXPECT_EQ(async.GetRot(false), Stage::Quaternion::identity());
  EXPECT_EQ(async.GetForward(), Stage::Vector3{});
  EXPECT_EQ(async.GetRight(), Stage::Vector3{});
  EXPECT_EQ(async.TransformPoint(p), p);
  EXPECT_EQ(async.InverseTransformPoint(p), p);
  EXPECT_EQ(async.TransformDirection(p), p);
  EXPECT_EQ(async.InverseTransformDirection(p), p);
  EXPECT_FALSE(async.IsVisible());
  EXPECT_EQ(async.GetComponentByName("RectTransform"), nullptr);
  EXPECT_EQ(async.GetComponent<Stage::Transform>(), nullptr);
  EXPECT_EQ(async.GetOrAddComponent<Stage::Image>(), nullptr);
  EXPECT_TRUE(async.GetComponentsInChildren<Stage::Transform>(true).empty());

  // Unlike `SetPos`, these two are not queued before arrival, so the instance below keeps its own
  // name and position.
  async.SetName("Renamed");
  async.Translate({7, 0, 0});
  Stage::SceneObject& obj = Stage::SceneObject::Create("Instance");
  loader.Arrive(obj);
  EXPECT_EQ(obj.name(), "Instance");
  EXPECT_EQ(obj.transform().localPosition(), Stage::Vector3{});
  EXPECT_TRUE(async.IsVisible());
  obj.transform().setPosition({1, 0, 0});
  // The conversion now goes through the instance: its origin lies at x = 1.
  EXPECT_EQ(async.TransformPoint({}), (Stage::Vector3{1, 0, 0}));
  EXPECT_TRUE(async.GetOrAddComponent<Stage::Image>());
}

TEST_F(AsyncSceneObjectTest, ReleaseBeforeArrivalHandsTheTicketBackAndDropsTheQueue) {
  HandLoader loader;
  AsyncSceneObject async("x", loader.Load(), loader.Unload());
  int loaded = 0;
  async.Load([&](Stage::SceneObject&) { ++loaded; });
  // Taken before the release, to compare with the ticket the loader gets back.
  const ObjCallbackPtr ticket = async.objCallback();
  async.SetPos({9, 9, 9}, true);
  async.Release();
  // A second release must do nothing, so just one ticket is recorded.
  async.Release();
  ASSERT_EQ(loader.unloaded.size(), 1u) << "released once";
  EXPECT_EQ(loader.unloaded[0], ticket);
  EXPECT_EQ(async.QueuedCount(), 0u);

  Stage::SceneObject& obj = Stage::SceneObject::Create("Late");
  // The loader still holds the handler, so this is a late arrival: neither the load callback nor
  // the queued `SetPos` may touch the object.
  loader.Arrive(obj);
  EXPECT_EQ(loaded, 0) << "the load callback went with the release";
  EXPECT_EQ(obj.transform().localPosition(), Stage::Vector3{});
}

TEST_F(AsyncSceneObjectTest, PooledInstanceReleasedInsideItsLoadCallbackGoesBackOnce) {
  ObjPool& pool = MakePool();
  // Loading and unloading once leaves a single idle instance under the unused root, ready for the
  // handle to pick up.
  auto warm = pool.LoadSync(kBadge, [](Stage::SceneObject&) {});
  Frame();
  pool.UnLoad(warm);
  ASSERT_EQ(unusedRoot->transform().childCount(), 1);

  auto load = [&pool](const std::string& path, AsyncSceneObject::Loaded onLoaded) {
    return pool.LoadSync(path, std::move(onLoaded));
  };
  auto unload = [&pool](const ObjCallbackPtr& ticket) { pool.UnLoad(ticket); };
  AsyncSceneObject async(kBadge, load, unload);
  // No frame runs between this load and the checks, so the release has to work from inside
  // `LoadSync`, when the load function has not yet returned its ticket to the handle.
  async.Load([&](Stage::SceneObject&) { async.Release(); });
  EXPECT_FALSE(async.IsLoaded());
  EXPECT_EQ(unusedRoot->transform().childCount(), 1) << "back in the pool";
  EXPECT_EQ(usedRoot->transform().childCount(), 0);
  async.Release();
  // Had the instance been put back twice, these two loads could both receive it.
  auto a = pool.LoadSync(kBadge, [](Stage::SceneObject&) {});
  auto b = pool.LoadSync(kBadge, [](Stage::SceneObject&) {});
  EXPECT_NE(a->Obj(), b->Obj()) << "the instance was idle twice";
}

TEST_F(AsyncSceneObjectTest, LayersByNameAndNumber) {
  HandLoader loader;
  AsyncSceneObject async("x", loader.Load(), loader.Unload());
  async.Load(nullptr);
  // These three calls wait in the queue and are applied to the whole tree on arrival. The tree has
  // no colliders, so layer 3 appears nowhere.
  async.SerLayer("UI");
  async.SetRenderLayerByInt(9);
  async.SetColliderLayerByInt(3);
  Stage::SceneObject& root = Stage::SceneObject::Create("Root");
  Stage::SceneObject& shown = Stage::SceneObject::Create("Shown", root.transform());
  Stage::SceneObject& hidden = Stage::SceneObject::Create("Hidden", root.transform());
  // The images make these two the drawn objects; the root has none and keeps the layer set by
  // name.
  shown.AddComponent<Stage::Image>();
  hidden.AddComponent<Stage::Image>();
  hidden.SetActive(false);
  loader.Arrive(root);
  EXPECT_EQ(root.layer(), 5);
  EXPECT_EQ(shown.layer(), 9) << "by number: active drawn objects";
  EXPECT_EQ(hidden.layer(), 0);

  // The instance is loaded now, so this takes effect at once and overwrites the 9 set by number.
  async.SetRenderLayer("UI");
  EXPECT_EQ(hidden.layer(), 5) << "by name: inactive drawn objects too";
  EXPECT_EQ(shown.layer(), 5);

  // The capture has to exist before the call that logs, and it keeps the expected message out of
  // the test output.
  const Testing::LogCapture quiet(Testing::LogCapture::Echo::Quiet);
  async.SerLayer("No Such Layer");
  EXPECT_EQ(root.layer(), 5);
  EXPECT_TRUE(quiet.Has("AsyncSceneObject: no layer is named \"No Such Layer\""));

  // Switches the children off and leaves the root itself active.
  async.SetChildActive(false);
  EXPECT_FALSE(shown.activeSelf());
  EXPECT_TRUE(root.activeSelf());
}

TEST_F(AsyncSceneObjectTest, SetParentIdenticalResetsTheLocalPose) {
  HandLoader loader;
  AsyncSceneObject async("x", loader.Load(), loader.Unload());
  async.Load(nullptr);
  Stage::SceneObject& parent = Stage::SceneObject::Create("Parent");
  parent.transform().setPosition({10, 20, 0});
  async.SetParentIdentical(&parent.transform());
  Stage::SceneObject& obj = Stage::SceneObject::Create("Instance");
  // Position, scale and rotation all differ from their defaults, so each reset can be seen. The
  // parenting was queued earlier, so it runs on arrival and wipes this pose.
  obj.transform().setLocalPosition({3, 3, 3});
  obj.transform().setLocalScale({2, 2, 2});
  obj.transform().setLocalEulerAngles({0, 0, 45});
  loader.Arrive(obj);
  EXPECT_EQ(obj.transform().parent(), &parent.transform());
  EXPECT_EQ(obj.transform().localPosition(), Stage::Vector3{});
  EXPECT_EQ(obj.transform().localScale(), Stage::Vector3::one());
  EXPECT_EQ(obj.transform().localRotation(), Stage::Quaternion::identity());
}

}  // namespace
}  // namespace ObjectsTest
