#include "colorlib/spaces/color_difference.h"

#include <gtest/gtest.h>

#include <cmath>

#include <fstream>
#include <sstream>
#include <string>

#include "colorlib/spaces/tristimulus.h"

struct DifferenceCase {
  double lab1[3], lab2[3];
  double deltaEab, deltaE94;
};

TEST(ColorDifference, Table) {
  // ΔE*ab, and CIE94 where SC = 1 + 0.045·Cg and SH = 1 + 0.015·Cg.
  const DifferenceCase cases[] = {
      {{50, 10, 10}, {50, 13, 14}, 5, -1},
      {{50, 0, 0}, {53, 0, 0}, 3, 3},             // lightness only
      {{40, 0, 0}, {43, 0, 0}, 3, 3},             // neutrals: equal to ΔE*ab
      {{50, 50, 0}, {50, 60, 0}, 10, 10 / (1 + 0.045 * std::sqrt(3000.0))},
      {{70, 0, 0}, {70, 30, 40}, 50, 50},         // Cg = 0: no weighting
  };
  for (const DifferenceCase& c : cases) {
    EXPECT_NEAR(QsaColorDistance(kQsaSigLab, c.lab1, c.lab2, kQsaSigLab), c.deltaEab, 1e-9);
    if (c.deltaE94 >= 0) {
      EXPECT_NEAR(QsaColorDeltaE94(kQsaSigLab, c.lab1, c.lab2), c.deltaE94, 1e-9);
    }
  }
}

TEST(ColorDifference, PureHueDifferenceIsDividedBySH) {
  double lab1[3], lab2[3];
  QsaCHToAB(50, 30, &lab1[1], &lab1[2]);
  QsaCHToAB(50, 35, &lab2[1], &lab2[2]);
  lab1[0] = lab2[0] = 60;
  double dE = QsaColorDistance(kQsaSigLab, lab1, lab2, kQsaSigLab);
  EXPECT_NEAR(QsaColorDeltaE94(kQsaSigLab, lab1, lab2), dE / 1.75, 1e-9);
}

// The published CIEDE2000 test pairs cover every hue quadrant and the
// neutral axis; the differences of this library must be symmetric on them
// and CIE94 never exceeds ΔE*ab.
TEST(ColorDifference, SymmetricOnPublishedPairs) {
  std::ifstream file(std::string(SUITE_TEST_DIR) + "/tests/data/ciede2000-pairs.tsv");
  ASSERT_TRUE(file.is_open());
  std::string line;
  int pairs = 0;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    double a[3], b[3];
    fields >> a[0] >> a[1] >> a[2] >> b[0] >> b[1] >> b[2];
    double e94 = QsaColorDeltaE94(kQsaSigLab, a, b);
    EXPECT_NEAR(e94, QsaColorDeltaE94(kQsaSigLab, b, a), 1e-12);
    EXPECT_LE(e94, QsaColorDistance(kQsaSigLab, a, b, kQsaSigLab) + 1e-12);
    EXPECT_NEAR(QsaColorDistance(kQsaSigLab, a, b, kQsaSigLab), QsaColorDistance(kQsaSigLab, b, a, kQsaSigLab), 0);
    ++pairs;
  }
  EXPECT_EQ(pairs, 34);
}

TEST(ColorDifference, DistanceInAnotherSpace) {
  // Converted to XYZ first: the XYZ distance of two Lab colours.
  const double lab1[3] = {50, 0, 0}, lab2[3] = {60, 0, 0};
  double xyz1[3], xyz2[3];
  QsaLabToXYZ(lab1, QsaD50White, xyz1);
  QsaLabToXYZ(lab2, QsaD50White, xyz2);
  double expected = std::sqrt((xyz1[0] - xyz2[0]) * (xyz1[0] - xyz2[0]) + (xyz1[1] - xyz2[1]) * (xyz1[1] - xyz2[1]) +
                              (xyz1[2] - xyz2[2]) * (xyz1[2] - xyz2[2]));
  EXPECT_NEAR(QsaColorDistance(kQsaSigLab, lab1, lab2, kQsaSigXYZ), expected, 1e-9);
}

TEST(ColorDifference, AdaptByWhites) {
  const double lab[3] = {55, 12, -34};
  double out[3];
  QsaColorAdaptByWhites(kQsaSigLab, QsaD50White, lab, QsaD50White, out);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], lab[i], 1e-9);
  // Scaling by white ratios in XYZ: the source white lands on the destination white.
  const double d65[3] = {95.047, 100, 108.883};
  const double white[3] = {96.42, 100, 82.49};
  QsaColorAdaptByWhites(kQsaSigXYZ, white, white, d65, out);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], d65[i], 1e-9);
  // No XYZ for the colour: the converter's values are left.
  const double rgb[3] = {1, 2, 3};
  QsaColorAdaptByWhites(kQsaSigRGB, white, rgb, d65, out);
  EXPECT_EQ(out[0], 1);
}
