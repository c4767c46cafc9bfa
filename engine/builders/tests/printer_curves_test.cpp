// The printer's curve sets: ink linearisation from the printer model's
// predictions, the copies the writers use, and the connection-space curves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "colorlib/spaces/tristimulus.h"
#include "engine/api/tsmcore.h"
#include "engine/api/tsm_handle.h"
#include "engine/builders/printer_curves.h"
#include "engine/models/channel_curve_setup.h"

namespace {

using Set = QsaMeasDataPtr;

// A printer of three inks (0..100) on a 5 x 5 x 5 chart: ink i absorbs
// mostly tristimulus channel i in proportion to its amount; a zero strength
// makes an ink without effect.
struct Chart {
  // The two sets run in parallel: patch i of lab is the colour of patch i of device. The chart
  // owns both.
  Set device, lab;
};

// Paper is 90 % of the D50 white. Each ink then multiplies every channel by what it lets through:
// at full strength ink 0 at 100 leaves 15 % of X and 90 % of Y and Z. As the factors multiply,
// inks overprint in any order with the same result.
void PrintedLab(const double* device, const double* strength, double* lab) {
  double xyz[3];
  for (int c = 0; c < 3; ++c) {
    xyz[c] = QsaD50White[c] * 0.9;
    for (int ink = 0; ink < 3; ++ink)
      xyz[c] *= 1 - strength[ink] * (ink == c ? 0.85 : 0.1) * device[ink] / 100;
  }
  QsaColorConvertTristimulus(kQsaSigXYZ, xyz, kQsaSigLab, lab);
}

// The plain Euclidean distance in Lab, used below as the measure of a colour step.
double Distance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Patches come in steps of 25 with the last ink fastest, so the amounts (25a, 25b, 25c) are patch
// 25a + 5b + c. Tests use this to find a patch by its index.
Chart MakeChart(icColorSpaceSignature space, const double* strength) {
  Chart chart{Set(QsaMeasDataNew(space, 125, 0)), Set(QsaMeasDataNew(kQsaSigLab, 125, 0))};
  for (int i = 0; i < 125; ++i) {
    double device[10] = {25.0 * (i / 25), 25.0 * (i / 5 % 5), 25.0 * (i % 5)}, lab[10] = {};
    PrintedLab(device, strength, lab);
    QsaMeasDataSetPatch(chart.device.get(), i, device);
    QsaMeasDataSetPatch(chart.lab.get(), i, lab);
  }
  return chart;
}

constexpr double kFullStrength[3] = {1, 1, 1};

// Checks the ends and the order of the curves first, then their shape against the same ink formula
// that made the chart.
TEST(PrinterCurves, LinearisationRunsInEqualColourSteps) {
  const double strengths[3] = {1, 1, 0};  // the third ink changes nothing
  Chart chart = MakeChart(kQsaSig3Color, strengths);
  QsaChannelCurveRec curves{};
  ASSERT_EQ(TsmLinearizationCurve(chart.device.get(), chart.lab.get(), &curves), kQsaOk);
  EXPECT_EQ(curves.kind, kQsaCurvePoints);
  EXPECT_EQ(curves.channelCount, 3);
  for (int c = 0; c < 3; ++c) {
    const double* x = curves.points.x[c];
    const double* y = curves.points.y[c];
    ASSERT_EQ(curves.points.pointCount[c], kTsmRampSteps);
    EXPECT_EQ(x[0], 0);
    EXPECT_EQ(x[kTsmRampSteps - 1], 1);
    EXPECT_EQ(y[0], 0);
    EXPECT_EQ(y[kTsmRampSteps - 1], 1);
    // The curves must not fall, or two ink amounts would share one linearised value and the curve
    // could not be inverted.
    for (int i = 1; i < kTsmRampSteps; ++i) EXPECT_GE(y[i], y[i - 1]) << c << " " << i;
  }
  // At half coverage (a chart patch) the curve gives that patch's share of
  // the paper-to-solid colour difference; the ink without effect gets the
  // straight ramp.
  const double paperDevice[3] = {0, 0, 0}, halfDevice[3] = {50, 0, 0}, solidDevice[3] = {100, 0, 0};
  double paper[3], half[3], solid[3];
  PrintedLab(paperDevice, strengths, paper);
  PrintedLab(halfDevice, strengths, half);
  PrintedLab(solidDevice, strengths, solid);
  // The path runs over the half patch, so its two pieces are added instead of taking the straight
  // paper-to-solid distance, which would be shorter in a curved colour space.
  const double share = Distance(paper, half) / (Distance(paper, half) + Distance(half, solid));
  // Guards the test itself: a straight ramp would give 0.5 here, so a share below 0.4 makes sure
  // that the next check can tell a real linearisation from none.
  EXPECT_LT(share, 0.4);
  // Index 25 stands for half coverage and is tied to the value of kTsmRampSteps; another step
  // count needs another index.
  EXPECT_NEAR(curves.points.y[0][25], share, 0.02);
  for (int i = 0; i < kTsmRampSteps; ++i) EXPECT_NEAR(curves.points.y[2][i], curves.points.x[2][i], 0.02) << i;
}

TEST(PrinterCurves, RampStepsFollowThePaperToSolidDistance) {
  Chart chart = MakeChart(kQsaSigCMY, kFullStrength);
  double x[kTsmRampSteps], y[kTsmRampSteps];
  // Channel 1 is magenta. The ramp is in device units, 0 to 100, and in colour differences,
  // whereas the linearisation curves above run from 0 to 1 on both axes.
  ASSERT_EQ(TsmMeasureRampStep(chart.device.get(), chart.lab.get(), 1, kTsmRampSteps, x, y), kQsaOk);
  EXPECT_EQ(x[0], 0);
  EXPECT_EQ(x[kTsmRampSteps - 1], 100);
  EXPECT_NEAR(y[0], 0, 1e-9);
  // Past the blended start the steps are the distance shares on the full distance's scale.
  double paper[10], solid[10];
  QsaMeasDataGetPatch(chart.lab.get(), 0, paper);
  // 20 = 0 * 25 + 4 * 5 + 0, so the amounts are 0, 100 and 0.
  QsaMeasDataGetPatch(chart.lab.get(), 20, solid);  // magenta at 100
  const double range = Distance(paper, solid);
  EXPECT_NEAR(y[kTsmRampSteps - 1], range, 0.01 * range);
  EXPECT_EQ(TsmMeasureRampStep(nullptr, chart.lab.get(), 1, kTsmRampSteps, x, y), kQsaBadArgument);
}

struct HandleDeleter {
  void operator()(TsmHandle* handle) const { TSMExit(handle); }
};

// A printer session with the chart as its working and table sets.
std::unique_ptr<TsmHandle, HandleDeleter> PrinterSession(const Chart& chart) {
  std::unique_ptr<TsmHandle, HandleDeleter> handle(TSMInit(kTsmPrinter));
  TsmSession* session = handle->session;
  session->handle = handle.get();
  session->deviceColorSpace = QsaMeasDataGetColorSpace(chart.device.get());
  session->pcs = kQsaSigLab;
  // The session gets duplicates, so the chart stays the owner of its own sets and can outlive the
  // handle or go before it.
  session->deviceWorkingSet = QsaMeasDataDuplicate(chart.device.get());
  session->colorimetricSet = QsaMeasDataDuplicate(chart.lab.get());
  session->perceptualSet = QsaMeasDataDuplicate(chart.lab.get());
  // The view is the same set as the working set, not another copy.
  handle->deviceView = session->deviceWorkingSet;
  for (int16_t& grid : session->gridSize) grid = 17;
  return handle;
}

TEST(PrinterCurves, PrinterCurveSetsAndTheirCopies) {
  Chart chart = MakeChart(kQsaSigCMY, kFullStrength);
  auto handle = PrinterSession(chart);
  TsmSession* session = handle->session;
  ASSERT_EQ(TsmBuildPrinterCurves(session), kQsaOk);
  EXPECT_EQ(session->curvesA.kind, kQsaCurvePoints);
  EXPECT_EQ(session->curvesG.kind, kQsaCurvePoints);
  // The copies are compared byte for byte over the whole record, so flags and point arrays have to
  // match as well as the kind.
  EXPECT_EQ(std::memcmp(&session->curvesA, &session->curvesB, sizeof session->curvesA), 0);
  EXPECT_EQ(std::memcmp(&session->curvesG, &session->curvesH, sizeof session->curvesG), 0);

  // An RGB printer keeps its device-side curves.
  QsaChannelCurveSet(&session->curvesA, kQsaCurveIdentity, 0, nullptr);
  session->deviceColorSpace = kQsaSigRGB;
  ASSERT_EQ(TsmBuildPrinterCurves(session), kQsaOk);
  EXPECT_EQ(session->curvesA.kind, kQsaCurveIdentity);
}

TEST(PrinterCurves, ConnectionSpaceCurvesOnlyForLab) {
  Chart chart = MakeChart(kQsaSigCMY, kFullStrength);
  auto handle = PrinterSession(chart);
  TsmSession* session = handle->session;
  const double gammas[3] = {2, 2, 2};
  for (uint32_t pcs : {kQsaSigXYZ, kQsaSigLab}) {
    session->pcs = pcs;
    // curvesD starts as gamma and the other two as identity, so a changed kind shows which curves
    // the builders wrote. For Lab, C and F become point curves and D is reset to identity; for XYZ
    // all three stay as set here.
    QsaSetGammaChannelCurves(&session->curvesD, 3, gammas, 0);
    QsaResetChannelCurves(&session->curvesC);
    QsaResetChannelCurves(&session->curvesF);
    ASSERT_EQ(TsmBuildPerceptualPcsCurves(session, nullptr), kQsaOk);
    ASSERT_EQ(TsmBuildColorimetricPcsCurves(session), kQsaOk);
    const int16_t built = pcs == kQsaSigLab ? kQsaCurvePoints : kQsaCurveIdentity;
    EXPECT_EQ(session->curvesC.kind, built);
    EXPECT_EQ(session->curvesF.kind, built);
    EXPECT_EQ(session->curvesD.kind, pcs == kQsaSigLab ? kQsaCurveIdentity : kQsaCurveGamma);
  }
}

TEST(PrinterCurves, PredictedXYZOfAMeasuredPatch) {
  Chart chart = MakeChart(kQsaSigCMY, kFullStrength);
  double device[10] = {50, 25, 75}, lab[10], xyz[3], sum = 0;
  // The amounts 50, 25 and 75 are steps 2, 1 and 3 of the chart, so this is the measured colour of
  // exactly that patch.
  QsaMeasDataGetPatch(chart.lab.get(), 2 * 25 + 1 * 5 + 3, lab);
  QsaColorConvertTristimulus(kQsaSigLab, lab, kQsaSigXYZ, xyz);
  // The sum output is X + Y + Z of the prediction. On a chart patch the prediction has to give
  // back the measurement almost exactly, hence the small tolerance.
  ASSERT_EQ(TsmPredictXYZ(chart.lab.get(), chart.device.get(), device, &sum), kQsaOk);
  EXPECT_NEAR(sum, xyz[0] + xyz[1] + xyz[2], 1e-3);
  // The sum is optional and null is accepted for it; a null colour set is refused.
  EXPECT_EQ(TsmPredictXYZ(chart.lab.get(), chart.device.get(), device, nullptr), kQsaOk);
  EXPECT_EQ(TsmPredictXYZ(nullptr, chart.device.get(), device, &sum), kQsaBadArgument);
}

}  // namespace
