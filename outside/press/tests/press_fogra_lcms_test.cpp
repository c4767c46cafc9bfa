// The press against the measurements it was fitted to: FOGRA39L's own
// CIELAB for its own CMYK, the colour differences by lcms2.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "outside/press/press_model.h"

namespace {

struct Patch {
  double cmyk[4];
  cmsCIELab lab;
};

// The data rows of the chart: SAMPLE_ID, CMYK, XYZ, Lab.
std::vector<Patch> ReadFogra() {
  std::ifstream file(FOGRA_CHART);
  std::vector<Patch> patches;
  std::string line;
  bool data = false;
  while (std::getline(file, line)) {
    if (line.rfind("BEGIN_DATA_FORMAT", 0) == 0 || line.rfind("END_DATA_FORMAT", 0) == 0) continue;
    if (line.rfind("BEGIN_DATA", 0) == 0) data = true;
    else if (line.rfind("END_DATA", 0) == 0) break;
    else if (data) {
      std::istringstream in(line);
      double id, xyz[3];
      Patch p;
      if (in >> id >> p.cmyk[0] >> p.cmyk[1] >> p.cmyk[2] >> p.cmyk[3] >> xyz[0] >> xyz[1] >> xyz[2] >> p.lab.L >>
          p.lab.a >> p.lab.b)
        patches.push_back(p);
    }
  }
  return patches;
}

cmsCIELab PressColour(const double cmyk[4]) {
  double xyz[3], lab[3];
  PressXyz(PressModel::Fogra39L().Reflectance(cmyk), xyz);
  PressLab(xyz, lab);
  return cmsCIELab{lab[0], lab[1], lab[2]};
}

TEST(PressAgainstFogra39L, ThePressGivesTheMeasuredColoursOfItsData) {
  const std::vector<Patch> patches = ReadFogra();
  ASSERT_EQ(1617u, patches.size());
  double sum = 0, worst = 0;
  for (const Patch& p : patches) {
    const cmsCIELab model = PressColour(p.cmyk);
    const double de = cmsCIE2000DeltaE(&p.lab, &model, 1, 1, 1);
    sum += de;
    worst = std::max(worst, de);
  }
  const double mean = sum / patches.size();
  std::printf("press against FOGRA39L: mean dE00 %.3f, largest %.3f over %zu patches\n", mean, worst, patches.size());
  EXPECT_LT(mean, 1.5);
  EXPECT_LT(worst, 6.0);
  // The fit script's own model and colour difference gave the same figures.
  std::ifstream kept(std::string(SUITE_TEST_DIR) + "/fit/fogra39l_press.txt");
  const std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  const size_t at = text.find("mean dE00 ");
  ASSERT_NE(std::string::npos, at);
  EXPECT_NEAR(std::atof(text.c_str() + at + 10), mean, 0.002);
  // The paper: the data's own white, bluish from its brightener.
  const cmsCIELab paper = PressColour(patches[0].cmyk);
  EXPECT_LT(cmsCIE2000DeltaE(&patches[0].lab, &paper, 1, 1, 1), 0.5);
}

}  // namespace
