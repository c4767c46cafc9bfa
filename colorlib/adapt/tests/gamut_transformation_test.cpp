/*
 * Exercises the transformations through the factory and the base class, along with the curves that
 * the perceptual ones share. Make wraps the pointer from Create, and ExpectXYZ sends one colour
 * through a transformation and compares the result in XYZ. The recurring expectation concerns the
 * end points: the medium's white lands on D50 and its black on zero or the version 4 black. Other
 * checks cover the accepted type numbers, an option and the out-of-range flag.
 */
#include "colorlib/adapt/gamut_transformation.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "colorlib/adapt/perceptual_curves.h"
#include "colorlib/spaces/tristimulus.h"

namespace {

using Transformation = std::unique_ptr<gamutTransformation>;

static_assert(std::has_virtual_destructor_v<gamutTransformation>,
              "derived transformations are deleted through the base");

QsaColorRec XYZ(double x, double y, double z) {
  const double v[3] = {x, y, z};
  return QsaXYZColor(v);
}

Transformation Make(int type, const QsaColorRec* black, const QsaColorRec* white, bool iccV4) {
  // The smart pointer takes ownership of what Create returns. It is null for an unknown type, so
  // only valid types may be dereferenced.
  return Transformation(gamutTransformation::Create(type, black, white, iccV4));
}

void ExpectXYZ(gamutTransformation& t, const QsaColorRec& in, const double* expected, double tolerance) {
  QsaColorRec out;
  t.Transform(in, &out);
  // The result must come back in the input's space. A failing ASSERT leaves this helper only, not
  // the calling test.
  ASSERT_EQ(out.space, in.space);
  out.ConvertTo(kQsaSigXYZ);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(out.value[c], expected[c], tolerance) << "channel " << c;
}

const double kZero[3] = {};

}  // namespace

TEST(GamutTransformation, Types) {
  for (int type : {0, 1, 2, 4, 5, 6, 7, 9, 11, 14, 15, 16, 19}) EXPECT_NE(Make(type, nullptr, nullptr, false), nullptr);
  // The gaps in the numbering must be refused as well as numbers outside the range.
  for (int type : {-1, 3, 8, 10, 12, 13, 17, 18, 20, 99}) EXPECT_EQ(Make(type, nullptr, nullptr, false), nullptr);
  auto identity = Make(kQsaGamutIdentity, nullptr, nullptr, false);
  EXPECT_EQ(identity->SetOption(1), kQsaBadArgument);
  EXPECT_FALSE(Make(kQsaGamutRelative, nullptr, nullptr, false)->ReportsOutOfRange());
  EXPECT_TRUE(Make(kQsaGamutPaperGreyTS5, nullptr, nullptr, false)->ReportsOutOfRange());
  EXPECT_TRUE(Make(kQsaGamutNeutralGreyTS5, nullptr, nullptr, false)->ReportsOutOfRange());
}

TEST(GamutTransformation, VersionConversions) {
  auto toV4 = Make(kQsaGamutICCv2ToICCv4, nullptr, nullptr, false);
  ExpectXYZ(*toV4, XYZ(0, 0, 0), QsaICCv4Black, 1e-12);
  ExpectXYZ(*toV4, QsaXYZColor(QsaD50White), QsaD50White, 1e-12);
  // Ties two separate constants together: the Y of the version 4 black must give its stated
  // lightness.
  EXPECT_NEAR(QsaLightnessFromY(QsaICCv4Black[1]), QsaICCv4BlackLightness, 1e-4);
  // Points given to the fixed conversions are ignored.
  const QsaColorRec grey = XYZ(10, 10, 10);
  auto fixed = Make(kQsaGamutICCv2ToICCv4, &grey, &grey, false);
  ExpectXYZ(*fixed, XYZ(0, 0, 0), QsaICCv4Black, 1e-12);
}

TEST(GamutTransformation, BlackAndWhiteScaling) {
  const QsaColorRec black = XYZ(1, 1, 1);
  auto blackScaling = Make(kQsaGamutBlackPointScaling, &black, nullptr, false);
  ExpectXYZ(*blackScaling, black, kZero, 1e-12);
  // The black is subtracted without stretching the rest: 97.42 - 1 = 96.42, 101 - 1 = 100 and
  // 83.49 - 1 = 82.49.
  ExpectXYZ(*blackScaling, XYZ(97.42, 101, 83.49), QsaD50White, 1e-9);
  // 0.2 - 1 would be -0.8, and the result has to be held at exactly 0.
  ExpectXYZ(*blackScaling, XYZ(0.5, 0.2, 0), kZero, 0);  // never negative

  const QsaColorRec halfWhite = XYZ(48.21, 50, 41.245);
  auto whiteScaling = Make(kQsaGamutWhiteScaling, nullptr, &halfWhite, false);
  // The medium's white is half of D50, so each channel has to double.
  ExpectXYZ(*whiteScaling, halfWhite, QsaD50White, 1e-9);
  ExpectXYZ(*whiteScaling, XYZ(0, 0, 0), kZero, 1e-12);

  const QsaColorRec paper = XYZ(90, 95, 80);
  auto relative = Make(kQsaGamutRelative, nullptr, &paper, false);
  ExpectXYZ(*relative, paper, QsaD50White, 1e-9);
  // Lab in, Lab out.
  QsaColorRec paperLab;
  // The paper is given as Lab to show that the transformation converts both ways around its XYZ
  // work.
  paper.ConvertInto(kQsaSigLab, &paperLab);
  QsaColorRec out;
  relative->Transform(paperLab, &out);
  EXPECT_EQ(out.space, kQsaSigLab);
  EXPECT_NEAR(out.value[0], 100, 1e-9);
  EXPECT_NEAR(out.value[1], 0, 1e-9);
}

TEST(GamutTransformation, CurvesOfThePerceptualRenderings) {
  // The blacks reach each part of G: 0 and 0.004 lie below 0.0055, 0.008 in the fade, 0.02 and 0.2
  // above 0.0113.
  for (double b : {0.0, 0.004, 0.008, 0.02, 0.2}) {
    EXPECT_NEAR(QsaPerceptualCurveF(b, b, 1), 0, 1e-12) << b;
    EXPECT_NEAR(QsaPerceptualCurveF(1, b, 1), 1, 1e-12) << b;
    EXPECT_NEAR(QsaPerceptualCurveG(b, b, 1), 0, 1e-12) << b;
    EXPECT_NEAR(QsaPerceptualCurveG(1, b, 1), 1, 1e-12) << b;
  }
  // Exact equality holds because G simply returns F for this black.
  EXPECT_EQ(QsaPerceptualCurveG(0.3, 0.05, 1), QsaPerceptualCurveF(0.3, 0.05, 1));
  EXPECT_NE(QsaPerceptualCurveG(0.3, 0.001, 1), QsaPerceptualCurveF(0.3, 0.001, 1));
  // The strengths bend in both directions, and v = 0 and v = 1 each leave only one branch of the
  // knee in use.
  for (double s : {0.7, 1.3})
    for (double v : {0.0, 0.3, 1.0})
      for (double x : {0.0, v, 1.0}) EXPECT_NEAR(QsaPerceptualKnee(x, s, v), x, 1e-12) << s << " " << v << " " << x;
  // The lightness map carries the medium's range onto the destination.
  EXPECT_NEAR(QsaPerceptualLightnessMap(10, 10, 95, 3.1373, 100, -1), 3.1373, 1e-9);
  EXPECT_NEAR(QsaPerceptualLightnessMap(95, 10, 95, 3.1373, 100, -1), 100, 1e-9);
}

TEST(GamutTransformation, PerceptualRenderingsKeepWhiteAndReachTheTargetBlack) {
  const QsaColorRec black = XYZ(2.5, 2.6, 2.2);
  const QsaColorRec white = XYZ(92, 95, 78);
  struct Case {
    int type;
    double tolerance;
  };
  // Types 11 and 19 are held to 0.05 at the white, the others to 1e-6.
  const Case cases[] = {{4, 1e-6}, {5, 1e-6}, {6, 1e-6}, {7, 1e-6}, {11, 0.05}, {15, 1e-6}, {16, 1e-6}, {19, 0.05}};
  for (const Case& c : cases) {
    for (bool iccV4 : {false, true}) {
      SCOPED_TRACE(testing::Message() << "type " << c.type << " v4 " << iccV4);
      auto t = Make(c.type, &black, &white, iccV4);
      ExpectXYZ(*t, white, QsaD50White, c.tolerance);
      QsaColorRec out;
      t->Transform(black, &out);
      out.ConvertTo(kQsaSigLab);
      // Version 2 output puts the medium's black at L = 0, version 4 output at the reference
      // black's lightness.
      EXPECT_NEAR(out.value[0], iccV4 ? QsaICCv4BlackLightness : 0, 0.05);
      // The medium's own black is the edge of the range and must not count as outside it.
      EXPECT_FALSE(t->IsOutOfRange());
    }
  }
}

TEST(GamutTransformation, OutOfRangeReports) {
  const QsaColorRec black = XYZ(5, 5, 5);
  auto ts5 = Make(kQsaGamutPaperGreyTS5MediaBlack, &black, nullptr, true);
  QsaColorRec out;
  // 0 lies below the medium's black of 5, so the flag has to be raised.
  ts5->Transform(XYZ(0, 0, 0), &out);
  EXPECT_TRUE(ts5->IsOutOfRange());
  // Transform clears the flag at its start, so the previous colour must not mark this one.
  ts5->Transform(XYZ(40, 40, 40), &out);
  EXPECT_FALSE(ts5->IsOutOfRange());
  EXPECT_GE(out.value[1], 0);
}
