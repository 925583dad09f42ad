// Every bridge member that takes a component, called from Lua with the right component, with
// one of the wrong kind and with none: what it does, and the log lines each check style writes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "effects/CoinsFlyAnimCtrl.h"
#include "effects/EffectTypes.h"
#include "effects/GetItemEffect.h"
#include "effects/ParticleEffect.h"
#include "effects/StarCtrl.h"
#include "effects/StarFlyCtrl.h"
#include "script/LuaInjector.h"
#include "script/LuaInjectorPoolInfo.h"
#include "script/ScriptBindings.h"
#include "script/bridge/BridgeBindings.h"
#include "stage/anim/AnimTypes.h"
#include "stage/anim/Animation.h"
#include "stage/anim/AnimationClip.h"
#include "stage/anim/TweenAnimation.h"
#include "stage/assets/Material.h"
#include "stage/effects/ParticleSystem.h"
#include "stage/lua/State.h"
#include "stage/paths/Paths.h"
#include "stage/render/Camera.h"
#include "stage/render/RenderTexture.h"
#include "stage/ui/Button.h"
#include "stage/ui/CanvasGroup.h"
#include "stage/ui/InputField.h"
#include "stage/ui/LayoutRebuilder.h"
#include "stage/ui/RawImage.h"
#include "stage/ui/Scrollbar.h"
#include "stage/ui/ShinyEffect.h"
#include "stage/ui/Slider.h"
#include "stage/ui/Text.h"
#include "stage/ui/Toggle.h"
#include "stage/url/Url.h"
#include "stage/video/VideoPlayer.h"
#include "stage/video/VideoTypes.h"
#include "tests/script/bridge/SolidVideo.h"
#include "tests/support/DebuggerToLog.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/ui/looplist/LoopListFixture.h"
#include "ui/anim/LegacyAnimation.h"
#include "ui/looplist/LoopListTypes.h"
#include "ui/uiext/ButtonPro.h"
#include "ui/uiext/HoleMaskImg.h"
#include "ui/uiext/MaskSlider.h"
#include "ui/uiext/ScrollBarEx.h"
#include "ui/uiext/ToggleBtnGroup.h"
#include "ui/uiext/UIExtTypes.h"
#include "ui/views/UIManager.h"

namespace BridgeTest {
namespace {

using namespace Stage;
using LoopListTest::kFrame;
using LoopListTest::LoopListFixture;

// Each guarded member logs this text for a component it refuses, with the object's name appended
// for one of the wrong kind and nothing appended for none.
constexpr const char* kNull = "传入的组件为空！";

// A component of no kind any member wants.
class Marker final : public Component {
 public:
  static constexpr const char* kTypeName = "BridgeTest.Marker";
};

// Raises: none does nothing, another kind is an error raised into the script.
enum class Style { Guarded, Silent, LookUp, Raises };

struct Env;
// The right component of a row, made afresh for each call.
using Make = std::function<Component*(Env&)>;
// Whether the call did its work on the right component.
using Applied = std::function<bool(Env&, Component&)>;

// One bridge member and how to test it. right builds the component, call runs on it in Lua, and
// applied reads the effect back, either from the component or from the Lua global done. applied
// must be false on a component the call did not reach, so right has to start from a state that
// differs from the result.
struct Row {
  const char* member;
  Style style;
  // Called twice for a row: once for the component the call gets, once for the one kept untouched
  // while the wrong kind is passed.
  Make right;
  const char* call;  // Lua; the component is `c`
  // May be null when there is no effect to read back; then just the log lines are checked.
  Applied applied;
};

// What rows need from the running test. It holds references, so it must not outlive the fixture;
// some rows' handlers capture it and depend on it staying in place while the table runs.
struct Env {
  LoopListFixture& ui;
  Lua::State& lua;
  SceneObject& Object(const std::string& name) { return SceneObject::Create(name, ui.canvas.transform()); }
  // A global that cannot be read as a bool counts as false, so a script that did not set it reads
  // as no effect.
  bool Global(const char* name) { return lua.GetGlobal<bool>(name).value_or(false); }
};

// Reuses a component of this type when the object already has one, so builders can ask for a
// RectTransform or an Image without adding a second.
template <class T>
T& On(SceneObject& object) {
  return object.GetOrAddComponent<T>();
}

std::shared_ptr<DataAsset> Slide() {
  // One curve with keys at 0 and 1 second, so local x is 0 at the start and 10 at the end.
  AnimationClip clip;
  clip.curves = {ClipCurve{.type = "Transform",
                           .property = "localPosition.x",
                           .keys = {{.time = 0, .value = {0}}, {.time = 1, .value = {10}}}}};
  return AnimationClip::Make("slide", std::move(clip));
}

// A legacy animation over one clip "slide" that moves x from 0 to 10 in a second.
Component* Animated(Env& env, bool playing) {
  SceneObject& object = env.Object("Animated");
  // Kept inactive while the clip, autoplay and default name are set, so activation finds them
  // complete.
  object.SetActive(false);
  auto& animation = On<Animation>(object);
  animation.clip = Slide();
  animation.playAutomatically = false;
  auto& legacy = On<Framework::Anim::LegacyAnimation>(object);
  legacy.defaultAnim = "slide";
  object.SetActive(true);
  if (playing) animation.Play("slide");
  // x is 5, neither the start nor the end of the clip, so X == 0 shows a return to the first pose
  // and X == 10 a jump to the last.
  object.transform().setLocalPosition({5, 0, 0});
  return &legacy;
}

// A tutorial mask over the whole canvas.
Framework::UI::HoleMaskImg& Mask(Env& env) {
  // The root rectangle is the canvas's own; the InitHoleMask row leaves it unset and so does not
  // use this builder.
  auto& mask = On<Framework::UI::HoleMaskImg>(env.Object("Mask"));
  mask.rootRect = Ref<RectTransform>(*env.ui.canvas.sceneObject().rectTransform());
  return mask;
}

float X(Component& c) { return c.transform().localPosition().x; }

// An authored tween, not playing yet, that would move x from 0 to 10 in a second.
Component* Glide(Env& env) {
  auto& glide = On<TweenAnimation>(env.Object("Glide"));
  glide.property = "localPosition";
  glide.from = {0, 0, 0};
  glide.to = {10, 0, 0};
  // With autoPlay off and x placed at 5, off both ends of the tween, x == 0 after the call shows
  // that playing set the start value.
  glide.autoPlay = false;
  glide.transform().setLocalPosition({5, 0, 0});
  return &glide;
}

ShinyEffect& Shiny(Env& env, bool playing) {
  SceneObject& object = env.Object("Shiny");
  On<Image>(object);
  auto& shiny = On<ShinyEffect>(object);
  if (playing) shiny.Play(true);
  return shiny;
}

// A video player on a raw image; with `open`, playing the fixture's clip.
Component* Video(Env& env, bool open) {
  SceneObject& object = env.Object("Video");
  On<RawImage>(object);
  auto& player = On<VideoPlayer>(object);
  if (open) {
    // The path is relative to the folders the fixture points Paths at, where its constructor has
    // written this clip.
    EXPECT_TRUE(player.Open("Video/clip.mkv"));
  }
  return &player;
}

// A particle effect over one system of a short burst.
Game::Effects::ParticleEffect& Particles(Env& env) {
  SceneObject& object = env.Object("Burst");
  auto& system = SceneObject::Create("System", object.transform()).AddComponent<ParticleSystem>();
  // No particles may be out beforehand: playback on awake is off and the system is cleared below,
  // so playing or a particle count seen later comes from the row's own calls.
  system.playOnAwake = false;
  system.emission.bursts = {{.time = 0, .count = 10}};
  system.Stop(ParticleStopBehavior::StopEmittingAndClear);
  auto& effect = On<Game::Effects::ParticleEffect>(object);
  // Execute runs after the child system is in place. It does not start it: the PlayParticleEffect
  // row expects the system to stand still until Lua asks.
  effect.Execute();
  return effect;
}
ParticleSystem& SystemOf(Component& c) { return *c.sceneObject().GetComponentInChildren<ParticleSystem>(true); }

// Three stars' controller: a star template (a root that shows and moves, a body that turns).
Game::Effects::StarFlyCtrl& Stars(Env& env) {
  using namespace Game::Effects;
  // The template carries StarCtrl with its own object and rectangle wired in, plus a child that
  // serves as the body.
  SceneObject& star = env.Object("Star");
  auto& starCtrl = On<StarCtrl>(star);
  starCtrl.baseObj = Ref<SceneObject>(star);
  starCtrl.baseRect = Ref<RectTransform>(On<RectTransform>(star));
  starCtrl.body = Ref<RectTransform>(On<RectTransform>(SceneObject::Create("Body", star.transform())));
  // Hidden, so an active star after EmitStar is one the call has shown.
  star.SetActive(false);
  SceneObject& host = env.Object("Stars");
  auto& stars = On<StarFlyCtrl>(host);
  stars.root = Ref<RectTransform>(On<RectTransform>(host));
  stars.star = Ref<StarCtrl>(starCtrl);
  return stars;
}

// An item fly with one point, which pulses when the item gets there.
Game::SimpleEffect::GetItemEffect& ItemFly(Env& env) {
  SceneObject& root = env.Object("Reward");
  // Inactive until the points and items are filled in, so activation sees the finished effect.
  root.SetActive(false);
  auto& fly = On<Game::SimpleEffect::GetItemEffect>(root);
  fly.effect = Ref<Transform>(SceneObject::Create("Gem", root.transform()).transform());
  auto& point = SceneObject::Create("Point", root.transform());
  point.transform().setLocalPosition({100, 50, 0});
  auto& pulse = On<TweenAnimation>(point);
  pulse.autoPlay = false;
  // points and items are filled side by side, one entry each. Index 0 is therefore the only one in
  // range, which the layer test uses when it asks for items 1 and -1.
  fly.points.emplace_back(point.transform());
  fly.items.emplace_back(pulse);
  root.SetActive(true);
  return fly;
}

// A coin burst's controller with its hidden coin template.
Game::SimpleEffect::CoinsEffect::CoinsFlyAnimCtrl& Coins(Env& env) {
  SceneObject& coin = env.Object("Coin");
  On<Image>(coin);
  coin.SetActive(false);
  auto& coins = On<Game::SimpleEffect::CoinsEffect::CoinsFlyAnimCtrl>(env.Object("Coins"));
  coins.ItemTemplate = Ref<SceneObject>(coin);
  return coins;
}
Game::SimpleEffect::CoinsEffect::CoinsFlyAnimCtrl& CoinsOf(Component& c) {
  return static_cast<Game::SimpleEffect::CoinsEffect::CoinsFlyAnimCtrl&>(c);
}
int RunningCoins(Component& c) {
  int running = 0;
  for (const auto& item : CoinsOf(c).items()) running += item->IsRunning() ? 1 : 0;
  return running;
}

// Builds the table, grouped by check style. Apart from the one row without an applied test, each
// row's test is false for a freshly built component and true after the call, so many builders set
// a starting value that the member must change. A new row has to keep to this or the table test
// fails.
std::vector<Row> Rows() {
  using namespace Framework;
  return {
      // Guarded calls.
      {"PlayAnim", Style::Guarded, [](Env& e) { return Animated(e, false); },
       "LuaUtility.PlayAnim(c, 'slide', nil, nil, 0)",
       [](Env&, Component& c) { return c.sceneObject().GetComponent<Animation>()->IsPlaying("slide"); }},
      {"SetAnimDefault", Style::Guarded, [](Env& e) { return Animated(e, false); }, "LuaUtility.SetAnimDefault(c)",
       [](Env&, Component& c) { return X(c) == 0; }},
      {"StopAnimation", Style::Guarded, [](Env& e) { return Animated(e, true); }, "LuaUtility.StopAnimation(c)",
       [](Env&, Component& c) { return !c.sceneObject().GetComponent<Animation>()->isPlaying(); }},
      {"ResetAnimation", Style::Guarded, [](Env& e) { return Animated(e, false); },
       "LuaUtility.ResetAnimation(c, 'slide', false)", [](Env&, Component& c) { return X(c) == 10; }},
      {"HoleMaskHoleFor", Style::Guarded, [](Env& e) { return &Mask(e); }, "LuaUtility.HoleMaskHoleFor(c, nil, c)",
       [](Env&, Component& c) {
         // Read from the mask's material. It is zero until a hole is set, so another value shows
         // that the rectangle arrived.
         return static_cast<Graphic&>(c).material->GetVector(UI::HoleMaskImg::kRect1) != Vector4{};
       }},
      {"HoleMaskEventFor", Style::Guarded,
       [](Env& e) {
         auto& mask = Mask(e);
         auto& hole = On<RectTransform>(e.Object("Hole"));
         // The hole starts at 1 by 1, so a size of 100 by 100 has to come from the target passed
         // in, which is the mask itself.
         hole.setSizeDelta({1, 1});
         mask.hole = Ref<RectTransform>(hole);
         return &mask;
       },
       "LuaUtility.HoleMaskEventFor(c, nil, c)",
       [](Env&, Component& c) {
         return static_cast<UI::HoleMaskImg&>(c).hole->sizeDelta() == Vector2{100, 100};
       }},
      {"InitHoleMask", Style::Guarded, [](Env& e) { return &On<UI::HoleMaskImg>(e.Object("Mask")); },
       "LuaUtility.InitHoleMask(c, nil)", nullptr},
      {"SetMaskSlider", Style::Guarded, [](Env& e) { return &On<UIExt::MaskSlider>(e.Object("MaskSlider")); },
       "LuaUtility.SetMaskSlider(c, 0.25)",
       [](Env&, Component& c) { return static_cast<UIExt::MaskSlider&>(c).Value() == 0.25f; }},
      {"GlideAnimationPlay", Style::Guarded, Glide, "LuaUtility.GlideAnimationPlay(c)",
       [](Env&, Component& c) { return static_cast<TweenAnimation&>(c).isPlaying() && X(c) == 0; }},
      {"SetShiny", Style::Guarded, [](Env& e) { return &Shiny(e, false); }, "LuaUtility.SetShiny(c, true, 0.5)",
       [](Env&, Component& c) {
         // SetShiny stores loop and delay but does not start playback, so isPlaying must stay
         // false.
         auto& shiny = static_cast<ShinyEffect&>(c);
         return shiny.loop && shiny.loopDelay == 0.5f && !shiny.isPlaying();
       }},
      {"PlayShinyWithSetting", Style::Guarded,
       [](Env& e) {
         auto& shiny = Shiny(e, false);
         // A location of 0.5 tells the two ways to play apart: with false as its last argument the
         // call leaves the sweep where it is.
         shiny.location = 0.5f;
         return &shiny;
       },
       "LuaUtility.PlayShinyWithSetting(c, true, 2, false)",
       [](Env&, Component& c) {
         auto& shiny = static_cast<ShinyEffect&>(c);
         return shiny.loop && shiny.loopDelay == 2 && shiny.isPlaying() && shiny.location == 0.5f;
       }},
      {"PlayShinySimply", Style::Guarded,
       [](Env& e) {
         auto& shiny = Shiny(e, false);
         shiny.location = 0.5f;
         return &shiny;
       },
       "LuaUtility.PlayShinySimply(c, true)",
       [](Env&, Component& c) {
         auto& shiny = static_cast<ShinyEffect&>(c);
         // With true the sweep restarts, so the 0.5 set by the builder is back at 0.
         return shiny.isPlaying() && shiny.location == 0;
       }},
      {"StopShiny", Style::Guarded,
       [](Env& e) {
         // Playing and half way through: stopping with false must end playback and leave the
         // location at 0.5.
         auto& shiny = Shiny(e, true);
         shiny.location = 0.5f;
         return &shiny;
       },
       "LuaUtility.StopShiny(c, false)",
       [](Env&, Component& c) {
         auto& shiny = static_cast<ShinyEffect&>(c);
         return !shiny.isPlaying() && shiny.location == 0.5f;
       }},
      {"OpenVideo", Style::Guarded, [](Env& e) { return Video(e, false); }, "LuaUtility.OpenVideo(c, 'Video/clip.mkv')",
       [](Env&, Component& c) {
         // Opening has to reach the screen too, so the raw image must show the very texture the
         // player gives out.
         auto& player = static_cast<VideoPlayer&>(c);
         return player.isPlaying() && player.texture() &&
                c.sceneObject().GetComponent<RawImage>()->texture == player.texture();
       }},
      {"CloseVideo", Style::Guarded, [](Env& e) { return Video(e, true); }, "LuaUtility.CloseVideo(c)",
       [](Env&, Component& c) {
         return !static_cast<VideoPlayer&>(c).isPrepared() && !c.sceneObject().GetComponent<RawImage>()->texture;
       }},
      {"SetTransformScale", Style::Guarded, [](Env& e) { return &e.Object("Scaled").transform(); },
       "LuaUtility.SetTransformScale(c, Vector3(2, 3, 4))",
       [](Env&, Component& c) {
         return c.transform().localScale() == Vector3{2, 3, 4};
       }},
      {"SetAnchorPosX", Style::Guarded, [](Env& e) { return &On<RectTransform>(e.Object("Rect")); },
       "LuaUtility.SetAnchorPosX(c, 7)",
       [](Env&, Component& c) {
         return static_cast<RectTransform&>(c).anchoredPosition() == Vector2{7, 0};
       }},
      {"GetAnchorPos", Style::Guarded,
       [](Env& e) {
         auto& rect = On<RectTransform>(e.Object("Rect"));
         // Anchored position has two parts; the three-part form GetAnchorPos returns fills z with
         // 0.
         rect.setAnchoredPosition({3, 4});
         return &rect;
       },
       "local p = LuaUtility.GetAnchorPos(c); done = p.x == 3 and p.y == 4 and p.z == 0",
       [](Env& e, Component&) { return e.Global("done"); }},
      {"GetAnchorPosition", Style::Guarded,
       [](Env& e) {
         auto& rect = On<RectTransform>(e.Object("Rect"));
         rect.setAnchoredPosition({3, 4});
         return &rect;
       },
       "local p = LuaUtility.GetAnchorPosition(c); done = p.x == 3 and p.y == 4",
       [](Env& e, Component&) { return e.Global("done"); }},
      {"GetPositionVec2", Style::Guarded,
       [](Env& e) {
         auto& rect = On<RectTransform>(e.Object("Rect"));
         rect.setLocalPosition({5, 6, 7});
         return &rect;
       },
       "local p = LuaUtility.GetPositionVec2(c); done = p.x == 5 and p.y == 6",
       [](Env& e, Component&) { return e.Global("done"); }},
      {"SetComponentEnable", Style::Guarded, [](Env& e) { return &On<Button>(e.Object("Enabled")); },
       "LuaUtility.SetComponentEnable(c, false)",
       [](Env&, Component& c) { return !static_cast<Behaviour&>(c).enabled(); }},
      {"EmitStar", Style::Guarded, [](Env& e) { return &Stars(e); },
       "LuaUtility.EmitStar(c, Vector2(0, 0), Vector2(300, 400), nil)",
       [](Env&, Component& c) {
         // Counts the stars whose objects are active; one call is expected to show three. Empty
         // slots are passed over by the star && test.
         int shown = 0;
         for (const auto& star : static_cast<Game::Effects::StarFlyCtrl&>(c).stars())
           shown += star && star->baseObj->activeSelf() ? 1 : 0;
         return shown == 3;
       }},
      {"PlayGetItemEffect", Style::Guarded, [](Env& e) { return &ItemFly(e); },
       "LuaUtility.PlayGetItemEffect(c, 0, nil)",
       [](Env&, Component& c) {
         return static_cast<Game::SimpleEffect::GetItemEffect&>(c).effect->sceneObject().activeSelf();
       }},
      {"FlyCoinsCount", Style::Guarded, [](Env& e) { return &Coins(e); },
       "LuaUtility.FlyCoinsCount(c, 20, 3, 150, function(t) done = math.abs(t - 2.85) < 1e-5 end)",
       [](Env& e, Component& c) { return e.Global("done") && CoinsOf(c).quantity() == 20; }},
      {"FlyCoinsTarget", Style::Guarded,
       [](Env& e) {
         // The target goes in as a Lua global so that the call and the check below read the same
         // component. The 4 in the call is the highest layer number accepted, as layers run from 0
         // to 4.
         e.lua.SetGlobal("counter", &On<RectTransform>(e.Object("Counter")));
         return &Coins(e);
       },
       "LuaUtility.FlyCoinsTarget(c, counter, 4)",
       [](Env& e, Component& c) {
         return CoinsOf(c).TargetRect.get() == e.lua.GetGlobal<RectTransform*>("counter").value_or(nullptr);
       }},
      {"FlyCoinsAnim", Style::Guarded,
       [](Env& e) {
         auto& coins = Coins(e);
         // FlyCoinsAnim takes no count, so four coins are prepared here and all four must be
         // running after the call.
         coins.SetCount(4, 3, 150, nullptr);
         return &coins;
       },
       "LuaUtility.FlyCoinsAnim(c, 0, 0, 1, 0.5, nil)", [](Env&, Component& c) { return RunningCoins(c) == 4; }},
      {"ResetCoins", Style::Guarded,
       [](Env& e) {
         auto& coins = Coins(e);
         coins.SetCount(4, 3, 150, nullptr);
         coins.CoinsFly(0, 0, 1, 1, nullptr);
         return &coins;
       },
       "LuaUtility.ResetCoins(c)", [](Env&, Component& c) { return RunningCoins(c) == 0; }},

      // Particle effects: the right kind or none.
      {"PlayParticleEffect", Style::Raises, [](Env& e) { return &Particles(e); }, "LuaUtility.PlayParticleEffect(c)",
       [](Env&, Component& c) { return SystemOf(c).isPlaying(); }},
      {"StopParticleEffect", Style::Raises,
       [](Env& e) {
         auto& effect = Particles(e);
         effect.Play();
         // One frame gives the burst at time 0 its chance to emit, so the check covers clearing
         // particles as well as stopping.
         e.ui.app.Step(kFrame);
         return &effect;
       },
       "LuaUtility.StopParticleEffect(c)",
       [](Env&, Component& c) { return SystemOf(c).isStopped() && SystemOf(c).particleCount() == 0; }},

      // Silent kind tests.
      {"BindButtonOnClick", Style::Silent, [](Env& e) { return &On<Button>(e.Object("Button")); },
       "LuaUtility.BindButtonOnClick(c, function() done = true end)",
       [](Env& e, Component& c) {
         // Binding alone shows nothing, so the button is clicked here and the Lua handler sets
         // done.
         static_cast<Button&>(c).onClick.Invoke();
         return e.Global("done");
       }},
      {"UnBindButtonOnClick", Style::Silent,
       [](Env& e) {
         auto& button = On<Button>(e.Object("Button"));
         // Unbinding fires the event once for the handlers it keeps, so this C++ handler sets done
         // during the call.
         button.onClick.Add([&e] { e.lua.SetGlobal("done", true); });
         return &button;
       },
       "LuaUtility.UnBindButtonOnClick(c, nil)", [](Env& e, Component&) { return e.Global("done"); }},
      {"SetButtonInteractable", Style::Silent, [](Env& e) { return &On<Button>(e.Object("Button")); },
       "LuaUtility.SetButtonInteractable(c, false)",
       [](Env&, Component& c) { return !static_cast<Button&>(c).interactable(); }},
      {"SetToggleGroup", Style::Silent,
       [](Env& e) {
         SceneObject& object = e.Object("Tabs");
         auto& tab = On<UIExt::ButtonPro>(e.Object("Tab"));
         auto& group = On<UIExt::ToggleBtnGroup>(object);
         // The button list must be filled before Init. Choosing index 0 is then seen by that
         // button no longer being interactable.
         group.arrButton = {Ref<UIExt::ButtonPro>(tab)};
         group.Init();
         return &group;
       },
       "LuaUtility.SetToggleGroup(c, 0)",
       [](Env&, Component& c) { return !static_cast<UIExt::ToggleBtnGroup&>(c).arrButton[0]->interactable(); }},
      {"SetToggleValue", Style::Silent, [](Env& e) { return &On<Toggle>(e.Object("Toggle")); },
       "LuaUtility.SetToggleValue(c, false)", [](Env&, Component& c) { return !static_cast<Toggle&>(c).isOn(); }},
      {"ToggleBindEvent", Style::Silent, [](Env& e) { return &On<Toggle>(e.Object("Toggle")); },
       "LuaUtility.ToggleBindEvent(c, function(on) done = not on end)",
       [](Env& e, Component& c) {
         // A new toggle starts on, so setting it off is a change and the handler gets false, which
         // makes done true.
         static_cast<Toggle&>(c).setIsOn(false);
         return e.Global("done");
       }},
      {"ToggleUnBindEvent", Style::Silent,
       [](Env& e) {
         auto& toggle = On<Toggle>(e.Object("Toggle"));
         // ToggleUnBindEvent calls the remaining handlers with false, the value that makes done
         // true.
         toggle.onValueChanged.Add([&e](bool on) { e.lua.SetGlobal("done", !on); });
         return &toggle;
       },
       "LuaUtility.ToggleUnBindEvent(c)", [](Env& e, Component&) { return e.Global("done"); }},
      {"InputFieldGetText", Style::Silent,
       [](Env& e) {
         auto& field = On<InputField>(e.Object("Field"));
         field.SetTextWithoutNotify("typed");
         return &field;
       },
       "done = LuaUtility.InputFieldGetText(c) == 'typed'", [](Env& e, Component&) { return e.Global("done"); }},
      {"SetImgSprite", Style::Silent, [](Env& e) { return &On<Image>(e.Object("Image")); },
       "LuaUtility.SetImgSprite(c, 'none', false, true)",
       [](Env&, Component& c) { return std::abs(c.transform().localEulerAngles().z - 38) < 1e-3f; }},
      {"SetSliderValue", Style::Silent, [](Env& e) { return &On<Slider>(e.Object("Slider")); },
       "LuaUtility.SetSliderValue(c, 0.5)", [](Env&, Component& c) { return static_cast<Slider&>(c).value() == 0.5f; }},
      {"SetScrollBarValue", Style::Silent,
       [](Env& e) {
         SceneObject& object = e.Object("Bar");
         On<Scrollbar>(object);
         // The member takes ScrollBarEx, while the value shows up as the size of the Scrollbar on
         // the same object.
         return &On<UIExt::ScrollBarEx>(object);
       },
       "LuaUtility.SetScrollBarValue(c, 0.5, false)",
       [](Env&, Component& c) { return c.sceneObject().GetComponent<Scrollbar>()->size() == 0.5f; }},
      {"RawImgSetRenderTexture", Style::Silent,
       [](Env& e) {
         // The camera is given by another component of its object.
         auto& eye = On<Camera>(e.Object("Eye"));
         // The camera is disabled so that it does not render by itself; the one render counted
         // below is the one made by the call.
         eye.setEnabled(false);
         e.lua.SetGlobal("eye", &eye.transform());
         return &On<RawImage>(e.Object("Mirror"));
       },
       "LuaUtility.RawImgSetRenderTexture(c, 16, 24, 0, true, eye)",
       [](Env& e, Component& c) {
         const auto* eye = e.lua.GetGlobal<Transform*>("eye").value_or(nullptr)->sceneObject().GetComponent<Camera>();
         const auto& texture = static_cast<RawImage&>(c).texture;
         return texture && texture == eye->targetTexture && eye->targetTexture->rendered() == 1 &&
                c.sceneObject().rectTransform()->rect().size() == Vector2{16, 16};
       }},
      {"InitScrollViewLoop", Style::Silent, [](Env& e) { return e.ui.list; },
       "rows = 0; LuaUtility.InitScrollViewLoop(c, 2, function(i, item) rows = rows + 1 end); done = rows == 2",
       [](Env& e, Component&) { return e.Global("done"); }},
      {"InitUIListLoop", Style::Silent,
       [](Env& e) {
         // Three items exist beforehand, because this member takes no count; giving the list its
         // callback must fill three rows.
         e.ui.list->Init(3);
         return e.ui.list;
       },
       "rows = 0; LuaUtility.InitUIListLoop(c, function(i, item) rows = rows + 1 end); done = rows == 3",
       [](Env& e, Component&) { return e.Global("done"); }},
      {"ReleaseScrollViewLoop", Style::Silent,
       [](Env& e) {
         e.ui.list->Init(3);
         return e.ui.list;
       },
       "LuaUtility.ReleaseScrollViewLoop(c)", [](Env& e, Component&) { return e.ui.list->itemCount() == 0; }},
      {"ScrollViewListScrollTo", Style::Silent,
       [](Env& e) {
         // The list belongs to the fixture and is shared by the rows. A tween still active from
         // earlier would pass the check, so it is released first.
         e.ui.list->ReleaseTween();
         e.ui.list->Init(10);
         return e.ui.list;
       },
       "LuaUtility.ScrollViewListScrollTo(c, 5)", [](Env& e, Component&) { return e.ui.list->tween.IsActive(); }},
      {"BindScrollRectDragEvent", Style::Silent,
       [](Env& e) {
         e.ui.area->ClearEvents();
         return e.ui.area;
       },
       "LuaUtility.BindScrollRectDragEvent(c, nil, function(x, y) done = x == 1 and y == 2 end, nil)",
       [](Env& e, Component&) {
         e.ui.area->onDrag.Invoke(1, 2);
         return e.Global("done");
       }},
      {"UnBindScrollRectDragEvent", Style::Silent,
       [](Env& e) {
         e.ui.area->onDrag.Add([](float, float) {});
         return e.ui.area;
       },
       "LuaUtility.UnBindScrollRectDragEvent(c)", [](Env& e, Component&) { return e.ui.area->onDrag.empty(); }},
      {"SetScrollRectDrag", Style::Silent,
       [](Env& e) {
         e.ui.area->isDragging = false;
         return e.ui.area;
       },
       "LuaUtility.SetScrollRectDrag(c, true)", [](Env& e, Component&) { return e.ui.area->isDragging; }},
      {"InitLuaInjectorPool", Style::Silent,
       [](Env& e) { return &On<Reusable::LuaInjectorPoolInfo>(e.Object("Pool")); },
       "LuaUtility.InitLuaInjectorPool(c, template, nil, nil)",
       [](Env&, Component& c) { return static_cast<Reusable::LuaInjectorPoolInfo&>(c).hasPool(); }},
      {"GetLuaInjectorPool", Style::Silent,
       [](Env& e) {
         auto& pool = On<Reusable::LuaInjectorPoolInfo>(e.Object("Pool"));
         // The member draws from an existing pool, so it is built here from the same template the
         // Lua call passes.
         pool.Init(e.lua.GetGlobal<scriptExt::LuaInjector*>("template").value_or(nullptr), nullptr, nullptr);
         return &pool;
       },
       "LuaUtility.GetLuaInjectorPool(c, template, function(item) done = item.sceneObject.activeSelf and "
       "item.transform.parent == template.transform.parent end)",
       [](Env& e, Component&) { return e.Global("done"); }},
      {"RecycleLuaInjectorPool", Style::Silent,
       [](Env& e) {
         auto& pool = On<Reusable::LuaInjectorPoolInfo>(e.Object("Pool"));
         pool.Init(e.lua.GetGlobal<scriptExt::LuaInjector*>("template").value_or(nullptr), nullptr, nullptr);
         // Takes an item out and hands it to Lua; putting it back must leave one idle item.
         e.lua.SetGlobal("item", pool.Get(nullptr));
         return &pool;
       },
       "LuaUtility.RecycleLuaInjectorPool(c, item)",
       [](Env&, Component& c) { return static_cast<Reusable::LuaInjectorPoolInfo&>(c).idleCount() == 1; }},
      {"ClearEventLuaInjectorPool", Style::Silent,
       [](Env& e) {
         auto& pool = On<Reusable::LuaInjectorPoolInfo>(e.Object("Pool"));
         // The pool gets a handler that records a Get; once the events are cleared, Get must no
         // longer set gets. The table test resets done but not gets, so this works because gets
         // stays unset until the pool that was not cleared is asked on the second check.
         pool.Init(
             e.lua.GetGlobal<scriptExt::LuaInjector*>("template").value_or(nullptr),
             [&e](scriptExt::LuaInjector*) { e.lua.SetGlobal("gets", true); }, nullptr);
         return &pool;
       },
       "LuaUtility.ClearEventLuaInjectorPool(c)",
       [](Env& e, Component& c) {
         (void)static_cast<Reusable::LuaInjectorPoolInfo&>(c).Get(nullptr);
         return !e.Global("gets");
       }},
      // Look-ups on the component's object.
      {"CanvasGroupRaycast", Style::LookUp,
       [](Env& e) {
         SceneObject& object = e.Object("Group");
         On<CanvasGroup>(object);
         // Returns the transform, not the CanvasGroup: the member finds the group on the object of
         // the component it is given.
         return &object.transform();
       },
       "LuaUtility.CanvasGroupRaycast(c, false)",
       [](Env&, Component& c) { return !c.sceneObject().GetComponent<CanvasGroup>()->blocksRaycasts; }},
      {"CanvasGroupSetAlpha", Style::LookUp,
       [](Env& e) {
         SceneObject& object = e.Object("Group");
         On<CanvasGroup>(object);
         return &object.transform();
       },
       "LuaUtility.CanvasGroupSetAlpha(c, 0.5)",
       [](Env&, Component& c) { return c.sceneObject().GetComponent<CanvasGroup>()->alpha == 0.5f; }},
      {"MarkLayoutForRebuild", Style::LookUp,
       [](Env& e) {
         // Flushes rebuilds marked by earlier rows, so pending is false until the call marks this
         // layout.
         e.ui.app.Module<LayoutRebuilder>().RebuildMarked();
         SceneObject& object = e.Object("Layout");
         On<RectTransform>(object);
         return &On<Image>(object);
       },
       "LuaUtility.MarkLayoutForRebuild(c)",
       [](Env& e, Component&) { return e.ui.app.Module<LayoutRebuilder>().pending(); }},
      {"PlayShiny", Style::LookUp,
       [](Env& e) {
         auto& shiny = Shiny(e, false);
         shiny.location = 0.5f;
         return &shiny.transform();
       },
       "LuaUtility.PlayShiny(c)",
       [](Env&, Component& c) {
         auto* shiny = c.sceneObject().GetComponent<ShinyEffect>();
         return shiny->isPlaying() && shiny->location == 0;
       }},
      {"SetAnchorPosY", Style::LookUp,
       [](Env& e) {
         SceneObject& object = e.Object("Rect");
         // x starts at 3 and must survive, since the call sets y alone. The Image is passed and
         // its object's rectangle is moved.
         On<RectTransform>(object).setAnchoredPosition({3, 0});
         return &On<Image>(object);
       },
       "LuaUtility.SetAnchorPosY(c, 9)",
       [](Env&, Component& c) {
         return c.sceneObject().rectTransform()->anchoredPosition() == Vector2{3, 9};
       }},
  };
}

// Adds a temporary data folder with a clip, the component types and a Lua state with the bridge to
// the loop-list fixture, whose list, scroll area and canvas the rows share.
class MembersTableTest : public LoopListFixture {
 protected:
  MembersTableTest() {
    Paths::SetCurrent(Paths::UnderRoot(dir.path()));
    WriteSolidVideo("Video/clip.mkv", {Color{0, 1, 0, 1}, Color{1, 1, 0, 1}});
    RegisterAnimTypes();
    RegisterVideoTypes();
    Framework::UIExt::RegisterUIExtTypes();
    Framework::LoopList::RegisterLoopListTypes();
    Game::Effects::RegisterEffectTypes();
    scriptExt::BindScriptClasses();
    LuaBridge::BindLuaUtility();
    // Types and bindings come before the state, and the LuaUtility shorthand and the template
    // global after it; rows count on both globals.
    lua = std::make_unique<Lua::State>();
    lua->Run("LuaUtility = LuaBridge.LuaUtility");
    lua->SetGlobal("template", list->templete->sceneObject().GetComponent<scriptExt::LuaInjector>());
  }
  ~MembersTableTest() override { Paths::SetCurrent(before); }
  Testing::TempDir dir;
  // Runs before the constructor body, so it holds the paths from before they were redirected; the
  // destructor puts these back for later tests.
  Paths before = Paths::Current();
  // Declared last and so destroyed first, before the folder is removed and before the base
  // fixture's components go.
  std::unique_ptr<Lua::State> lua;
};

// Runs each row three times: on the right component, on a wrong one and on nil, and compares both
// the effect and the errors logged with the row's style.
TEST_F(MembersTableTest, EachMemberWorksOnTheRightComponentAndChecksTheOthersInItsOwnStyle) {
  Env env{*this, *lua};
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.member);
    // Runs the row's Lua with c set and returns the errors logged during that one run, as the
    // capture is made anew here. done is reset each time, so an effect seen by an earlier run
    // cannot pass for this one.
    const auto call = [&](Component* c, bool raises = false) {
      lua->SetGlobal("c", c);
      lua->Run("done = false");
      const Testing::LogCapture log(Testing::LogCapture::Echo::Quiet);
      EXPECT_EQ(lua->Run(row.call), !raises) << lua->lastError();
      return log.Errors();
    };

    Component* right = row.right(env);
    ASSERT_NE(right, nullptr);
    // Looks just for the refusal text; other errors do not fail the row.
    for (const auto& line : call(right)) EXPECT_EQ(line.text.find(kNull), std::string::npos) << line.text;
    if (row.applied) {
      EXPECT_TRUE(row.applied(env, *right)) << "on the right component";
    }

    // The wrong kind sits beside the right one (look-ups get an object without the kind).
    Component* other = row.right(env);
    // other was built after the right component was tried, so the call has not touched it. For
    // look-ups the wrong object is a bare one; for the rest it is the object that holds other, so
    // a member that searched its argument's object would find the right kind there.
    SceneObject& wrongObject = row.style == Style::LookUp ? SceneObject::Create("Wrong") : other->sceneObject();
    // Renamed so that a refusal, which carries the object's name, can be matched to this row.
    wrongObject.setName("Wrong" + std::string(row.member));
    Component* wrong = row.style == Style::LookUp ? static_cast<Component*>(&wrongObject.transform())
                                                  : &wrongObject.AddComponent<Marker>();
    const auto wrongErrors = call(wrong, row.style == Style::Raises);
    if (row.style == Style::Raises) {
      EXPECT_NE(lua->lastError().find("expected, got " + wrongObject.name()), std::string::npos) << lua->lastError();
    }
    if (row.applied) {
      // Except for look-ups, other shares its object with the marker; an effect on it would mean
      // that the call went past its argument.
      EXPECT_FALSE(row.applied(env, *other)) << "through a component of another kind";
    }
    const auto noneErrors = call(nullptr);

    if (row.style == Style::Guarded) {
      ASSERT_EQ(wrongErrors.size(), 1u);
      EXPECT_EQ(wrongErrors[0].text, kNull + wrongObject.name());
      ASSERT_EQ(noneErrors.size(), 1u);
      EXPECT_EQ(noneErrors[0].text, kNull);
    } else {
      if (row.style != Style::Raises) {
        // The streamed text is evaluated just when the expectation fails, so indexing the first
        // error is in range.
        EXPECT_TRUE(wrongErrors.empty()) << wrongErrors[0].text;
      }
      EXPECT_TRUE(noneErrors.empty()) << noneErrors[0].text;
    }
  }
}

TEST_F(MembersTableTest, LabelsTakeTheirTextAndColourAndSayWhatTheyWereGivenInstead) {
  auto& label = SceneObject::Create("Score", canvas.transform()).AddComponent<Text>();
  auto& other = label.sceneObject().AddComponent<CanvasGroup>();
  lua->SetGlobal("label", &label);
  lua->SetGlobal("other", &other);
  const Testing::LogCapture log(Testing::LogCapture::Echo::Quiet);
  // The colour reads as 0xRRGGBBAA: FF, 80, 00 and 40 give 1, 128/255, 0 and 64/255. SetTextTxt
  // logs a wrong or nil label and carries on, while SetTextColor raises, so its two bad calls
  // stand inside pcall.
  ASSERT_TRUE(lua->Run(R"(
    LuaUtility.SetTextTxt(label, "120")
    LuaUtility.SetTextColor(label, 0xFF800040)
    LuaUtility.SetTextTxt(other, "7")
    LuaUtility.SetTextTxt(nil, "8")
    local ok, err = pcall(LuaUtility.SetTextColor, other, 0xFFFFFFFF)
    assert(not ok and err:find("Text expected"), err)
    ok, err = pcall(LuaUtility.SetTextColor, nil, 0xFFFFFFFF)
    assert(not ok)
  )")) << lua->lastError();
  EXPECT_EQ(label.text, "120");
  EXPECT_FLOAT_EQ(label.color.r, 1);
  EXPECT_NEAR(label.color.g, 128 / 255.0f, 1e-6);
  EXPECT_FLOAT_EQ(label.color.b, 0);
  EXPECT_NEAR(label.color.a, 64 / 255.0f, 1e-6);
  const auto errors = log.Errors();
  // Two errors, both from SetTextTxt: what pcall catches is not logged.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].text, "text component is null->7,Score (CanvasGroup)");
  EXPECT_EQ(errors[1].text, "text component is null->8,null");
}

// Unbinding takes the scripts' handlers away, keeps the template's and fires the event once.
TEST_F(MembersTableTest, UnbindingLeavesOnlyTheTemplatesOwnHandlersAndFiresOnce) {
  auto& button = SceneObject::Create("Play", canvas.transform()).AddComponent<Button>();
  int own = 0;
  button.onClick.Add([&own] { ++own; });
  auto& toggle = SceneObject::Create("Sound", canvas.transform()).AddComponent<Toggle>();
  std::vector<bool> ownValues;
  toggle.onValueChanged.Add([&ownValues](bool on) { ownValues.push_back(on); });
  lua->SetGlobal("button", &button);
  lua->SetGlobal("toggle", &toggle);
  // The two handlers add 1 and 10, so one press gives 11 and a total tells which ran. unbind names
  // click alone, yet the checks expect both script handlers to be gone.
  ASSERT_TRUE(lua->Run(R"(
    clicks, values = 0, {}
    local function click() clicks = clicks + 1 end
    LuaUtility.BindButtonOnClick(button, click)
    LuaUtility.BindButtonOnClick(button, function() clicks = clicks + 10 end)
    LuaUtility.ToggleBindEvent(toggle, function(on) values[#values + 1] = on end)
    unbind = function() LuaUtility.UnBindButtonOnClick(button, click) end
  )")) << lua->lastError();
  button.Press();
  EXPECT_EQ(own, 1);
  EXPECT_EQ(lua->GetGlobal<int>("clicks"), 11);
  ASSERT_TRUE(lua->Run("unbind(); LuaUtility.ToggleUnBindEvent(toggle)")) << lua->lastError();
  // Unbinding itself fired the event: own goes from 1 to 2 while clicks stays at 11, so the script
  // handlers had left before the event ran.
  EXPECT_EQ(own, 2) << "fired once on unbinding";
  EXPECT_EQ(lua->GetGlobal<int>("clicks"), 11) << "the scripts' handlers are gone";
  button.Press();
  EXPECT_EQ(own, 3);
  EXPECT_EQ(lua->GetGlobal<int>("clicks"), 11);
  // One entry, false, from the unbinding; the script's empty values list shows that its handler
  // was removed first.
  EXPECT_EQ(ownValues, std::vector<bool>{false});
  EXPECT_TRUE(lua->Run("assert(#values == 0)")) << lua->lastError();
}

// A script's button handler that raises: the error and its Lua traceback are logged, the
// frame goes on, and the next tap reaches the handlers again.
TEST_F(MembersTableTest, AnErrorInAButtonHandlerIsLoggedWithItsTracebackAndTheGameGoesOn) {
  // Inside the fixture Make is a function of the base class, not the function type of the same
  // name above. A rectangle starting at 100, 100 with a size of 200 by 100 has its middle at 200,
  // 150, where the taps go.
  auto& image = Make("Broken", canvas.transform(), {100, 100}, {200, 100});
  auto& button = image.sceneObject().AddComponent<Button>();
  lua->SetGlobal("button", &button);
  ASSERT_TRUE(lua->Run(R"(
    taps = 0
    local function explode() error("the handler broke") end
    LuaUtility.BindButtonOnClick(button, function() taps = taps + 1; explode() end)
  )")) << lua->lastError();
  const Testing::LogCapture log(Testing::LogCapture::Echo::Quiet);
  Tap(200, 150);
  const auto errors = log.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].text.find("the handler broke"), std::string::npos) << errors[0].text;
  EXPECT_NE(errors[0].stack.find("stack traceback"), std::string::npos) << errors[0].stack;
  EXPECT_NE(errors[0].stack.find("explode"), std::string::npos) << errors[0].stack;
  Tap(200, 150);
  EXPECT_EQ(lua->GetGlobal<int>("taps"), 2);
  EXPECT_TRUE(lua->Run("assert(taps == 2)")) << lua->lastError();
}

// With multi-touch off a second finger is not read until the first lifts.
TEST_F(MembersTableTest, WithMultiTouchOffASecondFingerIsNotRead) {
  ASSERT_TRUE(lua->Run("LuaUtility.SetMultiTouchEnabled(false)")) << lua->lastError();
  input.Press(100, 100, 0);
  input.Press(300, 300, 1);
  app.Step(kFrame);
  EXPECT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetPointer(1), nullptr);
  // Finger 1 is ignored for its whole stay: it moves and lifts while finger 0 is still the one
  // being read, and neither may bring it in when finger 0 lifts.
  input.Move(310, 310, 1);
  input.Release(310, 310, 1);
  input.Release(100, 100, 0);
  app.Step(kFrame);
  EXPECT_EQ(input.GetPointer(1), nullptr) << "its moves and lift are not read either";
  app.Step(kFrame);
  input.Press(300, 300, 1);
  app.Step(kFrame);
  EXPECT_NE(input.GetPointer(1), nullptr) << "alone, it is read";
  input.Release(300, 300, 1);
  // Switched back on, the same two presses as at the start now count as 2.
  ASSERT_TRUE(lua->Run("LuaUtility.SetMultiTouchEnabled(true)")) << lua->lastError();
  input.Press(100, 100, 0);
  input.Press(300, 300, 1);
  app.Step(kFrame);
  EXPECT_EQ(input.touchCount(), 2);
}

// Links go to the platform's opener: the mail link with its subject and body escaped (blanks
// as "%20"), the store page by the app's id.
TEST_F(MembersTableTest, MailAndStoreLinksReachTheOpenerEscaped) {
  std::vector<std::string> opened;
  // The opener collects the links instead of opening them. It refers to the local list, so it has
  // to be removed before the test returns.
  Url::SetOpener([&opened](std::string_view url) { opened.emplace_back(url); });
  const Testing::LogCapture log(Testing::LogCapture::Echo::Quiet);
  const bool ran = lua->Run(R"(
    LuaUtility.SendEmail("help@example.com", "", "a b")
    LuaUtility.SendEmail("help@example.com", "Level 3+", "it's stuck")
    LuaUtility.GotoComment("com.example.tiles")
    assert(LuaUtility.GetStoreId() == nil and LuaUtility.IsEditor() == false and LuaUtility.GetIosDevice() == 0)
    assert(math.type(LuaUtility.GetPlatform()) == "integer" and math.type(LuaUtility.GetSystemLanguage()) == "integer")
  )");
  // Removed before the assertion, which leaves the test on failure and would otherwise leave an
  // opener pointing at a list that is gone; that is why the result of Run is kept in ran.
  Url::SetOpener(nullptr);
  ASSERT_TRUE(ran) << lua->lastError();
  // A blank becomes %20, a plus %2B and an apostrophe %27. An empty subject keeps its key with
  // nothing after the equals sign.
  EXPECT_EQ(opened, (std::vector<std::string>{"mailto:help@example.com?subject=&body=a%20b",
                                              "mailto:help@example.com?subject=Level%203%2B&body=it%27s%20stuck",
                                              "market://details?id=com.example.tiles"}));
}

// Layers and item numbers from scripts index arrays: one outside them is logged and does
// nothing, and a point asked for gives none. Inside, the point is the layer camera's view of
// the counter in the layer's canvas: a hundred canvas units a world unit here.
TEST_F(MembersTableTest, LayersAndItemsFromScriptsAreCheckedBeforeTheyIndexAnything) {
  auto& cameraObject = SceneObject::Create("LayerCamera");
  cameraObject.transform().setPosition({0, 0, -10});
  auto& camera = cameraObject.AddComponent<Camera>();
  camera.orthographic = true;
  camera.orthographicSize = 6.4f;
  auto& layer = SceneObject::Create("Layer").AddComponent<RectTransform>();
  // At this scale one canvas unit is 0.01 world units, so the counter at world 1, 2 lies at 1 /
  // 0.01 = 100 and 2 / 0.01 = 200 in the layer.
  layer.setLocalScale({0.01f, 0.01f, 1});
  auto& ui = SceneObject::Create("UIRoot").AddComponent<Framework::UI::UIManager>();
  // Each layer gets a slot, but just number 3 gets a camera and a transform, so the calls that
  // should work have to name layer 3.
  ui._roots.resize(Framework::UI::UIManager::LAYER_COUNT);
  ui._roots[3] = {Ref<Camera>(camera), Ref<Transform>(layer)};
  auto& counter = SceneObject::Create("Counter");
  counter.AddComponent<RectTransform>();
  counter.transform().setPosition({1, 2, 0});
  Env env{*this, *lua};
  auto& coins = Coins(env);
  auto& fly = ItemFly(env);
  lua->SetGlobal("layer", &layer);
  lua->SetGlobal("counter", &counter.AddComponent<Image>());
  lua->SetGlobal("counterRect", counter.rectTransform());
  lua->SetGlobal("coins", &coins);
  lua->SetGlobal("fly", &fly);

  const Testing::DebuggerToLog toLog;
  const Testing::LogCapture log(Testing::LogCapture::Echo::Quiet);
  // 5 and -1 are the nearest numbers outside 0 to 4. With three arguments GetAnchorPos gives the
  // second component's place within the first, seen through the numbered layer.
  ASSERT_TRUE(lua->Run(R"(
    local p = LuaUtility.GetAnchorPos(layer, counter, 3)
    assert(math.abs(p.x - 100) < 0.05 and math.abs(p.y - 200) < 0.05, p.x .. "," .. p.y)
    assert(LuaUtility.GetAnchorPos(layer, counter, 5) == nil)
    assert(LuaUtility.GetAnchorPos(layer, counter, -1) == nil)
    LuaUtility.FlyCoinsTarget(coins, counterRect, 3)
    LuaUtility.FlyCoinsTarget(coins, layer, 5)
    flown = false
    LuaUtility.PlayGetItemEffect(fly, 1, function() flown = true end)
    LuaUtility.PlayGetItemEffect(fly, -1, nil)
  )")) << lua->lastError();
  EXPECT_NEAR(coins.targetPos.x, 100, 0.05f);
  EXPECT_NEAR(coins.targetPos.y, 200, 0.05f);
  // The refused call with layer 5 named another component, so the target still being the counter
  // shows that the layer is checked before the target is stored.
  EXPECT_EQ(coins.TargetRect.get(), counter.rectTransform()) << "a refused layer keeps the target";
  EXPECT_FALSE(fly.effect->sceneObject().activeSelf());
  std::vector<std::string> errors;
  for (const auto& line : log.Errors()) errors.push_back(line.text);
  // Errors are compared as a whole list, so their order must follow the script's calls and an
  // extra line would fail too.
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "LuaUtility.GetAnchorPos: layer 5 is not a view layer (0-4)",
                        "LuaUtility.GetAnchorPos: layer -1 is not a view layer (0-4)",
                        "LuaUtility.FlyCoinsTarget: layer 5 is not a view layer (0-4)",
                        "LuaUtility.PlayGetItemEffect: item 1 is outside the effect's 1 points and 1 items",
                        "LuaUtility.PlayGetItemEffect: item -1 is outside the effect's 1 points and 1 items",
                    }));
  // Thirty frames give a delayed callback time to run. value_or(true) makes an unreadable flown
  // fail instead of passing.
  for (int i = 0; i < 30; ++i) app.Step(kFrame);
  EXPECT_FALSE(lua->GetGlobal<bool>("flown").value_or(true));
}

// A scene without a sound manager: the sound members say so and hand out no player.
TEST_F(MembersTableTest, WithoutASoundManagerSoundMembersSaySoAndGiveNoPlayer) {
  const Testing::LogCapture log(Testing::LogCapture::Echo::Quiet);
  // StopSound(nil) is quiet: two errors are expected for three calls.
  ASSERT_TRUE(lua->Run(R"(
    assert(LuaUtility.Play2d("sound/click", false, 1, false) == nil)
    LuaUtility.PlayBg("sound/music/theme", true, 1)
    LuaUtility.StopSound(nil)
  )")) << lua->lastError();
  std::vector<std::string> errors;
  for (const auto& line : log.Errors()) errors.push_back(line.text);
  EXPECT_EQ(errors,
            (std::vector<std::string>{"LuaUtility.Play2d: no sound manager", "LuaUtility.PlayBg: no sound manager"}));
}

// Moving an object beside another: under the target's parent at unit scale, at the origin or
// at the target's own place; sibling order and visibility by component.
TEST_F(MembersTableTest, ObjectsMoveBesideTheirTargetsAndShowOrHide) {
  auto& group = SceneObject::Create("Group", canvas.transform());
  // The group is scaled by 2 and First by 3, so a scale of 1 on First afterwards is a reset and
  // not a value carried over.
  group.transform().setLocalScale({2, 2, 2});
  auto& target = SceneObject::Create("Target", group.transform());
  target.transform().setLocalPosition({30, 40, 0});
  auto& first = SceneObject::Create("First", canvas.transform());
  first.transform().setLocalScale({3, 3, 3});
  first.transform().setLocalPosition({5, 5, 0});
  auto& second = SceneObject::Create("Second", canvas.transform());
  lua->SetGlobal("target", &target.transform());
  lua->SetGlobal("first", &first.transform());
  lua->SetGlobal("second", &second.transform());
  // The visibility call accepts nil and logs nothing that stops the script, while the parenting
  // call raises on it.
  ASSERT_TRUE(lua->Run(R"(
    LuaUtility.SetComponentParentAsTarget(first, target)
    LuaUtility.SetComponentParentAsTargetPos(second, target)
    LuaUtility.SetSiblingIndex(second, 0)
    LuaUtility.SetComponentVisible(target, false)
    LuaUtility.SetComponentVisible(nil, false)
    assert(not pcall(LuaUtility.SetComponentParentAsTarget, nil, target))
  )")) << lua->lastError();
  EXPECT_EQ(first.parent(), &group);
  EXPECT_EQ(first.transform().localScale(), Vector3::one());
  // The plain form puts First at the parent's origin; the Pos form gives Second the target's own
  // 30, 40.
  EXPECT_EQ(first.transform().localPosition(), Vector3::zero());
  EXPECT_EQ(second.parent(), &group);
  EXPECT_EQ(second.transform().localPosition(), (Vector3{30, 40, 0}));
  // Second moved to the front of the group, which pushes Target from 0 to 1.
  EXPECT_EQ(second.transform().GetSiblingIndex(), 0);
  EXPECT_EQ(target.transform().GetSiblingIndex(), 1);
  EXPECT_FALSE(target.activeSelf());
}

}  // namespace
}  // namespace BridgeTest
