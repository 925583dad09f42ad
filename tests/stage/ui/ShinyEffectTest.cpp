// A highlight band sweeps across a graphic on the frame clock; the null back end draws it.
#include "UiFixture.h"

#include <cstdlib>

#include "stage/render/Png.h"
#include "stage/scene/ObjectFile.h"
#include "stage/ui/ShinyEffect.h"
#include "tests/support/TempDir.h"

using namespace UiTest;

namespace {

// The plate covers x 10 to 90 and y 10 to 30 of a 100 x 40 screen. Its band is a fifth of the
// width, 16 pixels, with hard edges, so a pixel is either fully lit or plain grey.
struct ShinyEffectTest : UiFixture {
  Testing::TempDir dir;
  Image* plate = nullptr;
  ShinyEffect* shiny = nullptr;

  ShinyEffectTest() {
    screen.SetScreen({.width = 100, .height = 40});
    Canvas& canvas = MakeCanvas("Canvas");
    plate = &Make("Plate", canvas.transform(), {10, 10}, {80, 20}, {0.5f, 0.5f, 0.5f, 1});
    shiny = &plate->sceneObject().AddComponent<ShinyEffect>();
    shiny->width = 0.2f;
    shiny->softness = 0;
  }
  // Returns the captured picture itself, not one read back from the file. The temporary copy must
  // be written for the test to pass; the extra copy, made only when the environment variable names
  // a directory, may fail unnoticed.
  RgbaImage Shot(const std::string& name) {
    const RgbaImage image = screen.Capture();
    EXPECT_EQ(WritePng(image, dir / (name + ".png")), "");
    if (const char* keep = std::getenv("KORROW_KEEP_SHOTS"))
      (void)WritePng(image, std::filesystem::path(keep) / (name + ".png"));
    return image;
  }
  // Steps whole frames of a tenth of a second (exact on the manual clock).
  void Run(int tenths) {
    for (int i = 0; i < tenths; ++i) app.Step(0.1);
  }
};

TEST_F(ShinyEffectTest, TheBandLightsThePictureWhereItIsOnItsWay) {
  shiny->Play();
  // A sweep takes one second unless told otherwise, so each tenth moves location by 0.1. At 0.5
  // the 16 pixel band covers about x 42 to 58: 44 is lit, while 40 and 60 are not.
  Run(5);  // half way: the band's middle on the plate's middle
  const RgbaImage image = Shot("shiny-half-way");
  EXPECT_EQ(image.ColorAt(50, 20), Color(1, 1, 1, 1)) << "grey plus the full band";
  EXPECT_EQ(image.ColorAt(44, 20), Color(1, 1, 1, 1));
  EXPECT_NEAR(image.ColorAt(40, 20).r, 0.5f, 0.01f) << "outside the band";
  EXPECT_NEAR(image.ColorAt(60, 20).r, 0.5f, 0.01f);
  EXPECT_EQ(image.ColorAt(50, 35), Color::black()) << "nothing beside the plate";
  // The shine is optional, so this must be an ASSERT: the next line dereferences it.
  ASSERT_TRUE(screen.lastFrame().Find("Plate")->shine);
  EXPECT_NEAR(screen.lastFrame().Find("Plate")->shine->location, 0.5f, 1e-5);
}

TEST_F(ShinyEffectTest, ASoftTurnedBandFadesToItsEdges) {
  shiny->softness = 1;
  shiny->width = 0.4f;
  shiny->rotation = 30;
  shiny->color = {1, 0.8f, 0, 1};
  shiny->Play();
  Run(5);
  const RgbaImage image = Shot("shiny-soft-turned");
  // The band's centre passes through (50, 20) whatever its rotation, so that pixel gets its full
  // strength. The one 12 pixels aside lies on the soft slope, and x 88, near the plate's right
  // end, is out of reach.
  const Color middle = image.ColorAt(50, 20), aside = image.ColorAt(62, 20);
  EXPECT_NEAR(middle.r, 1, 0.02f);
  EXPECT_NEAR(middle.b, 0.5f, 0.01f) << "the band's colour adds no blue";
  EXPECT_GT(aside.g, 0.55f);
  EXPECT_LT(aside.g, middle.g) << "dimmer away from the middle";
  EXPECT_NEAR(image.ColorAt(88, 20).g, 0.5f, 0.01f);
}

struct SweepCase {
  bool loop;
  float loopDelay;
  int tenths;      // played
  float location;  // where the band is then
  bool playing;
};

// Joins the shared plate with a parameter, so each case runs on a fresh effect that has not moved
// yet.
class ShinySweeps : public ShinyEffectTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(ShinySweeps, OnceOrOverAndOverWithAPauseBetween) {
  const SweepCase& c = GetParam();
  shiny->SetLoop(c.loop, c.loopDelay);
  shiny->Play();
  Run(c.tenths);
  EXPECT_NEAR(shiny->location, c.location, 1e-4);
  EXPECT_EQ(shiny->isPlaying(), c.playing);
  // The draw item carries a shine only strictly between the ends: at exactly 0 or 1 the band is
  // off the plate and nothing is passed on.
  EXPECT_EQ(screen.lastFrame().Find("Plate")->shine.has_value(), c.location > 0 && c.location < 1);
}

// With a 0.5 s delay one round lasts 1.5 s. After 1.2 s the effect is in the pause, back at 0 but
// still playing; after 1.7 s it is 0.2 into the second round. Without a delay 1.3 s gives 0.3, and
// a single sweep stays at 1, stopped.
INSTANTIATE_TEST_SUITE_P(Sweeps, ShinySweeps,
                         ::testing::Values(SweepCase{false, 0, 3, 0.3f, true}, SweepCase{false, 0, 12, 1, false},
                                           SweepCase{true, 0.5f, 12, 0, true},  // pausing
                                           SweepCase{true, 0.5f, 17, 0.2f, true}, SweepCase{true, 0, 13, 0.3f, true}));

// Each stage starts from the location the one before it left, so their order matters. False keeps
// the location, for Stop and Play alike: 0.3 is held, then 0.2 more makes 0.5. True goes back to
// 0.
TEST_F(ShinyEffectTest, StoppedItStaysOrGoesAndPlaysOnOrAfresh) {
  shiny->Play();
  Run(3);
  shiny->Stop(false);
  Run(3);
  EXPECT_NEAR(shiny->location, 0.3f, 1e-4) << "held where it was";
  EXPECT_TRUE(screen.lastFrame().Find("Plate")->shine);
  shiny->Play(false);
  Run(2);
  EXPECT_NEAR(shiny->location, 0.5f, 1e-4) << "on from there";
  shiny->Play(true);
  Run(1);
  EXPECT_NEAR(shiny->location, 0.1f, 1e-4) << "from the start";
  shiny->Stop(true);
  Run(1);
  EXPECT_EQ(shiny->location, 0);
  EXPECT_FALSE(screen.lastFrame().Find("Plate")->shine);
  EXPECT_FALSE(shiny->isPlaying());
}

TEST_F(ShinyEffectTest, ATemplateSetsItUpAndPlaysItWhenShown) {
  const char* text = R"({"name": "Badge", "components": [{"type": "RectTransform"}, {"type": "Image"},
    {"type": "ShinyEffect", "fields": {"duration": 2, "loop": true, "loopDelay": 1, "playOnEnable": true,
                                       "width": 0.5}}]})";
  auto read = ReadTemplate(text, "Badge.template.json", {});
  ASSERT_TRUE(read) << read.error();
  SceneObject& badge = Scenes().activeScene().Add(std::move(*read));
  // The canvas is local to the fixture's constructor, so it is reached here as the plate's parent.
  badge.transform().SetParent(&plate->transform().parent()->sceneObject().transform());
  auto* effect = badge.GetComponent<ShinyEffect>();
  ASSERT_NE(effect, nullptr);
  // Nothing has called Play or stepped a frame yet: playOnEnable alone has started it.
  EXPECT_TRUE(effect->isPlaying());
  Run(5);
  // 0.5 s of the template's 2 s duration is a quarter of the way.
  EXPECT_NEAR(effect->location, 0.25f, 1e-4);
  EXPECT_TRUE(screen.lastFrame().Find("Badge")->shine);
}

}  // namespace
