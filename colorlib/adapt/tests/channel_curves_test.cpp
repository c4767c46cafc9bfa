/*
 * Checks the per-channel curves in both directions, mostly through known values and round trips.
 * NewCurves builds a record with one parameter repeated over the channels, and Forward and Inverse
 * evaluate a single channel and expect success. Failure statuses are therefore tested by calling
 * the library functions directly.
 */
#include "colorlib/adapt/channel_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "colorlib/spaces/tristimulus.h"

namespace {

// The status of QsaChannelCurveSet is not looked at, which lets a test ask for a record of an
// unknown kind.
std::unique_ptr<QsaChannelCurveRec> NewCurves(int16_t kind, double param) {
  auto record = std::make_unique<QsaChannelCurveRec>();
  const double params[kQsaCurveChannels] = {param, param, param, param, param, param, param, param, param, param};
  QsaChannelCurveSet(record.get(), kind, kQsaCurveChannels, params);
  return record;
}

double Forward(const QsaChannelCurveRec* r, icColorSpaceSignature space, int c, double x) {
  // Starting from NaN makes the caller's comparison fail if the call writes nothing.
  double y = NAN;
  EXPECT_EQ(QsaChannelCurveForward(r, space, c, x, &y), kQsaOk);
  return y;
}

double Inverse(const QsaChannelCurveRec* r, icColorSpaceSignature space, int c, double x) {
  double y = NAN;
  EXPECT_EQ(QsaChannelCurveInverse(r, space, c, x, &y), kQsaOk);
  return y;
}

}  // namespace

TEST(ChannelCurves, ContrastCurve) {
  // k is the lift at the midpoint: 0.5 + 0.1 = 0.6.
  EXPECT_DOUBLE_EQ(QsaContrastCurve(0.5, 0.1), 0.6);
  EXPECT_NEAR(QsaContrastCurveInverse(0.6, 0.1), 0.5, 1e-12);
  // The strength is limited, so 0.4 must act like 0.25.
  EXPECT_DOUBLE_EQ(QsaContrastCurve(0.5, 0.4), QsaContrastCurve(0.5, 0.25));
  // A k this close to 0 has to leave the value as it is.
  EXPECT_DOUBLE_EQ(QsaContrastCurveInverse(0.3, 1e-7), 0.3);
  // Both signs of k come back to where they started.
  for (double k : {-0.25, -0.1, 0.05, 0.25})
    for (double t : {0.0, 0.2, 0.5, 0.9, 1.0})
      EXPECT_NEAR(QsaContrastCurveInverse(QsaContrastCurve(t, k), k), t, 1e-12) << k << " " << t;
}

TEST(ChannelCurves, ContrastKindOnChannelRange) {
  auto r = NewCurves(kQsaCurveContrast, 0.1);
  // CMYK runs over 0..100, so 50 enters the curve as 0.5 and 0.6 comes back as 60.
  EXPECT_NEAR(Forward(r.get(), kQsaSigCMYK, 2, 50), 60, 1e-12);
  EXPECT_NEAR(Inverse(r.get(), kQsaSigCMYK, 2, 60), 50, 1e-12);
  // On 0..255 the same curve is stretched over the range.
  EXPECT_NEAR(Forward(r.get(), kQsaSigRGB, 0, 127.5), 153, 1e-12);
}

TEST(ChannelCurves, UnknownKindAndNullRecord) {
  auto r = NewCurves(99, 0);
  // 7 is a marker: the failing calls must leave the output alone.
  double y = 7;
  EXPECT_EQ(QsaChannelCurveForward(r.get(), kQsaSigCMYK, 0, 50, &y), kQsaUnknownCurveKind);
  EXPECT_EQ(QsaChannelCurveInverse(r.get(), kQsaSigCMYK, 0, 50, &y), kQsaUnknownCurveKind);
  EXPECT_EQ(y, 7);
  // Without a record the value passes through unchanged.
  EXPECT_EQ(Forward(nullptr, kQsaSigCMYK, 0, 42), 42);
  EXPECT_EQ(QsaChannelCurveSet(nullptr, 1, 1, nullptr), kQsaOk);

  // A failing record stops the run over the channels at the first channel.
  double values[10] = {10, 20, 30, 40};
  double out[10] = {-1, -1, -1, -1};
  EXPECT_EQ(QsaColorApplyChannelCurves(r.get(), kQsaSigCMYK, values, out), kQsaUnknownCurveKind);
  EXPECT_EQ(out[0], -1);
}

TEST(ChannelCurves, ThresholdAndChromaKinds) {
  auto threshold = NewCurves(kQsaCurveThreshold, 0.5);
  EXPECT_EQ(Forward(threshold.get(), kQsaSigCMYK, 1, 49.9), 0);
  // The threshold belongs to the upper side: 0.5 of 0..100 is 50, which already gives 100.
  EXPECT_EQ(Forward(threshold.get(), kQsaSigCMYK, 1, 50), 100);
  // A step has no true inverse; 20 is expected to give 0.
  EXPECT_EQ(Inverse(threshold.get(), kQsaSigCMYK, 1, 20), 0);

  auto log = NewCurves(kQsaCurveLogChroma, 0);
  auto exp = NewCurves(kQsaCurveExpChroma, 0);
  // Channel 0 of Lab is the lightness, which the chroma kinds must not touch.
  EXPECT_EQ(Forward(log.get(), kQsaSigLab, 0, 37), 37);
  EXPECT_EQ(Forward(exp.get(), kQsaSigLab, 0, 37), 37);
  // Neutral and both ends of the range are fixed points, so the curve only redistributes what lies
  // between.
  for (double bound : {-128.0, 0.0, 128.0}) EXPECT_NEAR(Forward(log.get(), kQsaSigLab, 1, bound), bound, 1e-9);
  EXPECT_GT(Forward(log.get(), kQsaSigLab, 1, 20), 20);  // opens the small chromas
  // The inverse of the logarithmic kind has to agree with the forward exponential kind.
  EXPECT_NEAR(Inverse(log.get(), kQsaSigLab, 2, -45), Forward(exp.get(), kQsaSigLab, 2, -45), 1e-12);
  EXPECT_NEAR(Inverse(log.get(), kQsaSigLab, 2, Forward(log.get(), kQsaSigLab, 2, -45)), -45, 1e-9);
}

TEST(ChannelCurves, XYZLogarithm) {
  auto log = NewCurves(kQsaCurveLogXYZ, 0);
  // Each component of the D50 white is a fixed point of its own channel.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(Forward(log.get(), kQsaSigXYZ, c, QsaD50White[c]), QsaD50White[c], 1e-9);
  EXPECT_DOUBLE_EQ(Forward(log.get(), kQsaSigXYZ, 1, -2), -20);  // straight below zero
  double values[10] = {20, 30, 40}, shaped[10], back[10];
  ASSERT_EQ(QsaColorApplyChannelCurves(log.get(), kQsaSigXYZ, values, shaped), kQsaOk);
  ASSERT_EQ(QsaColorApplyInverseChannelCurves(log.get(), kQsaSigXYZ, shaped, back), kQsaOk);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(back[c], values[c], 1e-9);
}

TEST(ChannelCurves, PointAndGammaKinds) {
  auto points = NewCurves(kQsaCurvePoints, 0);
  // Only channel 0 gets points, so the calls below stay on it. The points lie on 0..1: 50 enters
  // as 0.5 and leaves as 0.25, which is 25.
  points->points.pointCount[0] = 3;
  const double xs[] = {0, 0.5, 1}, ys[] = {0, 0.25, 1};
  std::copy(xs, xs + 3, points->points.x[0]);
  std::copy(ys, ys + 3, points->points.y[0]);
  EXPECT_NEAR(Forward(points.get(), kQsaSigGray, 0, 50), 25, 1e-12);
  EXPECT_NEAR(Inverse(points.get(), kQsaSigGray, 0, 25), 50, 1e-12);
  // Changing the kind on the same record exchanges the two directions; the points stay as they
  // are.
  points->kind = kQsaCurvePointsInverse;
  EXPECT_NEAR(Forward(points.get(), kQsaSigGray, 0, 25), 50, 1e-12);
  EXPECT_NEAR(Inverse(points.get(), kQsaSigGray, 0, 50), 25, 1e-12);

  // Input range 0..1, power 2, output range 0..1, on a 0..100 channel.
  auto gamma = NewCurves(kQsaCurveGamma, 2);
  // The limits are set for channel 0 only, the one evaluated here; 0.5 squared is 0.25, hence 25.
  gamma->params.inLow[0] = 0;
  gamma->params.inHigh[0] = 1;
  gamma->params.outLow[0] = 0;
  gamma->params.outHigh[0] = 1;
  EXPECT_NEAR(Forward(gamma.get(), kQsaSigGray, 0, 50), 25, 1e-12);
  EXPECT_NEAR(Inverse(gamma.get(), kQsaSigGray, 0, 25), 50, 1e-12);
}
