/*
 * Checks the separation record that turns three colour amounts into four inks: fixed results per
 * method, its printed name, predefined settings, the black curve, read-back and loading from a
 * property tree. Records are held by a smart pointer that frees them through the library's own
 * function. Most tests start from a predefined record, change or query it, and compare inks within
 * a small tolerance. The grey axis test instead checks rules that hold for each predefined record,
 * such as the total ink limit.
 */
#include "colorlib/separation/separation_param.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/core/property_text.h"

namespace {

struct ParamDeleter {
  // unique_ptr calls this just for a non-null pointer, so the free function is not handed null
  // from here.
  void operator()(QsaSeparationParam* p) const { QsaSeparationParamFree(p); }
};
using Param = std::unique_ptr<QsaSeparationParam, ParamDeleter>;

Param Predefined(int index) {
  Param p(QsaSeparationParamNew());
  // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void.
  EXPECT_EQ(QsaSeparationParamSetPredefined(p.get(), index), kQsaOk);
  return p;
}

std::string Name(const QsaSeparationParam* p, bool withLimits) {
  // The buffer is left uninitialised, so the call has to terminate it even for a null record,
  // where the tests expect an empty name.
  char text[64];
  QsaSeparationParamName(p, text, sizeof text, withLimits);
  return text;
}

// Taking the array by const reference lets callers pass a braced list of four inks directly.
void ExpectInks(const double* actual, const double (&expected)[4], const std::string& what,
                double tolerance = 1e-9) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " ink " << i;
}

}  // namespace

TEST(Separation, MethodsOnFixedColours) {
  struct Case {
    int16_t type;
    double limits[4];
    double in[3];
    double out[4];
  };
  // Each row gives method, ink limits, input and expected inks. In the PS row black is the
  // smallest input, 30, and is taken from all three: 0, 20, 40. The duplex and triplex MYK rows
  // scale black by its limit of 95: 50 * 0.95 = 47.5 and 20 * 0.95 = 19. In the CMK row the
  // remaining 50 is split 60 to 40, giving 30 and 20.
  const Case cases[] = {
      {kQsaSepSimple, {100, 100, 100, 100}, {0, 0, 0}, {0, 0, 0, 0}},
      {kQsaSepPS, {100, 100, 100, 100}, {30, 50, 70}, {0, 20, 40, 30}},
      {kQsaSepTC40, {100, 100, 100, 100}, {50, 50, 50}, {50, 50, 50, 50}},
      {kQsaSepDuplexCK, {70, 70, 65, 95}, {80, 10, 50}, {80, 0, 0, 47.5}},
      {kQsaSepTriplexMYK, {70, 70, 65, 95}, {20, 10, 50}, {0, 10, 50, 19}},
      // Over the total of 100: K = 50 is kept and C, M share the other 50.
      {kQsaSepTriplexCMK, {25, 25, 0, 50}, {60, 40, 100}, {30, 20, 0, 50}},
      // Without black the core spreads a grey over more colour ink.
      {kQsaSepNoK, {100, 100, 100, 100}, {20, 20, 20}, {25, 25, 25, 0}},
  };
  for (const Case& c : cases) {
    Param p(QsaSeparationParamNew());
    // Black starts at 0 with width 1 and there are no curve points, so the methods run without a
    // black curve.
    ASSERT_EQ(QsaSeparationParamSetup(p.get(), c.type, 0, 1, c.limits[0], c.limits[1], c.limits[2], c.limits[3], 0,
                                      nullptr, nullptr),
              kQsaOk);
    double out[4];
    QsaSeparationParamSeparate(p.get(), c.in[0], c.in[1], c.in[2], out);
    ExpectInks(out, c.out, Name(p.get(), false));
  }
  double out[4];
  // A null record is allowed and gives the same inks as the default separation.
  QsaSeparationParamSeparate(nullptr, 40, 40, 40, out);
  double expected[4];
  QsaSeparateDefault(40, 40, 40, expected);
  ExpectInks(out, {expected[0], expected[1], expected[2], expected[3]}, "null record");
}

TEST(Separation, Names) {
  Param gcr = Predefined(0);
  // The parts are method, black start, black width in percent and total ink, here 90 + 70 + 65 +
  // 95 = 320. Asking for limits replaces the total by the four single values.
  EXPECT_EQ(Name(gcr.get(), false), "GCR2-0-100-320");
  EXPECT_EQ(Name(gcr.get(), true), "GCR2-0-100-90/70/65/95");
  gcr->type = kQsaSepNoK;
  // Without black the total leaves out its 95: 90 + 70 + 65 = 225.
  EXPECT_EQ(Name(gcr.get(), true), "NoK-225");
  // A type the library does not know is named "Untitled", and a width of 0.5 is printed as 50.
  gcr->type = 42;
  gcr->widthK = 0.5;
  EXPECT_EQ(Name(gcr.get(), false), "Untitled-0-50-320");
  EXPECT_EQ(Name(nullptr, false), "");
  // Six bytes hold five characters and the terminator, so a long name is cut and still terminated.
  char small[6];
  QsaSeparationParamName(gcr.get(), small, sizeof small, false);
  EXPECT_STREQ(small, "Untit");
}

TEST(Separation, PredefinedAndDerivedLimits) {
  Param fresh(QsaSeparationParamNew());
  EXPECT_EQ(fresh->limit.valid, 0);
  EXPECT_EQ(fresh->type, kQsaSepSimple);
  // A new record allows 100 of each ink, hence 400 in total.
  EXPECT_EQ(QsaSeparationParamTotalInkLimit(fresh.get()), 400);

  EXPECT_EQ(Predefined(0)->limit.valid, 1);
  EXPECT_EQ(Predefined(1)->limit.valid, 0);

  EXPECT_EQ(QsaSeparationParamSetPredefined(fresh.get(), 8), kQsaBadArgument);
  EXPECT_EQ(QsaSeparationParamSetPredefined(nullptr, 0), kQsaBadArgument);
  // Index -1 is accepted and gives the plain Simple record, unlike 8, which is refused.
  EXPECT_EQ(QsaSeparationParamSetPredefined(fresh.get(), -1), kQsaOk);
  EXPECT_EQ(Name(fresh.get(), true), "Simple-0-100-100/100/100/100");
}

TEST(Separation, GcrAndMaximumBlackStayWithinLimits) {
  for (int index = 0; index < kQsaPredefinedSeparations; ++index) {
    Param p = Predefined(index);
    const double total = QsaSeparationParamTotalInkLimit(p.get());
    // Starts below any possible black, so the first grey passes the growth check.
    double previousK = -1;
    // Equal amounts of all three inputs, from white to full grey in steps of 5. The 1e-9 in the
    // checks below absorbs rounding only.
    for (double g = 0; g <= 100; g += 5) {
      double out[4];
      QsaSeparationParamSeparate(p.get(), g, g, g, out);
      EXPECT_LE(out[0] + out[1] + out[2] + out[3], total + 1e-9) << index << " " << g;
      EXPECT_LE(out[3], p->maxK + 1e-9);
      EXPECT_GE(out[3], previousK - 1e-9) << "black grows along the grey axis";
      previousK = out[3];
    }
    double white[4];
    QsaSeparationParamSeparate(p.get(), 0, 0, 0, white);
    ExpectInks(white, {0, 0, 0, 0}, Name(p.get(), false));
  }
  // Maximum black starting at 5: full black at full grey.
  Param maxK = Predefined(6);
  double out[4];
  QsaSeparationParamSeparate(maxK.get(), 100, 100, 100, out);
  EXPECT_NEAR(out[3], 100, 1e-9);
}

TEST(Separation, BlackCurve) {
  Param p = Predefined(4);
  double plain[4];
  QsaSeparationParamSeparate(p.get(), 60, 50, 40, plain);

  // Points on the method's own black change nothing.
  int32_t n = 0;
  const double onBase[] = {0, 100};
  double baseEnd[4];
  QsaSeparationParamSeparate(p.get(), 100, 100, 100, baseEnd);
  // The end point uses the black that the method itself gives at full grey, measured just above,
  // so the curve starts and ends on the method's own black.
  const double onBaseY[] = {0, baseEnd[3]};
  ASSERT_EQ(QsaSeparationParamSetCurve(2, p.get(), onBase, onBaseY), kQsaOk);
  double same[4];
  QsaSeparationParamSeparate(p.get(), 60, 50, 40, same);
  // Within the tolerance of the bisection that locates the black.
  ExpectInks(same, {plain[0], plain[1], plain[2], plain[3]}, "curve on its base", 1e-5);

  // A raised middle point adds black.
  const double xs[] = {0, 50, 100};
  const double ys[] = {0, 80, 100};
  ASSERT_EQ(QsaSeparationParamSetCurve(3, p.get(), xs, ys), kQsaOk);
  double raised[4];
  QsaSeparationParamSeparate(p.get(), 60, 50, 40, raised);
  // The margin of 1 is far above the 1e-5 allowed for bisection, so only a real change passes.
  EXPECT_GT(raised[3], plain[3] + 1);

  double gotX[32], gotY[32];
  // Holds the size of both arrays before the call and the number of curve points after it.
  n = 32;
  ASSERT_EQ(QsaSeparationParamGet(p.get(), nullptr, nullptr, nullptr, nullptr, &n, gotX, gotY), kQsaOk);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(gotY[1], 80);

  // The copy owns its curve.
  Param copy(QsaSeparationParamCopy(p.get()));
  ASSERT_NE(copy->blackCurve, nullptr);
  EXPECT_NE(copy->blackCurve, p->blackCurve);
  // Zero points with null arrays remove the curve from the record. The copy must still give the
  // raised black afterwards, which it could not do if both shared one curve.
  ASSERT_EQ(QsaSeparationParamSetCurve(0, p.get(), nullptr, nullptr), kQsaOk);
  EXPECT_EQ(p->blackCurve, nullptr);
  double fromCopy[4];
  QsaSeparationParamSeparate(copy.get(), 60, 50, 40, fromCopy);
  EXPECT_DOUBLE_EQ(fromCopy[3], raised[3]);

  // More than 32 points are refused; the curve stays as it was.
  double many[33] = {};
  EXPECT_EQ(QsaSeparationParamSetCurve(33, copy.get(), many, many), kQsaBadArgument);
  EXPECT_EQ(copy->blackCurve->pointCount[0], 3);
}

TEST(Separation, Get) {
  Param p = Predefined(2);
  int16_t type = 0;
  double startK = 0, widthK = 0, limits[4] = {};
  // Starts at a value that differs from the expected 0, so the check proves that the call writes
  // the count. The point arrays may be null.
  int32_t n = 5;
  EXPECT_EQ(QsaSeparationParamGet(p.get(), &type, &startK, &widthK, limits, &n, nullptr, nullptr), kQsaOk);
  EXPECT_EQ(type, kQsaSepGCR4);
  EXPECT_EQ(startK, 5);
  EXPECT_EQ(widthK, 1);
  EXPECT_EQ(limits[1], 45);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(QsaSeparationParamGet(nullptr, &type, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            kQsaBadArgument);
}

TEST(Separation, FromSettings) {
  Param p = Predefined(0);
  QsaPropertyTree* tree = QsaNewPropertyTree();
  // The tree is still empty, so there are no separation settings to take, and that is reported as
  // cancelled.
  EXPECT_EQ(QsaSeparationParamFromSettings(p.get(), tree), kQsaCancelled);
  // Numbers may be written with or without quotes. WidthK and the colour limits are left out on
  // purpose, to see what the record holds for them afterwards.
  const std::string text = "Separation = {\n\tSepID = 3\n\tStartK = 12.5\n\tMaxK = \"80\"\n}\n";
  ASSERT_EQ(QsaReadPropertyTreeFromMemory(tree, text.data(), text.size()), kQsaOk);
  ASSERT_EQ(QsaSeparationParamFromSettings(p.get(), tree), kQsaOk);
  EXPECT_EQ(p->type, kQsaSepUCR);
  EXPECT_EQ(p->startK, 12.5);
  EXPECT_EQ(p->widthK, 1);
  EXPECT_EQ(p->maxK, 80);
  // The missing colour limits share what black leaves of a total of 360: (360 - 80) / 3 is about
  // 93.33 each.
  EXPECT_NEAR(p->maxC, (360 - 80) / 3.0, 1e-12);
  EXPECT_EQ(p->limit.valid, 1);  // derived values are kept
  QsaDisposePropertyTree(tree, true);
}
