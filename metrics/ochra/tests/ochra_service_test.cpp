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
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    float l1, a1, b1, l2, a2, b2;
    double expected;
    ASSERT_TRUE(fields >> l1 >> a1 >> b1 >> l2 >> a2 >> b2 >> expected) << line;
    const KvColorVector first(l1, a1, b1, lab);
    const KvColorVector second(l2, a2, b2, lab);
    EXPECT_NEAR(service.GetDeltaE(first, second), expected, 1e-4) << line;
    EXPECT_NEAR(service.GetDeltaE(second, first), expected, 1e-4) << line;
    ++pairs;
  }
  EXPECT_EQ(pairs, 34);
}

TEST(OchraService, FormulasTakeTheirDefaultsAndRefuseWhatTheyCannotCompute) {
  const OchraService service;
  const OchraCalculator calculator;
  const KvColorVector a(50, 10, -20, Space("CIELab", "CMC"));
  const KvColorVector b(52, 8, -18, Space("CIELab", "CMC"));
  EXPECT_FLOAT_EQ(service.GetDeltaE(a, b), calculator.GetDeltaE_CMC(a, b, 2, 1));
  const KvColorVector a94(50, 10, -20, Space("CIELab", "94"));
  EXPECT_FLOAT_EQ(service.GetDeltaE(a94, b), calculator.GetDeltaE_94(a94, b, 1, 1, 1));
  EXPECT_EQ(calculator.GetDeltaE_94(a94, b, 0, 1, 1), OchraCalculator::NotComputable);
  const KvColorVector plain(50, 10, -20, Space("CIELab"));
  EXPECT_NEAR(service.GetDeltaE(plain, b), std::sqrt(4.0 + 4.0 + 4.0), 1e-5);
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

  const KvColorVector dark(0.0001f, 0.0001f, 0.0001f, Space("CIEXYZ"));
  EXPECT_GE(service.GetVector(dark, "CIELab")[0], 0.0f);

  const KvColorVector neutral(50, 0, 0, Space("CIELab"));
  EXPECT_EQ(service.GetVector(neutral, "CIELCh")[2], 360.0f);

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
  for (std::uint16_t i = 0; i < 3; ++i) EXPECT_GE(rgb[i], 254.0f);
  const KvColorVector black = service.GetVector(KvColorVector(0, 0, 0, Space("CIEXYZ")), "RGB");
  for (std::uint16_t i = 0; i < 3; ++i) EXPECT_EQ(black[i], 0.0f);
}

}  // namespace
