/*
 * Checks the tristimulus conversions against known values, by round trips from XYZ and back, and
 * by calls made in place. Most checks go through the dispatcher QsaColorConvertTristimulus, so
 * they cover its choice of route as well as the arithmetic; the scalar helpers and the scaling
 * between whites are called directly. The tests share no state, and tolerances vary because some
 * inverses are stored rounded.
 */
#include "colorlib/spaces/tristimulus.h"

#include <gtest/gtest.h>

#include <cmath>

#include "colorlib/spaces/ciecam02.h"

// A negative tolerance is a marker, not a bound: the loop then compares only channel 0, to 1e-4,
// and the other two expected values are ignored.
struct TristimulusCase {
  icColorSpaceSignature src;
  double in[3];
  icColorSpaceSignature dst;
  double expected[3];
  double tolerance;
};

TEST(Tristimulus, KnownValues) {
  const double* w = QsaD50White;
  // The last two Yxy rows trace the limits: with y raised to 0.01, Y = 1 gives X = 1 * 0.3 / 0.01
  // = 30 and Z = 0.69 / 0.01 = 69, while Y = 50 would give 1500 and 3450, so both stop at 200.
  const TristimulusCase cases[] = {
      {kQsaSigXYZ, {w[0], w[1], w[2]}, kQsaSigLab, {100, 0, 0}, 1e-9},
      {kQsaSigXYZ, {w[0], w[1], w[2]}, kQsaSigQsa, {100, 0, 0}, 1e-9},
      {kQsaSigXYZ, {w[0], w[1], w[2]}, kQsaSigCie1, {100, 0, 0}, 1e-9},
      {kQsaSigXYZ, {w[0], w[1], w[2]}, kQsaSigQsax, {100, 100, 100}, 1e-6},
      {kQsaSigXYZ, {w[0], w[1], w[2]}, kQsaSigLMSh, {96.42, 100, 82.49}, 1e-9},
      {kQsaSigXYZ, {w[0], w[1], w[2]}, kQsaSigLMSj, {96.42, 100, 82.49}, 1e-9},
      {kQsaSigXYZ, {w[0], w[1], w[2]}, kQsaSigLuv, {100, 0, 0}, 1e-9},
      // v' = 0 (v = -13 L v'n): X and Z are 0 rather than infinite.
      {kQsaSigLuv, {50, 10, -650 * 9 * w[1] / (w[0] + 15 * w[1] + 3 * w[2])}, kQsaSigXYZ, {0, 18.41865, 0}, 1e-4},
      {kQsaSigXYZ, {0, 0, 0}, kQsaSigLab, {0, 0, 0}, 1e-12},
      {kQsaSigXYZ, {0, 0, 0}, kQsaSigYxy, {0, 0.345703, 0.358539}, 1e-6},
      {kQsaSigXYZ, {w[0], w[1], w[2]}, kQsaSigYxy, {100, 0.345703, 0.358539}, 1e-6},
      {kQsaSigLab, {50, 0, 0}, kQsaSigLCh, {50, 0, 0}, 1e-12},
      {kQsaSigLab, {50, 0, -20}, kQsaSigLCh, {50, 20, 270}, 1e-9},
      {kQsaSigLab, {50, -3, 4}, kQsaSigLCh, {50, 5, 126.86989764584402}, 1e-9},
      {kQsaSigLCh, {50, 20, 270}, kQsaSigLab, {50, 0, -20}, 1e-9},
      // A CIELAB textbook value: Y = 18.4187 is L* = 50.
      {kQsaSigLab, {50, 0, 0}, kQsaSigXYZ, {0.1841865 * 96.42, 18.41865, 0.1841865 * 82.49}, 1e-4},
      {kQsaSigLab, {100, 0, 0}, kQsaSigLChm, {112.2252, 0, 0}, -1},
      {kQsaSigLab, {10, 0, 0}, kQsaSigLChm, {19.569471624266144, 0, 0}, -1},
      // y = 0 is computed as y = 0.01 and X, Z held at 200.
      {kQsaSigYxy, {50, 0.3, 0}, kQsaSigXYZ, {200, 50, 200}, 1e-9},
      {kQsaSigYxy, {1, 0.3, 0}, kQsaSigXYZ, {30, 1, 69}, 1e-9},
  };
  for (const TristimulusCase& c : cases) {
    double out[3];
    ASSERT_EQ(QsaColorConvertTristimulus(c.src, c.in, c.dst, out), kQsaOk);
    int checked = c.tolerance < 0 ? 1 : 3;  // LChm rows check lightness only
    double tolerance = c.tolerance < 0 ? 1e-4 : c.tolerance;
    for (int i = 0; i < checked; ++i)
      EXPECT_NEAR(out[i], c.expected[i], tolerance) << std::hex << c.src << " -> " << c.dst << " channel " << i;
  }
}

TEST(Tristimulus, RoundTripsThroughEverySpace) {
  const icColorSpaceSignature spaces[] = {kQsaSigLab, kQsaSigLCh, kQsaSigLuv, kQsaSigLChu, kQsaSigYxy,
                                          kQsaSigJMh, kQsaSigJab, kQsaSigRGB2, kQsaSigQsa, kQsaSigQsax,
                                          kQsaSigCie1, kQsaSigLMSh, kQsaSigLMSj};
  // The third colour is dark on purpose for the curve: its Y ratio, 0.4 / 100 = 0.004, lies below
  // 0.008856, so the linear foot is exercised along with the cube root.
  const double colours[][3] = {{41.2, 21.3, 1.9}, {20, 25, 30}, {0.5, 0.4, 0.6}, {80, 90, 70}};
  for (icColorSpaceSignature space : spaces) {
    // The stored rounded inverses of the cone spaces and of 'cie1' round trip
    // only to their four or five digits; the CIE lightness function's linear
    // foot (threshold 0.008856, slope 7.787) meets its inverse only to 1e-5.
    double tolerance = (space == kQsaSigLMSh || space == kQsaSigLMSj || space == kQsaSigCie1) ? 0.05 : 1e-5;
    for (const auto& xyz : colours) {
      double there[3], back[3];
      ASSERT_EQ(QsaColorConvertTristimulus(kQsaSigXYZ, xyz, space, there), kQsaOk);
      ASSERT_EQ(QsaColorConvertTristimulus(space, there, kQsaSigXYZ, back), kQsaOk);
      // The bound grows with the channel but keeps a floor near zero: at 1e-5, a channel of 80 may
      // differ by 0.00081.
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], xyz[i], tolerance * (1 + xyz[i])) << std::hex << space;
    }
  }
}

TEST(Tristimulus, OutputMayBeInput) {
  double v[3] = {50, 20, -30};
  double expected[3];
  QsaColorConvertTristimulus(kQsaSigLab, v, kQsaSigLuv, expected);
  // Exact equality is right here, since both calls do the same arithmetic; a difference would mean
  // that an input channel was overwritten before it was read.
  ASSERT_EQ(QsaColorConvertTristimulus(kQsaSigLab, v, kQsaSigLuv, v), kQsaOk);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(v[i], expected[i]);
}

TEST(Tristimulus, UnknownCodes) {
  const double lab[3] = {50, 10, 10};
  double out[3];
  // Labm can be produced but not read back: FromXYZ has a case for it and ToXYZ has none.
  EXPECT_EQ(QsaColorConvertTristimulus(kQsaSigLabm, lab, kQsaSigXYZ, out), kQsaNoConversion);
  EXPECT_EQ(QsaColorConvertTristimulus(kQsaSigLabK, lab, kQsaSigXYZ, out), kQsaNoConversion);
  EXPECT_EQ(out[0], 50);  // the input values are left
  // The source is valid here, so the step to XYZ has already run when the destination is rejected.
  EXPECT_EQ(QsaColorConvertTristimulus(kQsaSigLab, lab, kQsaSigRGB, out), kQsaNoConversion);
  double xyz[3];
  QsaLabToXYZ(lab, QsaD50White, xyz);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(out[i], xyz[i]);  // XYZ is left
  EXPECT_EQ(QsaColorConvertTristimulus(kQsaSigRGB, lab, kQsaSigRGB, out), kQsaOk);  // equal codes
}

TEST(Tristimulus, ModifiedLChAndScalars) {
  double at16[3] = {16, 0, 0}, above[3], below[3];
  double justBelow[3] = {16 - 1e-9, 0, 0};
  QsaLChToLChm(at16, above);
  QsaLChToLChm(justBelow, below);
  EXPECT_NEAR(above[0], below[0], 0.004);
  double labm[3];
  const double lab[3] = {60, 30, 40};
  EXPECT_EQ(QsaColorConvertTristimulus(kQsaSigLab, lab, kQsaSigLabm, labm), kQsaOk);
  double lchm[3];
  QsaColorConvertTristimulus(kQsaSigLab, lab, kQsaSigLChm, lchm);
  EXPECT_NEAR(std::hypot(labm[1], labm[2]), lchm[1], 1e-9);

  EXPECT_NEAR(QsaLightnessFromY(18.4187), 50, 1e-4);
  EXPECT_NEAR(QsaYFromLightness(50), 18.4187, 1e-4);
  // Y = 0.5 is a ratio of 0.005, which gives L* of about 4.52 and returns through the linear part
  // of the inverse.
  EXPECT_NEAR(QsaYFromLightness(QsaLightnessFromY(0.5)), 0.5, 1e-5);  // linear foot
  EXPECT_EQ(QsaNeutralLightnessJ(40), QsaCiecamModel().NeutralLightness(40));
  const double from[3] = {100, 100, 100}, to[3] = {50, 200, 25}, xyz[3] = {10, 20, 40};
  double scaled[3];
  QsaXYZScaleByWhites(from, xyz, to, scaled);
  EXPECT_DOUBLE_EQ(scaled[0], 5);
  EXPECT_DOUBLE_EQ(scaled[1], 40);
  EXPECT_DOUBLE_EQ(scaled[2], 10);
}
