/*
 * Checks animation clips as data: what they do to a scene when sampled, which faults their check
 * reports, and how they load from files. A clip is a list of curves, each naming a component type,
 * a property and a child path, and sampling writes the curves' values at a given time into the
 * objects found there. The sampling tests need no clock. The loading test goes the whole way, from
 * JSON files through the asset system to an instantiated object whose Animation and Animator then
 * play in stepped frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "stage/anim/AnimTypes.h"
#include "stage/anim/Animation.h"
#include "stage/anim/Animator.h"
#include "stage/assets/AssetSystem.h"
#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/scene/Template.h"
#include "stage/time/App.h"
#include "stage/ui/CanvasGroup.h"
#include "stage/ui/Image.h"
#include "stage/ui/UiTypes.h"
#include "tests/stage/anim/Clips.h"
#include "tests/support/TempDir.h"

using namespace Stage;
using namespace Stage::Testing;

namespace {

// The UI types are registered besides the animation types, because the clips here name
// RectTransform, CanvasGroup and Image by their type names.
class ClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUiTypes();
    RegisterAnimTypes();
  }
  App app;
};

// One clip over every kind of property, on the object and on a child by path.
AnimationClip PanelClip() {
  AnimationClip clip;
  // The last argument of Curve is the path from the sampled object to the target; without it the
  // curve acts on that object itself. Order matters for Image: "color" writes alpha too, so
  // "color.a" has to come after it to keep its own value.
  clip.curves = {
      Curve("RectTransform", "anchoredPosition", {Key(0, {0, -100, 0}), Key(1, {0, 0, 0})}, "Panel"),
      Curve("Transform", "localScale", {Key(0, {0, 0, 1}, Ease::OutQuad), Key(1, {1, 1, 1})}),
      Curve("Transform", "localEulerAngles", {Key(0, {0, 0, 90}), Key(0.5f, {0, 0, 0})}),
      Curve("CanvasGroup", "alpha", {Key(0, {0}), Key(0.5f, {1})}),
      Curve("Image", "color", {Key(0, {1, 0, 0, 1}), Key(1, {0, 0, 1, 1})}, "Panel"),
      Curve("Image", "color.a", {Key(0, {0.2f}, Ease::Linear, true), Key(0.75f, {0.8f})}, "Panel"),
      Curve("SceneObject", "active", {Key(0, {0}), Key(0.5f, {1})}, "Panel/Badge"),
  };
  return clip;
}

// A time to sample at and the values expected then; scale, angle and alpha belong to the root, the
// position and colours to Panel.
struct Pose {
  float time;
  float panelY;  // anchored position y of Panel
  float scale;   // eased out-quad
  float angle;
  float alpha;
  float red, blue, imageAlpha;
  bool badge;
};

// The tree matches the paths in PanelClip: the root carries the CanvasGroup, Panel the rect and
// the image, and Badge sits below Panel.
TEST_F(ClipTest, SamplingPosesTheObjectAndItsChildrenAtEachTime) {
  auto& root = SceneObject::Create("View");
  auto& group = root.AddComponent<CanvasGroup>();
  auto& panel = SceneObject::Create("Panel", root.transform());
  auto& rect = panel.AddComponent<RectTransform>();
  auto& image = panel.AddComponent<Image>();
  auto& badge = SceneObject::Create("Badge", panel.transform());
  const auto clip = AnimationClip::Make("open", PanelClip());
  // `data` refers into the asset that `clip` holds, so `clip` has to stay in scope while it is
  // used.
  const AnimationClip& data = *DataRef<AnimationClip>(clip);
  ASSERT_EQ(data.Check(), "");
  EXPECT_FLOAT_EQ(data.Length(), 1.0f) << "the last key ends the clip";

  // At 0.25 the out-quad scale is 1 - 0.75 * 0.75 = 0.4375, the angle is halfway from 90 to 0
  // because its last key is at 0.5, and red is 1 - 0.25 = 0.75. Curves that end before the clip
  // does hold their last value.
  const Pose poses[] = {
      {0, -100, 0, 90, 0, 1, 0, 0.2f, false},
      {0.25f, -75, 0.4375f, 45, 0.5f, 0.75f, 0.25f, 0.2f, false},  // constant key holds 0.2
      {0.5f, -50, 0.75f, 0, 1, 0.5f, 0.5f, 0.2f, true},
      {0.75f, -25, 0.9375f, 0, 1, 0.25f, 0.75f, 0.8f, true},
      {1, 0, 1, 0, 1, 0, 1, 0.8f, true},
      {3, 0, 1, 0, 1, 0, 1, 0.8f, true},  // past the end: the last frame
  };
  // The same objects are posed again for each row, so a value left over from the row before shows
  // up as a failure.
  for (const Pose& p : poses) {
    SCOPED_TRACE(p.time);
    data.SampleAnimation(root, p.time);
    EXPECT_NEAR(rect.anchoredPosition().y, p.panelY, 1e-4);
    EXPECT_NEAR(root.transform().localScale().x, p.scale, 1e-4);
    EXPECT_NEAR(root.transform().localScale().z, 1, 1e-4);
    EXPECT_NEAR(root.transform().localEulerAngles().z, p.angle, 1e-3);
    EXPECT_NEAR(group.alpha, p.alpha, 1e-4);
    EXPECT_NEAR(image.color.r, p.red, 1e-4);
    EXPECT_NEAR(image.color.b, p.blue, 1e-4);
    EXPECT_NEAR(image.color.a, p.imageAlpha, 1e-4) << "the channel curve comes after the colour curve";
    EXPECT_EQ(badge.activeSelf(), p.badge);
  }
}

TEST_F(ClipTest, ACurveWhoseTargetIsMissingAnimatesNothingElse) {
  auto& root = SceneObject::Create("View");  // no Panel, no CanvasGroup
  const auto clip = AnimationClip::Make("open", PanelClip());
  // Curves for Panel, its Badge and the CanvasGroup find no target and are passed over, while the
  // scale curve on the root still works: out-quad at 0.5 gives 0.75.
  DataRef<AnimationClip>(clip)->SampleAnimation(root, 0.5f);
  EXPECT_NEAR(root.transform().localScale().x, 0.75f, 1e-4);
}

// Each clip has a single curve with a single fault, so the message found can only be about that
// fault. The number of values depends on the property: "localPosition" takes three, its channel
// "localPosition.y" one.
TEST_F(ClipTest, CheckNamesWhatCannotBePlayed) {
  struct Case {
    ClipCurve curve;
    const char* says;
  };
  const Case cases[] = {
      {Curve("Transform", "localPosition", {Key(0, {1, 2})}), "key 0 has 2 values, the property takes 3"},
      {Curve("Transform", "localPosition.y", {Key(0, {1, 2, 3})}), "key 0 has 3 values, the property takes 1"},
      {Curve("Nothing", "alpha", {Key(0, {1})}), "no component type \"Nothing\""},
      {Curve("CanvasGroup", "beta", {Key(0, {1})}), "CanvasGroup has no field \"beta\""},
      {Curve("Image", "sprite", {Key(0, {1})}), "\"sprite\" is not a number, vector or colour"},
      {Curve("CanvasGroup", "alpha", {Key(1, {1}), Key(0.5f, {0})}), "key 1 comes before the key ahead of it"},
      {Curve("CanvasGroup", "alpha", {}), "has no keys"},
      {Curve("SceneObject", "layer", {Key(0, {1})}), "a scene object animates only \"active\""},
  };
  for (const Case& c : cases) {
    AnimationClip clip;
    clip.curves = {c.curve};
    // Only part of the message is compared, so the text around it is free to change.
    EXPECT_NE(clip.Check().find(c.says), std::string::npos) << clip.Check();
  }
}

// An output stream does not create folders, so they are made first. The stream is a temporary that
// closes at the end of its statement, so the text is written out before a test loads the file.
void Write(const std::filesystem::path& file, std::string_view text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

TEST_F(ClipTest, ClipsControllersAndTheirComponentsLoadFromFiles) {
  const ::Testing::TempDir dir;
  // The files refer to each other by path: the template names the clip and the controller, and the
  // controller names the same clip as the motion of its Enter state.
  Write(dir / "Assets/anim/pop.data.json", R"({"type": "AnimationClip", "data": {"wrapMode": "Once",
      "curves": [{"type": "Transform", "property": "localScale",
                  "keys": [{"time": 0, "value": [0, 0, 0], "ease": "OutQuad"}, {"time": 0.5, "value": [2, 2, 2]}]}],
      "events": [{"time": 0.5, "functionName": "Mark"}]}})");
  Write(dir / "Assets/anim/ui.data.json", R"({"type": "AnimatorController", "data": {"defaultState": "Enter",
      "states": [{"name": "Enter", "motion": "Assets/anim/pop.data.json", "next": "Normal"}, {"name": "Normal"}]}})");
  Write(dir / "Assets/views/pop.template.json", R"({"name": "Pop", "components": [
      {"type": "Animation", "fields": {"clip": "Assets/anim/pop.data.json", "playAutomatically": true}},
      {"type": "Testing.EventSink"}],
      "children": [{"name": "Inner", "components": [
        {"type": "Animator", "fields": {"runtimeAnimatorController": "Assets/anim/ui.data.json"}}]}]})");
  (void)TypeOf<EventSink>();
  auto& assets = app.Module<AssetSystem>();
  // The asset paths used here are looked up below this folder, so it is set before the first load.
  assets.SetDevelopmentFolder(dir.path());
  std::string error;
  auto controller = assets.LoadFileAsset("Assets/anim/ui.data.json", AssetType::Of<DataAsset>(), error);
  ASSERT_TRUE(controller) << error;
  const DataRef<AnimatorController> ui(std::static_pointer_cast<DataAsset>(controller));
  ASSERT_TRUE(ui);
  EXPECT_EQ(ui->Check(), "");
  ASSERT_TRUE(ui->FindState("Enter")->motion);
  // The clip takes its name from its file, without ".data.json"; the Animation below knows its
  // state by the same name.
  EXPECT_EQ(ui->FindState("Enter")->motion.name(), "pop");

  auto view = assets.LoadFileAsset("Assets/views/pop.template.json", AssetType::Of<Template>(), error);
  ASSERT_TRUE(view) << error;
  auto& pop = Instantiate(*std::static_pointer_cast<Template>(view));
  auto* animation = pop.GetComponent<Animation>();
  ASSERT_NE(animation, nullptr);
  EXPECT_TRUE(animation->IsPlaying("pop")) << "plays its clip by itself";
  auto* animator = pop.transform().Find("Inner")->sceneObject().GetComponent<Animator>();
  ASSERT_NE(animator, nullptr);
  // Half of the 0.5 s clip: out-quad gives 0.75, and 0.75 of the scale 2 is 1.5.
  app.Step(0.25);
  EXPECT_NEAR(pop.transform().localScale().x, 1.5f, 1e-4);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Enter"));
  // The clip reaches its end at exactly 0.5 s. The event placed there must still fire, and only
  // once, before the Once clip stops.
  app.Step(0.25);
  EXPECT_NEAR(pop.transform().localScale().x, 2, 1e-4);
  auto* sink = pop.GetComponent<EventSink>();
  ASSERT_NE(sink, nullptr);
  EXPECT_EQ(sink->marks.size(), 1u);
  EXPECT_FALSE(animation->isPlaying());
  // The animator on Inner plays the same 0.5 s clip; this extra step takes it clearly past the end
  // and into Normal, a state without a motion.
  app.Step(0.1);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Normal"));
}

// The file named as the clip holds a controller, a data type of its own but the wrong one for this
// field. The mismatch fails the load of the whole template, and the error names the type the field
// expects.
TEST_F(ClipTest, ADataFileThatIsNotAClipIsRefusedWhereAClipBelongs) {
  const ::Testing::TempDir dir;
  Write(dir / "Assets/anim/ui.data.json", R"({"type": "AnimatorController", "data": {"states": []}})");
  Write(dir / "Assets/views/bad.template.json", R"({"name": "Bad", "components": [
      {"type": "Animation", "fields": {"clip": "Assets/anim/ui.data.json"}}]})");
  auto& assets = app.Module<AssetSystem>();
  assets.SetDevelopmentFolder(dir.path());
  std::string error;
  EXPECT_FALSE(assets.LoadFileAsset("Assets/views/bad.template.json", AssetType::Of<Template>(), error));
  EXPECT_NE(error.find("AnimationClip"), std::string::npos) << error;
}

}  // namespace
