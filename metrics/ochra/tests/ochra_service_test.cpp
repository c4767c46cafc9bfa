/*
 * Checks colour differences and colour space conversions as callers get them from the service, in
 * places against the calculator underneath. A vector carries its own conditions, so the source
 * space and the difference formula are chosen by the conditions given to the vector, while a
 * conversion names its target space as text. Expected numbers come from a data file, from
 * separately computed tables or from definitions worked out by hand. Further cases fix what
 * happens for black, neutral and unsupported input.
 */
#include "metrics/ochra/ochra_service.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "metrics/ochra/ochra_calculator.h"
#include "metrics/ochra/ochra_exception.h"
#include "metrics/ochra/vocabulary.h"

namespace {

using namespace Norvane::Ochra;
using Norvane::Ochra::Internals::OchraCalculator;

// Everything except the space and the formula stays at its default, so the vectors in these tests
// share the default illumination D65 and the TwoDegree observer.
KvMeasureConditions Space(const std::string& space, const std::string& formula = "CIELab") {
  KvMeasureConditions conditions;
  conditions.SetMeasureCondition(KeyType, space);
  conditions.SetMeasureCondition(KeyDeltaEFormula, formula);
  return conditions;
}

TEST(OchraService, DeltaE2000MatchesThePublishedPairsInBothOrders) {
  std::ifstream file(std::string(SUITE_TEST_DIR) + "/tests/data/ciede2000-pairs.tsv");
  ASSERT_TRUE(file) << "missing CIEDE2000 test data";
  const OchraService service;
  const KvMeasureConditions lab = Space("CIELab", "2000");
  std::string line;
  int pairs = 0;
  while (std::getline(file, line)) {
    // Blank lines and lines starting with # carry no pair and are not counted.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    float l1, a1, b1, l2, a2, b2;
    double expected;
    ASSERT_TRUE(fields >> l1 >> a1 >> b1 >> l2 >> a2 >> b2 >> expected) << line;
    const KvColorVector first(l1, a1, b1, lab);
    const KvColorVector second(l2, a2, b2, lab);
    EXPECT_NEAR(service.GetDeltaE(first, second), expected, 1e-4) << line;
    // CIEDE2000 is symmetric, so swapping the colours must give the same value. CIE94 and CMC are
    // not, as they weight by the first colour.
    EXPECT_NEAR(service.GetDeltaE(second, first), expected, 1e-4) << line;
    ++pairs;
  }
  // The count guards against a shortened or empty file, which would otherwise pass without
  // comparing anything.
  EXPECT_EQ(pairs, 34);
}

// Differences worked out apart from the library, straight from the CIE94
// and CMC(l:c) definitions (the first colour the standard), for hues inside
// and outside CMC's 164..345 degree band, a dark standard below L* 16 and a
// neutral one.
TEST(OchraService, DeltaE94AndCmcMatchIndependentlyComputedValues) {
  // In the first case L* is equal and both chromas are 2.5, so only hue differs: sqrt(12.5) / (1 +
  // 0.015 * 2.5) = 3.4077. The lightness factor has nothing to act on, so both CIE94 columns
  // agree, as do both CMC columns.
  const struct {
    float first[3], second[3];
    double e94, e94Textiles, cmc21, cmc11;
  } cases[] = {
      {{50, 2.5f, 0}, {50, 0, -2.5f}, 3.407744, 3.407744, 4.668530, 4.668530},
      {{50, 10, -20}, {52, 8, -18}, 2.504269, 1.808691, 1.995838, 2.552693},
      {{73, -40.5f, 22.25f}, {70.5f, -37, 28}, 4.695473, 4.166529, 3.714890, 4.067448},
      {{12, 8, -30}, {14.5f, 12, -26}, 4.410052, 3.842012, 5.155065, 6.672792},
      {{90, 0, 0}, {88, 1.5f, -1}, 2.692582, 2.061553, 2.911543, 3.155179},
      {{35, 60, 45}, {37, 55, 50}, 3.872568, 3.463637, 4.897933, 5.273250},
      {{60, -10, -35}, {61, -14, -31}, 3.581162, 3.474870, 3.732458, 3.802276},
  };
  const OchraService service;
  const OchraCalculator calculator;
  for (const auto& c : cases) {
    const KvColorVector a94(c.first[0], c.first[1], c.first[2], Space("CIELab", "94"));
    const KvColorVector aCmc(c.first[0], c.first[1], c.first[2], Space("CIELab", "CMC"));
    // The second colour asks for the plain CIELab formula, so the results also show that the first
    // colour's conditions decide.
    const KvColorVector b(c.second[0], c.second[1], c.second[2], Space("CIELab"));
    SCOPED_TRACE(testing::Message() << c.first[0] << " " << c.first[1] << " " << c.first[2]);
    EXPECT_NEAR(service.GetDeltaE(a94, b), c.e94, 1e-4);
    // Only the lightness factor changes. In the second case dL = 2 adds 4 to the squared sum with
    // factor 1 but 1 with factor 2, taking 2.5043 down to 1.8087.
    EXPECT_NEAR(service.GetDeltaE(a94, b, 2, 1, 1), c.e94Textiles, 1e-4);
    // Without explicit factors CMC runs as 2:1; the next call passes 1:1.
    EXPECT_NEAR(service.GetDeltaE(aCmc, b), c.cmc21, 1e-4);
    EXPECT_NEAR(service.GetDeltaE(aCmc, b, 1, 1), c.cmc11, 1e-4);
    EXPECT_NEAR(calculator.GetDeltaE_CMC(aCmc, b, 1, 1), c.cmc11, 1e-4);
  }
}

TEST(OchraService, Uv1960FollowsItsDefinition) {
  // u = 4X / (X + 15Y + 3Z), v = 6Y / (X + 15Y + 3Z); from xyY the same
  // with the denominator -2x + 12y + 3.
  const struct {
    // The third output is Y, carried over unchanged. For X, Y, Z = 20, 10, 30 the denominator is
    // 20 + 150 + 90 = 260; for x, y = 0.3, 0.4 it is -0.6 + 4.8 + 3 = 7.2.
    const char* space;
    float in[3];
    double u, v, y;
  } cases[] = {
      {"CIEXYZ", {50, 50, 50}, 4.0 / 19.0, 6.0 / 19.0, 50},
      {"CIEXYZ", {20, 10, 30}, 80.0 / 260.0, 60.0 / 260.0, 10},
      {"CIExyY", {0.3f, 0.4f, 25}, 1.2 / 7.2, 2.4 / 7.2, 25},
  };
  const OchraService service;
  for (const auto& c : cases) {
    const KvColorVector uv = service.GetVector(KvColorVector(c.in[0], c.in[1], c.in[2], Space(c.space)), "CIEuvY1960");
    EXPECT_EQ(uv.GetMeasureConditions().GetMeasureCondition(KeyType), "CIEuvY1960");
    EXPECT_NEAR(uv[0], c.u, 1e-6) << c.space;
    EXPECT_NEAR(uv[1], c.v, 1e-6) << c.space;
    EXPECT_NEAR(uv[2], c.y, 1e-6) << c.space;
  }
}

TEST(OchraService, FormulasTakeTheirDefaultsAndRefuseWhatTheyCannotCompute) {
  const OchraService service;
  const OchraCalculator calculator;
  const KvColorVector a(50, 10, -20, Space("CIELab", "CMC"));
  const KvColorVector b(52, 8, -18, Space("CIELab", "CMC"));
  EXPECT_FLOAT_EQ(service.GetDeltaE(a, b), calculator.GetDeltaE_CMC(a, b, 2, 1));
  const KvColorVector a94(50, 10, -20, Space("CIELab", "94"));
  EXPECT_FLOAT_EQ(service.GetDeltaE(a94, b), calculator.GetDeltaE_94(a94, b, 1, 1, 1));
  // A zero factor would end up as a divisor, so the calculator returns the NotComputable marker
  // instead. Callers must test for it before using the number as a difference.
  EXPECT_EQ(calculator.GetDeltaE_94(a94, b, 0, 1, 1), OchraCalculator::NotComputable);
  const KvColorVector plain(50, 10, -20, Space("CIELab"));
  EXPECT_NEAR(service.GetDeltaE(plain, b), std::sqrt(4.0 + 4.0 + 4.0), 1e-5);
  // A formula is refused when the vector's space does not suit it: LABkv on CIELab values, and
  // 2000 on CIELCh values. Neither is converted silently.
  EXPECT_THROW(service.GetDeltaE(KvColorVector(50, 0, 0, Space("CIELab", "LABkv")), b), OchraException);
  EXPECT_THROW(service.GetDeltaE(KvColorVector(50, 0, 0, Space("CIELCh", "2000")), b), OchraException);
}

TEST(OchraService, ConvertsBetweenSpaces) {
  const OchraService service;
  // The white of D65/2 degrees is L* 100 and back.
  const KvColorVector white(95.05f, 100.0f, 108.88f, Space("CIEXYZ"));
  const KvColorVector lab = service.GetVector(white, "CIELab");
  EXPECT_NEAR(lab[0], 100.0, 0.01);
  EXPECT_NEAR(lab[1], 0.0, 0.01);
  EXPECT_NEAR(lab[2], 0.0, 0.01);
  EXPECT_EQ(lab.GetMeasureConditions().GetMeasureCondition(KeyType), "CIELab");
  const KvColorVector back = service.GetVector(lab, "CIEXYZ");
  EXPECT_NEAR(back[0], 95.05, 0.01);
  EXPECT_NEAR(back[2], 108.88, 0.01);

  // Y / Yn is about 1e-6 here. The cube root branch alone would give 116 * 0.01 - 16 = -14.84, so
  // very dark colours need the separate linear branch to keep L* from going negative.
  const KvColorVector dark(0.0001f, 0.0001f, 0.0001f, Space("CIEXYZ"));
  EXPECT_GE(service.GetVector(dark, "CIELab")[0], 0.0f);

  const KvColorVector neutral(50, 0, 0, Space("CIELab"));
  // A neutral colour has no hue angle; the conversion reports 360 and not 0.
  EXPECT_EQ(service.GetVector(neutral, "CIELCh")[2], 360.0f);

  // Black makes the chromaticity quotients 0 / 0, so fixed substitutes are returned, and they
  // differ by space. CIEuvY1976 gives 4/19 and 9/19, the equal-energy point, while CIExyY gives
  // the D65 white, x = 0.3127.
  const KvColorVector black(0, 0, 0, Space("CIEXYZ"));
  const KvColorVector uv = service.GetVector(black, "CIEuvY1976");
  EXPECT_FLOAT_EQ(uv[0], 0.21052632f);
  EXPECT_FLOAT_EQ(uv[1], 0.47368422f);
  const KvColorVector xy = service.GetVector(black, "CIExyY");
  EXPECT_NEAR(xy[0], 95.05 / (95.05 + 100 + 108.88), 1e-4);
  EXPECT_EQ(xy[2], 0.0f);

  try {
    service.GetVector(KvColorVector(50, 10, 10, Space("CIELCh")), "CIEXYZ");
    FAIL();
  } catch (const OchraException& e) {
    EXPECT_STREQ(e.what(), "Conversion not supported from ColorSpace CIELCh to ColorSpace CIEXYZ");
  }
}

TEST(OchraService, RgbEncodingTruncates) {
  const OchraService service;
  const KvColorVector white(100, 0, 0, Space("CIELab"));
  const KvColorVector rgb = service.GetVector(white, "RGB");
  EXPECT_EQ(rgb.GetMeasureConditions().GetMeasureCondition(KeyType), "RGB");
  // Truncation turns a channel that lands just under 255, say 254.99, into 254, so white is only
  // required to reach 254.
  for (std::uint16_t i = 0; i < 3; ++i) EXPECT_GE(rgb[i], 254.0f);
  const KvColorVector black = service.GetVector(KvColorVector(0, 0, 0, Space("CIEXYZ")), "RGB");
  for (std::uint16_t i = 0; i < 3; ++i) EXPECT_EQ(black[i], 0.0f);
}

}  // namespace
