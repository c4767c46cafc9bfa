/*
 * Tests a set of per-channel tone curves: set-up, evaluation, inversion, refusal of bad input,
 * pixel conversion and comparison. A curve is a sampled base plus a correction running through
 * control points, so tests that need a base fill it after Init, which clears it, and before
 * SetPoints or ResetPoints, which compute the corrections from it.
 */
#include "colorlib/separation/tone_curve_set.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A zeroed, heap-held set (the record is large).
std::unique_ptr<toneCurveSet> NewSet() { return std::make_unique<toneCurveSet>(); }

}  // namespace

TEST(ToneCurveSet, InitPointCounts) {
  auto set = NewSet();
  // One point is raised to two, the least a curve can have, and -1 selects all channels.
  EXPECT_EQ(set->Init(kQsaSigGray, 1, -1), kQsaOk);
  EXPECT_EQ(set->kind, 4);
  EXPECT_EQ(set->mode, kQsaToneCurveSpline);
  for (int c = 0; c < kQsaToneCurveChannels; ++c) {
    ASSERT_EQ(set->pointCount[c], 2);
    EXPECT_EQ(set->pointX[c][0], 0);
    EXPECT_EQ(set->pointX[c][1], 100);
  }

  ASSERT_EQ(set->Init(kQsaSigCMYK, 5, 2), kQsaOk);
  // Five points over 0..100 lie 25 apart.
  EXPECT_DOUBLE_EQ(set->pointX[2][1], 25);
  EXPECT_EQ(set->pointCount[1], 2);  // other channels keep theirs

  EXPECT_EQ(set->Init(kQsaSigRGB, 33, -1), kQsaBadArgument);
  EXPECT_EQ(set->space, kQsaSigRGB);  // the header fields are set before the check
  EXPECT_EQ(set->pointCount[2], 5);
  EXPECT_DOUBLE_EQ(set->pointX[2][1], 25);
}

TEST(ToneCurveSet, FreshSetIsIdentity) {
  // Init leaves the base at zero and puts the points on the diagonal, so the correction alone
  // carries the identity.
  auto set = NewSet();
  ASSERT_EQ(set->Init(kQsaSigCMYK, 4, -1), kQsaOk);
  for (int c = 0; c < 4; ++c)
    for (double x : {0.0, 0.4, 12.5, 50.0, 99.5, 100.0}) EXPECT_NEAR(set->Evaluate(x, c), x, 1e-9) << c << " " << x;
  EXPECT_EQ(set->Apply16(65535, 0), 65535);
  EXPECT_EQ(set->Apply16(0, 3), 0);
  EXPECT_EQ(set->Apply8(128, 1), 128);
  EXPECT_EQ(set->Apply8(255, 1), 255);
  EXPECT_GE(set->Invert16(65535, 0), 65534);  // bisection stops just short of 100
}

TEST(ToneCurveSet, InvertUndoesEvaluate) {
  for (int32_t mode : {kQsaToneCurveSpline, kQsaToneCurveLinear}) {
    auto set = NewSet();
    ASSERT_EQ(set->Init(kQsaSigGray, 4, 0), kQsaOk);
    // The mode has to change before SetPoints, because it decides which coefficients are prepared.
    set->mode = mode;
    // The base runs from 0 to 80. With the points below, the corrections at 0, 30, 70 and 100 are
    // 0, 16, 24 and 20; at 30 the base gives 24, and 24 + 16 is the expected 40.
    for (int j = 0; j < kQsaToneCurveBaseSamples; ++j) set->base[0][j] = j * 100.0 / 99 * 0.8;
    const double xs[] = {0, 30, 70, 100};
    const double ys[] = {0, 40, 80, 100};
    ASSERT_EQ(set->SetPoints(0, 4, xs, ys), kQsaOk);
    EXPECT_NEAR(set->Evaluate(30, 0), 40, 1e-9);
    for (double x = 0; x <= 100; x += 2.5) {
      const double y = set->Evaluate(x, 0);
      // 24 halvings of 0..100 leave an interval of 6e-6.
      EXPECT_NEAR(set->Invert(y, 0), x, 1e-4) << mode << " " << x;
    }
  }
}

TEST(ToneCurveSet, BaseValueAndClamping) {
  auto set = NewSet();
  ASSERT_EQ(set->Init(kQsaSigGray, 3, 0), kQsaOk);
  for (int j = 0; j < kQsaToneCurveBaseSamples; ++j) set->base[0][j] = j;
  EXPECT_EQ(set->BaseValue(0, 100), 99);
  EXPECT_EQ(set->BaseValue(0, 150), 99);
  EXPECT_EQ(set->BaseValue(0, -3), 0);
  // 99.5 lies between samples 98 (at 98.9899) and 99 (at 100).
  EXPECT_NEAR(set->BaseValue(0, 99.5), 98 + (99.5 - 9800.0 / 99) / (100.0 / 99), 1e-12);

  // A control point far above its base never drives the curve past 100.
  const double xs[] = {0, 50, 100};
  const double ys[] = {0, 100, 100};
  // Changing a base sample does not update the corrections; the ResetPoints call that follows
  // prepares them again.
  set->base[0][99] = 100;
  ASSERT_EQ(set->ResetPoints(0), kQsaOk);
  EXPECT_NEAR(set->Evaluate(50, 0), set->BaseValue(0, 50), 1e-9);  // points back on the base
  // The middle point lies 50.5 above its base of 49.5. Near 75 the base of about 74 and a spline
  // correction of about 35 add up to more than 100, so the clamp in Evaluate is really put to
  // work.
  ASSERT_EQ(set->SetPoints(0, 3, xs, ys), kQsaOk);
  for (double x = 0; x <= 100; x += 0.5) {
    const double y = set->Evaluate(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_LE(y, 100);
  }
}

TEST(ToneCurveSet, SetPointsRefusesMoreThanInitialised) {
  auto set = NewSet();
  ASSERT_EQ(set->Init(kQsaSigGray, 32, 0), kQsaOk);
  double xs[40], ys[40];
  for (int i = 0; i < 40; ++i) xs[i] = ys[i] = i * 100.0 / 39;
  EXPECT_EQ(set->SetPoints(0, 33, xs, ys), kQsaBadArgument);
  EXPECT_EQ(set->SetPoints(0, 0, xs, ys), kQsaBadArgument);
  EXPECT_EQ(set->SetPoints(10, 2, xs, ys), kQsaBadArgument);
  EXPECT_EQ(set->pointCount[0], 32);
  // Refused calls leave the points alone: the 32 points from Init are still 100 / 31 apart.
  EXPECT_DOUBLE_EQ(set->pointX[0][1], 100.0 / 31);
  ASSERT_EQ(set->Init(kQsaSigGray, 3, 0), kQsaOk);
  // Four points would fit the arrays, but the count given to Init is the limit.
  EXPECT_EQ(set->SetPoints(0, 4, xs, ys), kQsaBadArgument);
}

TEST(ToneCurveSet, NonIncreasingInputsFailPreparation) {
  auto set = NewSet();
  ASSERT_EQ(set->Init(kQsaSigGray, 3, 0), kQsaOk);
  // Two points share the input 100, which the spline set-up rejects; SetPoints hands its status on
  // unchanged.
  const double xs[] = {0, 100, 100};
  const double ys[] = {0, 50, 100};
  EXPECT_EQ(set->SetPoints(0, 3, xs, ys), 20103);
}

TEST(ToneCurveSet, PixelsAndEquality) {
  auto set = NewSet();
  ASSERT_EQ(set->Init(kQsaSigRGB, 2, -1), kQsaOk);
  const double xs[] = {0, 100};
  const double ys[] = {100, 0};  // channel 1 inverted
  ASSERT_EQ(set->SetPoints(1, 2, xs, ys), kQsaOk);

  // Two RGB pixels with one extra byte each, converted in place.
  uint8_t pixels[] = {10, 20, 30, 99, 255, 0, 128, 77};
  set->ApplyToPixels8(pixels, pixels, 2, 1);
  // Channel 1 becomes 255 minus its value, so 20 turns into 235 and 0 into 255. The fourth byte of
  // each pixel is skipped.
  const uint8_t expected8[] = {10, 235, 30, 99, 255, 255, 128, 77};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pixels[i], expected8[i]) << i;

  const uint16_t words[] = {0, 65535, 1000};
  uint16_t forward[3], back[3];
  set->ApplyToPixels16(words, forward, 1, 0);
  set->InvertPixels16(forward, back, 1, 0);
  EXPECT_EQ(forward[1], 0);
  EXPECT_EQ(back[0], 0);
  // Bisection and cutting to whole words may each lose a little, hence the tolerance of one step.
  EXPECT_NEAR(back[2], 1000, 1);

  auto other = std::make_unique<toneCurveSet>(*set);
  EXPECT_TRUE(set->Equals(*other, 1));
  // Only channel 2 is touched, so comparing channel 1 still succeeds.
  other->pointY[2][0] = 3;
  EXPECT_FALSE(set->Equals(*other, 2));
  EXPECT_TRUE(set->Equals(*other, 1));
}
