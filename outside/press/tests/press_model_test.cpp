/*
 * Holds the press model to its parameter text, its physics and its colour weights. The parameter
 * tests start from the kept file and spoil one item at a time to see the matching message. The
 * others use the built-in press or a flat spectrum, so they read no file.
 */
#include "outside/press/press_model.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// A file that cannot be opened gives an empty text, which Parse refuses.
std::string KeptParameters() {
  std::ifstream file(std::string(SUITE_TEST_DIR) + "/fit/fogra39l_press.txt");
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The kept parameter file is the built-in press.
TEST(PressModelParameters, TheKeptFileIsTheBuiltInPress) {
  PressModel read;
  std::string error;
  ASSERT_TRUE(PressModel::Parse(KeptParameters(), &read, &error)) << error;
  const double colours[][4] = {{0, 0, 0, 0}, {100, 0, 0, 0}, {40, 70, 20, 10}, {100, 100, 100, 100}};
  for (const auto& cmyk : colours) {
    const PressSpectrum a = read.Reflectance(cmyk), b = PressModel::Fogra39L().Reflectance(cmyk);
    for (int band = 0; band < kPressBands; ++band) EXPECT_DOUBLE_EQ(a[band], b[band]) << band;
  }
}

TEST(PressModelParameters, TextThatIsNoPressIsRefusedWithItsReason) {
  const std::string kept = KeptParameters();
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = kept;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Each number put in goes ahead of the present ones, so the count is one too many. Take checks
  // counts first, so trapping 5, above its limit of 2, is still reported as a count. A # opens a
  // comment only at the start of a line's first word; after 0.5 it is just no number.
  const struct {
    std::string text;
    const char* reason;
  } cases[] = {
      {"", "press-model 1"},
      {replaced("press-model 1", "press-model 2"), "press-model 1"},
      {replaced("yule_nielsen", "yule"), "\"yule_nielsen\" needs 1 values"},
      {replaced("ink K", "ink X"), "\"ink K\" needs 36 values"},
      {replaced("surface ", "surface 0.01 "), "\"surface\" needs 1 values"},
      {replaced("trapping ", "trapping 5 "), "\"trapping\" needs 4 values"},
      {replaced("uv ", "uv x "), "(uv) holds something other than numbers"},
      {replaced("yule_nielsen ", "yule_nielsen 0.5 #"), "holds something other than numbers"},
      {replaced("yule_nielsen ", "yule_nielsen 1e999 "), "holds something other than numbers"},
  };
  for (const auto& c : cases) {
    PressModel model;
    std::string error;
    EXPECT_FALSE(PressModel::Parse(c.text, &model, &error)) << c.reason;
    EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
  }
  PressModel model;
  std::string error;
  std::string outOfRange = kept;
  // 9 is the length of "\nsurface ". The rest of the line is replaced whole, so the count stays 1
  // and the range check, with its limit of 0.2, has to refuse 0.5.
  const size_t at = outOfRange.find("\nsurface ") + 9;
  outOfRange.replace(at, outOfRange.find('\n', at) - at, "0.5");
  EXPECT_FALSE(PressModel::Parse(outOfRange, &model, &error));
  EXPECT_NE(std::string::npos, error.find("\"surface\" holds a value outside")) << error;
}

// The physics, whatever the fit: more ink reflects less in each band, the
// brightener lights the paper only under ultraviolet, inks shade it.
TEST(PressModelPhysics, InkAbsorbsAndTheBrightenerNeedsUltraviolet) {
  const PressModel& press = PressModel::Fogra39L();
  for (int ink = 0; ink < 4; ++ink) {
    PressSpectrum previous{};
    // A high start lets the 0 percent step pass, which has no step before it.
    previous.fill(2.0);
    for (int percent = 0; percent <= 100; percent += 5) {
      double cmyk[4] = {0, 0, 0, 0};
      cmyk[ink] = percent;
      const PressSpectrum r = press.Reflectance(cmyk);
      for (int band = 0; band < kPressBands; ++band) EXPECT_LE(r[band], previous[band] + 1e-12) << ink << " " << percent;
      previous = r;
    }
  }
  const double paper[4] = {0, 0, 0, 0}, black[4] = {0, 0, 0, 100};
  double withUv[3], withoutUv[3], labWith[3], labWithout[3];
  PressXyz(press.Reflectance(paper, 1.0), withUv);
  PressXyz(press.Reflectance(paper, 0.0), withoutUv);
  PressLab(withUv, labWith);
  PressLab(withoutUv, labWithout);
  EXPECT_LT(labWith[2], labWithout[2] - 0.5);  // bluer with the brightener lit
  double kWith[3], kWithout[3];
  PressXyz(press.Reflectance(black, 1.0), kWith);
  PressXyz(press.Reflectance(black, 0.0), kWithout);
  // Paper and solid black each use a single primary, so surface and paper light cancel in the
  // differences and the brightener's share remains.
  EXPECT_LT(kWith[2] - kWithout[2], (withUv[2] - withoutUv[2]) * 0.2);  // the black ink hides it
}

TEST(PressModelColorimetry, ThePerfectDiffuserIsTheD50White) {
  PressSpectrum white;
  white.fill(1.0);
  double xyz[3], lab[3];
  PressXyz(white, xyz);
  EXPECT_NEAR(96.42, xyz[0], 0.02);
  EXPECT_NEAR(100.0, xyz[1], 0.01);
  EXPECT_NEAR(82.51, xyz[2], 0.03);
  // The spectrum of ones gives the very sums PressLab divides by, so this part holds whatever the
  // weights are; the XYZ figures above test the weights.
  PressLab(xyz, lab);
  EXPECT_NEAR(100, lab[0], 1e-9);
  EXPECT_NEAR(0, lab[1], 1e-9);
  EXPECT_NEAR(0, lab[2], 1e-9);
}

}  // namespace
