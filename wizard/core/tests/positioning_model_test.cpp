/*
 * Checks the model that turns a measured spectrum into the red, green and blue drive of the
 * display under an instrument, and the functions that turn drive into a place on the picture.
 * Learn feeds a model seven colours of a simulated display; the tests then compare its peaks,
 * gammas and estimates with the drive values that went in. The marker and the gradient picture
 * need no learnt model and are checked with plain numbers.
 */
#include "wizard/core/vx_positioning_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "imaging/formats/pixmap.h"
#include "wizard/core/tests/simulated_display_spectra.h"

namespace {

TVxPositioningModel Learn(const SimulatedDisplay& display) {
  TVxPositioningModel model;
  model.SetBlack(display.Spectrum(0, 0, 0).data());
  model.SetHalfRed(display.Spectrum(128, 0, 0).data());
  model.SetRed(display.Spectrum(255, 0, 0).data());
  model.SetHalfGreen(display.Spectrum(0, 128, 0).data());
  model.SetGreen(display.Spectrum(0, 255, 0).data());
  model.SetHalfBlue(display.Spectrum(0, 0, 128).data());
  // Blue is held back to show that six colours are not enough. This must be an EXPECT: a failing
  // ASSERT returns without a value, which does not compile in a function that returns the model.
  EXPECT_FALSE(model.IsComplete());
  model.SetBlue(display.Spectrum(0, 0, 255).data());
  return model;
}

}  // namespace

TEST(PositioningModel, NothingIsEstimatedUntilAllSevenColoursAreKnown) {
  TVxPositioningModel model;
  const std::vector<double> spectrum(kPositioningBands, 1.0);
  // -1 lies outside the drive range 0 to 255, so a refused estimate that wrote its result anyway
  // would show.
  double rgb[3] = {-1, -1, -1};
  EXPECT_EQ(model.Update(), 0);
  EXPECT_FALSE(model.Estimate(spectrum.data(), rgb));
  EXPECT_EQ(rgb[0], -1);
}

TEST(PositioningModel, PeaksAndGammas) {
  SimulatedDisplay linear;
  // Solves (128 / 255)^e = 0.5, which gives e of about 1.0057. A plain exponent of 1 would give
  // slightly more than half the light at 128 and miss the tight tolerance on the gammas.
  linear.exponent = std::log(0.5) / std::log(128.0 / 255);  // half drive gives half the light
  TVxPositioningModel model = Learn(linear);
  EXPECT_EQ(model.redIndex, 30);
  EXPECT_EQ(model.greenIndex, 15);
  EXPECT_EQ(model.blueIndex, 5);
  for (double gamma : model.gamma) EXPECT_NEAR(gamma, 1.0, 1e-9);
}

TEST(PositioningModel, EstimatesTheDriveUnderTheInstrument) {
  const SimulatedDisplay display;
  const TVxPositioningModel model = Learn(display);
  struct Case {
    double r, g, b;
  } const cases[] = {{200, 50, 90}, {10, 240, 128}, {255, 255, 255}, {64, 0, 192}};
  for (const Case& c : cases) {
    double rgb[3];
    ASSERT_TRUE(model.Estimate(display.Spectrum(c.r, c.g, c.b).data(), rgb));
    // Half drive is 128 of 255, not exactly half: the estimate is within a unit.
    EXPECT_NEAR(rgb[0], c.r, 1.0);
    EXPECT_NEAR(rgb[1], c.g, 1.0);
    EXPECT_NEAR(rgb[2], c.b, 1.0);
  }
  // Darker than black gives 0, brighter than full 255.
  std::vector<double> dark(kPositioningBands, 0.0);
  // Three times the light of full white lies beyond anything learnt. The result is held at the end
  // of the range, which is why these checks ask for exact equality and not for nearness.
  std::vector<double> bright = display.Spectrum(255, 255, 255);
  for (double& band : bright) band *= 3;
  double rgb[3];
  ASSERT_TRUE(model.Estimate(dark.data(), rgb));
  for (double value : rgb) EXPECT_EQ(value, 0.0);
  ASSERT_TRUE(model.Estimate(bright.data(), rgb));
  for (double value : rgb) EXPECT_EQ(value, 255.0);
}

TEST(PositioningModel, MarkerAndPicture) {
  const QsaRect item{10, 20, 110, 220};  // top, left, bottom, right
  // Red runs across and blue down. The item is 200 wide and 100 high, so red 255 gives h = 20 +
  // 200 = 220 and blue 0 gives v = 10; red 127.5 gives h = 20 + 100 = 120.
  const QsaPoint right = VxPositionMarker(item, 255, 0);
  EXPECT_EQ(right.h, 220);
  EXPECT_EQ(right.v, 10);
  const QsaPoint middle = VxPositionMarker(item, 127.5, 255);
  EXPECT_EQ(middle.h, 120);
  EXPECT_EQ(middle.v, 110);

  QsaPixmap* picture = nullptr;
  ASSERT_EQ(VxBuildPositioningPicture(256, 256, nullptr, &picture), kQsaOk);
  uint8_t pixel[3];
  // At 256 x 256 one pixel is one drive unit: column 128 gives red 128, row 64 gives blue 64, and
  // green is 100 throughout.
  ASSERT_EQ(QsaGetPixel(picture, 64, 128, pixel), kQsaOk);
  EXPECT_EQ(pixel[0], 128);
  EXPECT_EQ(pixel[1], 100);
  EXPECT_EQ(pixel[2], 64);
  ASSERT_EQ(QsaGetPixel(picture, 255, 255, pixel), kQsaOk);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[2], 255);
  QsaDisposePixmap(picture);
  EXPECT_EQ(VxBuildPositioningPicture(0, 5, nullptr, &picture), kQsaBadArgument);
}

TEST(PositioningModel, TheOverlayIsFittedIntoTheCentreAsGreen) {
  QsaPixmap* overlay = nullptr;
  ASSERT_EQ(QsaAllocPixmap(&overlay, 10, 10, 0, kQsaSigGray, 8), kQsaOk);
  const uint8_t grey = 55;
  const QsaRect all{0, 0, 10, 10};
  ASSERT_EQ(QsaFillPixmapRect(overlay, &all, &grey), kQsaOk);
  QsaPixmap* picture = nullptr;
  ASSERT_EQ(VxBuildPositioningPicture(100, 50, overlay, &picture), kQsaOk);
  uint8_t pixel[3];
  struct Case {
    int row, column, green;
  } const cases[] = {{25, 50, 200}, {0, 25, 200}, {49, 74, 200}, {25, 24, 100}, {25, 75, 100}};
  // The square overlay grows to the full height of 50 and is centred in the width of 100, so it
  // covers columns 25 to 74. Columns 24 and 75 are the first ones outside and keep the gradient's
  // green of 100; inside, grey 55 becomes 200, which is 255 - 55.
  for (const Case& c : cases) {
    ASSERT_EQ(QsaGetPixel(picture, c.row, c.column, pixel), kQsaOk);
    EXPECT_EQ(pixel[1], c.green) << c.row << ", " << c.column;
  }
  // Building the picture does not take over the overlay, so the caller disposes of both.
  QsaDisposePixmap(picture);
  QsaDisposePixmap(overlay);
}
