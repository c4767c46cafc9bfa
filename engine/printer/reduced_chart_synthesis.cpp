/*
 * Turns a finished reduced-chart model into extra measurement patches and adjusts the lightness of
 * their greys. A fixed design of device values is run through the model's final table, and device
 * values and predicted CIELAB are appended to two parallel sets, where the same index means the
 * same patch. A separate step then shifts near-neutral patches by a curve, measured ones towards
 * it and modelled ones by the opposite amount. The shift is made in place, so running that step
 * twice shifts the patches twice.
 */
#include "engine/printer/reduced_chart_synthesis.h"

#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/printer/reduced_chart.h"

namespace {

// Levels of the design.
constexpr int kRGBGrid = 8, kRGBShadow = 4, kRGBGreys = 65, kCMYKGrid = 5, kCMYKBlackLevels = 4;
constexpr int kCMYKGreys = 20, kCMYKGreyBlacks = 5;
// The measured RGB patches refined: 0 .. 41.
constexpr int kRefinedPatchLimit = 43;
// Room made in the sets: an upper bound of the design's size.
constexpr int kRGBGrowth = 709, kCMYKGrowth = 745;

// Halves go up, so 2.5 gives 3.
int Nearest(double x) { return static_cast<int>(std::floor(x + 0.5)); }

// sqrt(sum (v - mean)^2) over three values.
double Spread(const double* v) {
  // Takes the first three channels; K has no part in how neutral a patch counts.
  const double mean = (v[0] + v[1] + v[2]) / 3;
  double sum = 0;
  for (int c = 0; c < 3; ++c) sum += (v[c] - mean) * (v[c] - mean);
  return std::sqrt(sum);
}

// The weight of the refinement: 1 for a pure grey, falling to 0 at a
// spread of 200.
double NeutralWeight(double spread) {
  // A spread of 50 gives 0.75. Pure red on 0..255 has a spread of 208 and gets 0, but on 0..100
  // values the spread stays below 82, so the weight does not fall under 0.59.
  return spread < 200 ? 1 - spread / 200 : 0;
}

// Takes the nearest entry without interpolating: a lightness of 35.4 reads entry 35. The clamp
// keeps lightnesses outside the curve on its end entries.
double CurveAt(const double* curve, double lightness) {
  return curve[std::clamp(Nearest(lightness), 0, kQsaRefinementCurveLength - 1)];
}

// How far the curve lies from a lightness, weighed by how near the device
// values are to neutral: measured patches move by it, the model's by its
// opposite.
double Refinement(const double* device, double lightness, const double* curve) {
  // A pure grey at lightness 35 with a curve value of 40.25 gives 5.25: a measured patch goes to
  // 40.25, a modelled one to 29.75.
  return NeutralWeight(Spread(device)) * (CurveAt(curve, lightness) - lightness);
}

// Moves the lightness of the patches from first on away from the curve.
QsaStatus MoveModelGreys(const QsaMeasData* deviceSet, QsaMeasData* colourSet, int first, const double* curve) {
  QsaStatus status = kQsaOk;
  // Runs to the end of the colour set, so the device set must hold a patch for every index. A
  // failure stops the loop and leaves the earlier patches moved.
  for (int i = first; i < QsaMeasDataGetCount(colourSet) && status == kQsaOk; ++i) {
    double device[10] = {}, colour[10] = {};
    status = QsaMeasDataGetPatch(deviceSet, i, device);
    if (status == kQsaOk) status = QsaMeasDataGetPatch(colourSet, i, colour);
    if (status != kQsaOk) break;
    colour[0] = std::min(colour[0], 100.0);
    colour[0] -= Refinement(device, colour[0], curve);
    status = QsaMeasDataSetPatch(colourSet, i, colour);
  }
  return status;
}

// The six near-neutral series of v with w = floor(0.9 v).
void AppendNearNeutral(double v, int series, double k, std::vector<std::array<double, 4>>* design) {
  // For v = 20 the lowered value is 18, for 240 it is 216. The series lower one or two of the
  // three channels, covering the six possible casts around a grey.
  const double w = std::floor(0.9 * v);
  const double points[6][3] = {{v, v, w}, {v, w, w}, {v, w, v}, {w, w, v}, {w, v, v}, {w, v, w}};
  design->push_back({points[series][0], points[series][1], points[series][2], k});
}

void AppendRGBDesign(std::vector<std::array<double, 4>>* design) {
  // The 8-point cube without its greys, 512 - 8 = 504 patches; the finer grey ramp below supplies
  // those.
  for (int r = 0; r < kRGBGrid; ++r)
    for (int g = 0; g < kRGBGrid; ++g)
      for (int b = 0; b < kRGBGrid; ++b)
        if (r != g || g != b) design->push_back({r * 255.0 / 7, g * 255.0 / 7, b * 255.0 / 7, 0});
  for (int r = 0; r < kRGBShadow; ++r)
    for (int g = 0; g < kRGBShadow; ++g)
      for (int b = 0; b < kRGBShadow; ++b) {
        // The shadow cube reaches from 0 to about 27 in steps of 9.1. Leaving out its two end
        // greys makes 62 patches; black comes with the grey ramp.
        const bool skipped = r == g && g == b && (r == 0 || r == kRGBShadow - 1);
        if (!skipped) design->push_back({r * 255.0 / 28, g * 255.0 / 28, b * 255.0 / 28, 0});
      }
  // 65 greys and 6 x 12 near-neutral patches bring the RGB design to 703, within kRGBGrowth. A
  // change to these loops must keep to that bound.
  for (int j = 0; j < kRGBGreys; ++j) design->push_back({j * 255.0 / 64, j * 255.0 / 64, j * 255.0 / 64, 0});
  for (int series = 0; series < 6; ++series)
    for (int v = 20; v <= 240; v += 20) AppendNearNeutral(v, series, 0, design);
}

void AppendCMYKDesign(std::vector<std::array<double, 4>>* design) {
  // 5 x 5 x 5 colours at four K levels, less the five greys at K = 0, make 495 patches. The 100
  // greys and 150 near-neutral ones that follow bring the total to 745, exactly kCMYKGrowth, so
  // any added level needs a larger bound.
  for (int c = 0; c < kCMYKGrid; ++c)
    for (int m = 0; m < kCMYKGrid; ++m)
      for (int y = 0; y < kCMYKGrid; ++y)
        for (int k = 0; k < kCMYKBlackLevels; ++k)
          if (k != 0 || c != m || m != y) design->push_back({c * 25.0, m * 25.0, y * 25.0, k * 100.0 / 3});
  for (int l = 0; l < kCMYKGreyBlacks; ++l)
    for (int j = 0; j < kCMYKGreys; ++j) design->push_back({j * 100.0 / 19, j * 100.0 / 19, j * 100.0 / 19, l * 25.0});
  for (int series = 0; series < 6; ++series)
    for (int l = 0; l < kCMYKGreyBlacks; ++l)
      for (int v = 20; v <= 100; v += 20) AppendNearNeutral(v, series, l * 25.0, design);
}

// CMYK sets start from the synthetic patches alone.
QsaStatus DeleteMeasuredPatches(QsaMeasData* set) {
  QsaStatus status = kQsaOk;
  // Deletes from the end so that the indexes still to be visited do not shift.
  for (int i = QsaMeasDataGetCount(set) - 1; i >= 0 && status == kQsaOk; --i) status = QsaMeasDataDeletePatch(set, i);
  return status;
}

// The design gives RGB on 0..255 and CMYK on 0..100, so the model's scale8Bit has to agree with
// its channel count. Patches appended before a failure stay in the sets.
QsaStatus AppendDesign(const QsaReducedChartModel* model, QsaMeasData* deviceSet, QsaMeasData* colourSet) {
  const bool rgb = model->deviceChannels == 3;
  QsaStatus status = QsaMeasDataGrow(deviceSet, rgb ? kRGBGrowth : kCMYKGrowth);
  if (status == kQsaOk) status = QsaMeasDataGrow(colourSet, rgb ? kRGBGrowth : kCMYKGrowth);
  for (const std::array<double, 4>& point : QsaSyntheticDesign(model->deviceChannels)) {
    if (status != kQsaOk) break;
    const double device[10] = {point[0], point[1], point[2], point[3]};
    double colour[10] = {};
    // Evaluated without refinement, because QsaRefineSynthesizedGrey moves these patches later.
    status = QsaEvaluateReducedChartModel(model, device, colour, false, nullptr);
    if (status == kQsaOk) status = QsaMeasDataAppendPatch(deviceSet, device);
    if (status == kQsaOk) status = QsaMeasDataAppendPatch(colourSet, colour);
  }
  return status;
}

}  // namespace

// Knots are on 0..1 and the curve on 0..100. The refined knots lift the dark end, 0 to 4, 10 to
// 12, 35 to 40.25 and 50 to 51.5, and leave 75 and 100 in place; without refineGrey the knots map
// to themselves.
QsaStatus QsaFillRefinementCurve(bool refineGrey, double curve[kQsaRefinementCurveLength]) {
  const double xs[6] = {0, 0.1, 0.35, 0.5, 0.75, 1};
  const double refined[6] = {0.04, 0.12, 0.4025, 0.515, 0.75, 1};
  return QsaSplineCurveFill(6, xs, refineGrey ? refined : xs, kQsaRefinementCurveLength, curve, 100, 1);
}

// Any channel count other than 3 gets the CMYK design. The fourth value is K, and 0 for RGB.
std::vector<std::array<double, 4>> QsaSyntheticDesign(int deviceChannels) {
  std::vector<std::array<double, 4>> design;
  if (deviceChannels == 3)
    AppendRGBDesign(&design);
  else
    AppendCMYKDesign(&design);
  return design;
}

QsaStatus QsaEvaluateReducedChartModel(const QsaReducedChartModel* model, const double* deviceValues, double out[3],
                                       bool refine, const double* curve) {
  if (!model || !model->finalTable || !deviceValues || !out) return kQsaBadArgument;
  const int channels = model->deviceChannels;
  if (channels < 1 || channels > 4) return kQsaBadArgument;
  const double* last = model->stageCount > 0 ? model->deviceToGrid[model->stageCount - 1] : nullptr;
  double scaled[4] = {}, at[4] = {};
  for (int c = 0; c < channels; ++c) {
    // Device values are brought to 0..255 and then rounded to a whole curve entry, so the result
    // moves in steps: a CMYK value of 33 becomes 84.15, entry 84, and with an identity curve the
    // position 0.329.
    scaled[c] = std::clamp(deviceValues[c] * (model->scale8Bit ? 1.0 : 2.55), 0.0, 255.0);
    const int index = Nearest(scaled[c]);
    at[c] = (last ? last[index] : index) / 255.0;
  }
  double normalised[3] = {};
  const QsaStatus status = QsaInterpolateReducedTable(model->finalTable, channels, model->outputGrid, at, normalised);
  if (status != kQsaOk) return status;
  out[0] = std::min(100 * normalised[0], 100.0);
  // Undoes the a and b offset: 0.5 gives 0.
  out[1] = std::min(256 * normalised[1] - 128, 255.0);
  out[2] = std::min(256 * normalised[2] - 128, 255.0);
  // Subtracted, since this is a modelled colour; the spread is taken on the 0..255 values. A null
  // curve skips the step even when refine is set.
  if (refine && curve) out[0] -= Refinement(scaled, out[0], curve);
  return kQsaOk;
}

// Missing sets or a missing curve mean there is nothing to refine and count as success, unlike in
// QsaRefineSynthesizedGrey.
QsaStatus QsaRefineChartGrey(const QsaMeasData* deviceSet, QsaMeasData* colourSet, int limit, const double* curve) {
  if (!deviceSet || !colourSet || !curve) return kQsaOk;
  QsaStatus status = kQsaOk;
  // Stops one short of limit - 1, so a limit of 43 moves patches 0 to 41.
  for (int i = 0; i < limit - 1 && status == kQsaOk; ++i) {
    double device[10] = {}, colour[10] = {};
    status = QsaMeasDataGetPatch(deviceSet, i, device);
    if (status == kQsaOk) status = QsaMeasDataGetPatch(colourSet, i, colour);
    if (status != kQsaOk) break;
    colour[0] = std::min(colour[0], 100.0);
    colour[0] += Refinement(device, colour[0], curve);
    status = QsaMeasDataSetPatch(colourSet, i, colour);
  }
  return status;
}

// RGB sets keep their measured patches and get the design behind them; CMYK sets are emptied
// first, after the model has been built from them.
QsaStatus QsaSynthesizeModelPatches(const QsaReducedChartModel* model, QsaMeasData* deviceSet,
                                    QsaMeasData* colourSet) {
  if (!model || !deviceSet || !colourSet) return kQsaBadArgument;
  const bool rgb = model->deviceChannels == 3;
  QsaStatus status = kQsaOk;
  if (!rgb) status = DeleteMeasuredPatches(deviceSet);
  if (!rgb && status == kQsaOk) status = DeleteMeasuredPatches(colourSet);
  return status == kQsaOk ? AppendDesign(model, deviceSet, colourSet) : status;
}

QsaStatus QsaRefineSynthesizedGrey(const QsaMeasData* deviceSet, QsaMeasData* colourSet, bool refineGrey) {
  if (!deviceSet || !colourSet) return kQsaBadArgument;
  double curve[kQsaRefinementCurveLength];
  QsaStatus status = QsaFillRefinementCurve(refineGrey, curve);
  // Relies on the chart's patches standing at the front of the sets, with the modelled ones from
  // kQsaReducedChartPatches on. The two ranges do not overlap, so no patch is moved both ways, and
  // the chart patches from 42 on are left as measured.
  if (status == kQsaOk) status = MoveModelGreys(deviceSet, colourSet, kQsaReducedChartPatches, curve);
  return status == kQsaOk ? QsaRefineChartGrey(deviceSet, colourSet, kRefinedPatchLimit, curve) : status;
}
