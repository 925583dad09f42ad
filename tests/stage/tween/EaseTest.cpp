/*
 * Checks the easing curves by their values alone, with no app or tween running. A table pairs each
 * listed ease with the value expected at half time, and one parameterised test runs per row, named
 * after its ease. A second test compares the two halves of in-out curves.
 */
#include <gtest/gtest.h>

#include "stage/tween/Ease.h"

using namespace Stage;

namespace {

struct EaseCase {
  Ease ease;
  float middle;  // value at t = 0.5
};

class EaseCurve : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseCurve, StartsAtZeroEndsAtOneAndPassesItsMiddle) {
  const EaseCase& c = GetParam();
  // Both ends are compared exactly, so a formula that only comes close to 0 or 1 fails.
  EXPECT_EQ(EaseValue(c.ease, 0), 0.0f);
  EXPECT_EQ(EaseValue(c.ease, 1), 1.0f);
  EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.middle, 1e-4f);
}

// The middles follow from the formulas: InCubic gives 0.5^3 = 0.125, and OutCubic mirrors it as 1
// - 0.125 = 0.875. Test names must be unique, so an ease can have only one row.
INSTANTIATE_TEST_SUITE_P(
    Curves, EaseCurve,
    ::testing::Values(
        EaseCase{Ease::Linear, 0.5f}, EaseCase{Ease::InQuad, 0.25f}, EaseCase{Ease::OutQuad, 0.75f},
        EaseCase{Ease::InOutQuad, 0.5f}, EaseCase{Ease::InCubic, 0.125f}, EaseCase{Ease::OutCubic, 0.875f},
        EaseCase{Ease::InOutCubic, 0.5f}, EaseCase{Ease::InQuart, 0.0625f}, EaseCase{Ease::OutQuart, 0.9375f},
        EaseCase{Ease::InOutQuart, 0.5f}, EaseCase{Ease::InQuint, 0.03125f}, EaseCase{Ease::OutQuint, 0.96875f},
        EaseCase{Ease::InOutQuint, 0.5f}, EaseCase{Ease::InSine, 0.29289f}, EaseCase{Ease::OutSine, 0.70711f},
        EaseCase{Ease::InOutSine, 0.5f}, EaseCase{Ease::InExpo, 0.03125f}, EaseCase{Ease::OutExpo, 0.96875f},
        EaseCase{Ease::InOutExpo, 0.5f}, EaseCase{Ease::InCirc, 0.13397f}, EaseCase{Ease::OutCirc, 0.86603f},
        EaseCase{Ease::InOutCirc, 0.5f}, EaseCase{Ease::InBack, -0.08770f}, EaseCase{Ease::OutBack, 1.08770f},
        EaseCase{Ease::InOutBack, 0.5f}, EaseCase{Ease::InElastic, -0.015625f}, EaseCase{Ease::OutElastic, 1.015625f},
        EaseCase{Ease::InOutElastic, 0.5f}, EaseCase{Ease::InBounce, 0.234375f}, EaseCase{Ease::OutBounce, 0.765625f},
        EaseCase{Ease::InOutBounce, 0.5f}),
    [](const ::testing::TestParamInfo<EaseCase>& p) { return std::string(EaseName(p.param.ease)); });

// Values at t and 1 - t add up to 1: InOutQuad gives 0.02 at 0.1 and 0.98 at 0.9.
TEST(EaseCurveShape, InOutCurvesAreSymmetric) {
  for (Ease e : {Ease::InOutQuad, Ease::InOutCubic, Ease::InOutSine, Ease::InOutBack, Ease::InOutBounce,
                 Ease::InOutElastic, Ease::InOutExpo, Ease::InOutCirc})
    for (float t : {0.1f, 0.3f, 0.45f}) EXPECT_NEAR(EaseValue(e, t) + EaseValue(e, 1 - t), 1.0f, 1e-4f) << EaseName(e);
}

}  // namespace
