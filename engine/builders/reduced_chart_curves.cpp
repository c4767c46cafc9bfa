/*
 * Gives each device channel a tone curve that makes the printer's predicted ramp follow a built-in
 * reference ramp, then rewrites chart colours through those curves. The build predicts the chart
 * steps, samples the reference as colour over tint, turns the predicted ramp round into device
 * value over colour, and chains the two. The result goes into the curve set and into the area's
 * tone tables. The correction reads those tables and the device space from the same area, so a
 * build must have succeeded before it, and it empties the tables, so one build serves one
 * correction.
 */
#include "engine/builders/reduced_chart_curves.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "colorlib/spaces/tristimulus.h"
#include "engine/builders/printer_curves.h"
#include "engine/gamut/colour_plausibility.h"
#include "engine/numerics/curve_utilities.h"
#include "engine/printer/reduced_chart_model.h"

namespace {

constexpr double kTints[kTsmReferenceTints] = {0, 3, 5, 7, 10, 15, 20, 30, 40, 50, 60, 70, 80, 85, 90, 95, 98, 100};
// Per tint: L* of channels 0 and 1, L*, a*, b* of channel 2, L* of channel 3.
constexpr double kReferences[kTsmReferenceTints][6] = {
    {100.0, 100.0, 100.0, 0.0, 0.0, 100.0}, {98.5, 98.2, 99.4, -1.0, 2.4, 97.6},
    {97.7, 97.3, 99.3, -2.0, 4.3, 96.4},    {97.0, 96.4, 99.1, -3.0, 6.1, 95.1},
    {95.9, 94.9, 98.9, -4.0, 9.1, 93.2},    {94.1, 92.7, 98.6, -4.5, 13.3, 90.1},
    {92.1, 90.2, 98.3, -5.0, 17.8, 86.9},   {88.1, 85.1, 97.5, -5.0, 28.0, 79.9},
    {84.0, 80.0, 96.4, -5.0, 37.7, 73.0},   {79.6, 74.6, 96.1, -5.0, 46.6, 65.4},
    {74.9, 68.7, 95.4, -5.0, 57.4, 57.4},   {70.2, 63.1, 94.8, -5.5, 68.7, 48.3},
    {65.8, 58.1, 94.2, -5.5, 79.5, 39.2},   {63.7, 55.7, 93.9, -5.5, 85.6, 34.2},
    {61.7, 53.6, 93.7, -5.5, 89.8, 29.2},   {59.6, 51.4, 93.5, -5.5, 96.5, 23.6},
    {58.3, 50.1, 93.3, -5.5, 98.0, 20.1},   {57.5, 49.3, 93.1, -5.5, 100.0, 18.0}};
constexpr double kRgbSteps[kTsmChartSteps] = {255, 204, 153, 102, 51, 0};
constexpr double kInkSteps[kTsmChartSteps] = {0, 11.37, 24.71, 50, 87.06, 100};
// This channel is followed by chroma because its lightness hardly moves: in kReferences its L*
// falls only from 100 to 93.1 while b* climbs from 0 to 100.
constexpr int kChromatic = 2;

double Chroma(const double* lab) { return std::hypot(lab[1], lab[2]); }

// Linear interpolation in n evenly spaced samples over 0..1.
double Sample(const std::vector<double>& samples, double at) {
  const double x = std::clamp(at, 0.0, 1.0) * double(samples.size() - 1);
  const size_t i = std::min(size_t(x), samples.size() - 2);
  return samples[i] + (x - double(i)) * (samples[i + 1] - samples[i]);
}

// Samples through the points; two points give a straight line.
QsaStatus SampleThrough(const std::vector<double>& xs, const std::vector<double>& ys, double scale,
                        std::vector<double>* out) {
  if (xs.size() >= 3)
    return QsaSampleCurveThroughPoints(int(xs.size()), xs.data(), ys.data(), out->data(), int(out->size()), scale,
                                       0.0, false);
  for (size_t k = 0; k < out->size(); ++k) {
    const double f = double(k) / double(out->size() - 1);
    // The line is held flat outside the two points, and two equal positions give the constant
    // ys[0] instead of a division by zero.
    const double t = xs[1] != xs[0] ? std::clamp((f - xs[0]) / (xs[1] - xs[0]), 0.0, 1.0) : 0.0;
    (*out)[k] = std::min(scale, std::max(0.0, (ys[0] + t * (ys[1] - ys[0])) * scale));
  }
  return kQsaOk;
}

// Every chart step of every channel and the paper, predicted.
QsaStatus PredictSteps(const QsaMeasData* deviceSet, const QsaMeasData* colourSet, TsmReducedChartArea* area, int n) {
  const double paperValue = n == 3 ? 255 : 0;
  double paper[10];
  std::fill(paper, paper + 10, 0.0);
  std::fill(paper, paper + n, paperValue);
  for (int c = 0; c < n; ++c)
    for (int k = 0; k < kTsmChartSteps; ++k) {
      double device[10];
      std::copy(paper, paper + 10, device);
      device[c] = area->stepValues[c][k];
      const QsaStatus status = TsmPredictLab(deviceSet, colourSet, device, area->stepColours[c][k]);
      if (status != kQsaOk) return status;
    }
  return TsmPredictLab(deviceSet, colourSet, paper, area->paper);
}

// What a channel's curve is made of.
struct Ramp {
  std::vector<double> reference;  // the reference colour (L* or chroma) over the tint
  double referenceMin = 0, referenceMax = 0;
  std::vector<double> x, y;       // usable steps: device fraction, colour fraction
  std::vector<double> measured;   // device value over the colour fraction
  double darkest = 0;              // the darkest measured L*, before the range adjustment
  double measuredMin = 0, measuredMax = 0, scale = 100;
  bool irregular = false;
};

QsaStatus ReferenceCurve(const TsmReducedChartArea* area, int c, double hi, Ramp* ramp) {
  const bool chromatic = c == kChromatic;
  std::vector<double> xs(kTsmReferenceTints), ys(kTsmReferenceTints);
  for (int i = 0; i < kTsmReferenceTints; ++i) {
    const double* lab = area->referenceColours[c][i];
    xs[size_t(i)] = std::min(area->referenceTints[c][i] / 100, 1.0);
    // Chroma is taken relative to the tint 0 row, so the reference starts at 0, just as
    // UsableSteps subtracts the paper from the predicted steps.
    ys[size_t(i)] = chromatic ? (Chroma(lab) - Chroma(area->referenceColours[c][0])) / 160 : std::min(lab[0] / 100, 1.0);
  }
  ramp->scale = chromatic ? 160 : 100;
  ramp->reference.assign(size_t(4 * (hi + 1)), 0.0);
  const QsaStatus status = SampleThrough(xs, ys, ramp->scale, &ramp->reference);
  const auto range = std::minmax_element(ramp->reference.begin(), ramp->reference.end());
  ramp->referenceMin = *range.first;
  ramp->referenceMax = *range.second;
  return status;
}

// The steps between the lightest and the darkest (by chroma for the
// chromatic channel), ordered from the paper side outwards in colour.
void UsableSteps(const TsmReducedChartArea* area, int c, int n, double hi, Ramp* ramp) {
  const bool chromatic = c == kChromatic;
  double lab[kTsmChartSteps][3];
  for (int k = 0; k < kTsmChartSteps; ++k) {
    std::copy(area->stepColours[c][k], area->stepColours[c][k] + 3, lab[k]);
    if (chromatic)
      for (int v = 1; v < 3; ++v) lab[k][v] -= area->paper[v];
  }
  // A last step predicted lighter yet more saturated than the one before is put 0.2 below it in
  // L*, so that full ink stays the darker end: 50 and 51 become 50 and 49.8. The chromatic ramp
  // goes by chroma and is unaffected.
  if (lab[4][0] < lab[5][0] && Chroma(lab[4]) < Chroma(lab[5])) lab[5][0] = lab[4][0] - 0.2;
  // Step 0 is the paper in both step lists, so a first tint lighter than it cannot belong to a
  // falling ramp. It is put 1 below the paper and the ramp is marked, which makes ChannelCurve
  // fall back to identity.
  if (lab[1][0] > lab[0][0]) {
    lab[1][0] = lab[0][0] - 1;
    ramp->irregular = true;
  }
  const auto key = [&](int k) { return chromatic ? -Chroma(lab[k]) : lab[k][0]; };  // low: the ink's end
  int inkEnd = 0, paperEnd = 0;
  for (int k = 1; k < kTsmChartSteps; ++k) {
    if (key(k) < key(inkEnd)) inkEnd = k;
    if (key(k) > key(paperEnd)) paperEnd = k;
  }
  // Non-chromatic ramps run from dark to light, the chromatic one from
  // grey to saturated: the colour rises along the points.
  const int from = chromatic ? paperEnd : inkEnd, to = chromatic ? inkEnd : paperEnd;
  const int dir = to >= from ? 1 : -1;
  ramp->x.clear();
  ramp->y.clear();
  for (int k = from;; k += dir) {
    ramp->x.push_back(std::min(area->stepValues[c][k] / hi, 1.0));
    ramp->y.push_back(std::min((chromatic ? Chroma(lab[k]) : lab[k][0]) / ramp->scale, 1.0));
    if (k == to) break;
  }
  if (n >= 4) QsaSortCurvePoints(int(ramp->x.size()), ramp->x.data(), ramp->y.data());
}

// Drops points until the colour rises strictly; channel 0 gets a point
// between its first two when it starts dark.  20105 below two points.
QsaStatus MakeRising(int c, Ramp* ramp) {
  std::vector<double>& x = ramp->x;
  std::vector<double>& y = ramp->y;
  for (;;) {
    // i becomes the last point of the rising start. Each pass removes one point, so the loop ends;
    // with two points left it stops even if they do not rise.
    size_t i = 0;
    while (i + 1 < y.size() && y[i + 1] > y[i]) ++i;
    if (i + 1 >= y.size() || y.size() <= 2) break;
    // The last point is an end of the ramp, so when it breaks the rise the point before it goes
    // instead: 0.2, 0.6, 0.5 becomes 0.2, 0.5. Elsewhere the offending point itself goes: 0.2,
    // 0.5, 0.4, 0.9 becomes 0.2, 0.5, 0.9.
    if (i + 2 == y.size()) {
      x[i] = x[i + 1];
      y[i] = y[i + 1];
      x.pop_back();
      y.pop_back();
    } else {
      x.erase(x.begin() + long(i) + 1);
      y.erase(y.begin() + long(i) + 1);
    }
  }
  if (x.size() < 2) return kQsaIterationLimit;
  if (c == 0 && y[0] < 0.5) {
    // The new point covers half the colour step but only 30 percent of the device step, which
    // bends the curve at its dark end: (0, 0.4) and (0.2, 0.5) get (0.06, 0.45) between them,
    // where a straight line would have 0.1.
    x.insert(x.begin() + 1, 0.7 * x[0] + 0.3 * x[1]);
    y.insert(y.begin() + 1, (y[0] + y[1]) / 2);
  }
  return kQsaOk;
}

// The measured colour-to-device curve and the measured colour range.
QsaStatus MeasuredCurve(int c, double hi, Ramp* ramp) {
  ramp->measured.assign(c == kChromatic ? 640 : 400, 0.0);
  // Positions and values change places here: the colour fraction becomes the abscissa, which is
  // why MakeRising has to run first, and the device value comes out scaled by hi.
  QsaStatus status = SampleThrough(ramp->y, ramp->x, hi, &ramp->measured);
  const auto range = std::minmax_element(ramp->y.begin(), ramp->y.end());
  ramp->measuredMin = *range.first * ramp->scale;
  ramp->measuredMax = *range.second * ramp->scale;
  ramp->darkest = ramp->measuredMin;
  // A ramp reaching beyond the reference is pulled back by 40 percent of the excess: a reference
  // minimum of 57.5 and a measured one of 50 give 23 + 30 = 53. Chroma is treated likewise at its
  // upper end, but only above 118: 125 against 100 gives 115.
  if (c != kChromatic && ramp->measuredMin < ramp->referenceMin)
    ramp->measuredMin = 0.4 * ramp->referenceMin + 0.6 * ramp->measuredMin;
  if (c == kChromatic && ramp->measuredMax > ramp->referenceMax && ramp->measuredMax > 118)
    ramp->measuredMax = 0.4 * ramp->referenceMax + 0.6 * ramp->measuredMax;
  return status;
}

// The device value that prints the reference ramp's colour at x.
double TonePoint(const Ramp& ramp, double x, int n, double hi) {
  // Tint 0 is the paper, while in three-channel device values the paper is at 1, so the position
  // is turned round.
  const double u = n == 3 ? 1 - x : x;
  const double reference = Sample(ramp.reference, u);
  const double span = ramp.referenceMax - ramp.referenceMin;
  // The reference colour is moved linearly from the reference range to the measured one. With
  // ranges 57.5 to 100 and 53 to 95, a reference L* of 78.75 lies halfway and asks for 74, which
  // is then looked up at 0.74 in the measured curve.
  double colour = span > 0 ? ramp.measuredMin + (reference - ramp.referenceMin) / span *
                                                     (ramp.measuredMax - ramp.measuredMin)
                           : ramp.measuredMax;
  colour = std::min(colour, ramp.measuredMax);
  const double p = Sample(ramp.measured, colour / ramp.scale);
  return p < 0.3 ? 0 : p > hi - 0.3 ? hi : p;
}

// identity is shared by the caller's channel loop and is never cleared here, so once a channel
// sets it the later channels get straight lines too, while earlier ones keep their curves.
QsaStatus ChannelCurve(TsmReducedChartArea* area, int c, int n, bool forced, bool* identity) {
  const double hi = QsaColorSpaceChannelMax(area->deviceSpace, c);
  Ramp ramp;
  QsaStatus status = ReferenceCurve(area, c, hi, &ramp);
  if (status != kQsaOk) return status;
  UsableSteps(area, c, n, hi, &ramp);
  status = MakeRising(c, &ramp);
  if (status == kQsaOk) status = MeasuredCurve(c, hi, &ramp);
  if (status != kQsaOk) return status;
  // Channel 0 keeps a fitted curve only if its darkest L*, taken before the range was eased, lies
  // at least 12 below the reference minimum: against 57.5, a darkest value of 48 gives 9.5 and
  // identity, 45 gives 12.5 and passes. As channel 0 comes first, failing here turns all channels
  // to identity.
  if (n == 4 || forced || ramp.irregular || (c == 0 && ramp.referenceMin - ramp.darkest < 12)) {
    *identity = true;
    area->curves->reducedChart = 1;
  }
  const int t = area->tableSize;
  QsaChannelCurvePoints& points = area->curves->points;
  for (int i = 0; i < t; ++i) {
    const double x = double(i) / (t - 1);
    const double p = *identity ? x * hi : TonePoint(ramp, x, n, hi);
    area->tone[c][size_t(i)] = p;
    points.x[c][i] = x;
    points.y[c][i] = p / hi;
  }
  points.pointCount[c] = int16_t(t);
  return kQsaOk;
}

// The tone table of a channel at a device value, linearly interpolated.
double ToneAt(const TsmReducedChartArea* area, int c, double value) {
  const std::vector<double>& tone = area->tone[c];
  const double hi = QsaColorSpaceChannelMax(area->deviceSpace, c);
  const double x = value / hi * double(tone.size() - 1);
  if (x >= double(tone.size() - 1)) return tone.back();
  if (x <= 0) return tone.front();
  const size_t i = size_t(x);
  return tone[i] + (x - double(i)) * (tone[i + 1] - tone[i]);
}

// CIELAB of the model table at normalised device values.
QsaStatus ModelColour(const uint16_t* table, int n, int grid, const double* at, double* lab) {
  double f[3];
  const QsaStatus status = QsaInterpolateReducedTable(table, n, grid, at, f);
  lab[0] = 100 * f[0];
  // With other channel counts only L* is written, and lab[1] and lab[2] keep what the caller put
  // there. For three channels a table value of 0.5 decodes to 0.
  if (n == 3) {
    lab[1] = 256 * f[1] - 128;
    lab[2] = 256 * f[2] - 128;
  }
  return status;
}

QsaStatus CorrectPatch(const QsaMeasData* deviceSet, QsaMeasData* colourSet, const TsmReducedChartArea* area, int i,
                       const uint16_t* table, int grid, const double* white) {
  const int n = QsaColorSpaceChannels(area->deviceSpace);
  double device[10] = {}, colour[10] = {};
  QsaStatus status = QsaMeasDataGetPatch(deviceSet, i, device);
  if (status == kQsaOk) status = QsaMeasDataGetPatch(colourSet, i, colour);
  const icColorSpaceSignature space = QsaMeasDataGetColorSpace(colourSet);
  if (status == kQsaOk && white) status = QsaScaleD50ToWhite(space, colour, white);
  if (status == kQsaOk && space != kQsaSigLab) status = QsaColorConvertTristimulus(space, colour, kQsaSigLab, colour);
  double at[10] = {};
  for (int c = 0; c < n; ++c) at[c] = ToneAt(area, c, device[c]) / QsaColorSpaceChannelMax(area->deviceSpace, c);
  // For three channels this replaces the whole colour. For others the a* and b* read from the
  // patch remain, so the scaling and conversion above still shape the result.
  if (status == kQsaOk) status = ModelColour(table, n, grid, at, colour);
  if (status == kQsaOk && white) status = QsaScaleWhiteToD50(kQsaSigLab, colour, white);
  if (status == kQsaOk) status = QsaMeasDataSetPatch(colourSet, i, colour);
  return status;
}

}  // namespace

void TsmSetReducedChartReferences(TsmReducedChartArea* area) {
  for (int c = 0; c < kQsaCurveChannels; ++c)
    for (int i = 0; i < kTsmReferenceTints; ++i) {
      const double* row = kReferences[i];
      double* lab = area->referenceColours[c][i];
      lab[0] = row[c < 3 ? c : 5];  // further inks take the black's lightness
      lab[1] = c == kChromatic ? row[3] : 0;
      lab[2] = c == kChromatic ? row[4] : 0;
    }
}

QsaStatus TsmBuildReducedChartCurves(const QsaMeasData* deviceSet, const QsaMeasData* colourSet,
                                     TsmReducedChartArea* area, bool forced) {
  if (!deviceSet || !colourSet || !area || !area->curves) return kQsaBadArgument;
  const icColorSpaceSignature space = QsaMeasDataGetColorSpace(deviceSet);
  const int n = QsaColorSpaceChannels(space);
  if (n < 1 || n > kQsaCurveChannels) return kQsaNoConversion;
  QsaChannelCurveRec* curves = area->curves;
  curves->kind = kQsaCurvePointsInverse;
  curves->channelCount = int16_t(n);
  curves->flagWord = 1;
  area->deviceSpace = space;
  area->colourSpace = QsaMeasDataGetColorSpace(colourSet);
  area->tableSize = n == 3 ? 256 : 100;
  try {
    for (int c = 0; c < n; ++c) {
      area->referenceCount[c] = kTsmReferenceTints;
      std::copy(kTints, kTints + kTsmReferenceTints, area->referenceTints[c]);
      area->stepCount[c] = kTsmChartSteps;
      std::copy(n == 3 ? kRgbSteps : kInkSteps, (n == 3 ? kRgbSteps : kInkSteps) + kTsmChartSteps,
                area->stepValues[c]);
      area->tone[c].assign(size_t(area->tableSize), 0.0);
    }
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
  // ChannelCurve reads both the references and the predicted steps and paper, so they have to be
  // in place before the loop.
  TsmSetReducedChartReferences(area);
  QsaStatus status = PredictSteps(deviceSet, colourSet, area, n);
  curves->reducedChart = 0;
  bool identity = false;
  for (int c = 0; status == kQsaOk && c < n; ++c) status = ChannelCurve(area, c, n, forced, &identity);
  return status;
}

QsaStatus TsmCorrectReducedChartData(const QsaMeasData* deviceSet, QsaMeasData* colourSet, TsmReducedChartArea* area,
                                     const double*, const uint16_t* modelTable, int grid, bool colorimetric) {
  if (!deviceSet || !colourSet || !area || !modelTable) return kQsaBadArgument;
  const int n = QsaColorSpaceChannels(area->deviceSpace);
  QsaStatus status = kQsaOk;
  double white[kQsaColorValues] = {};
  if (colorimetric) {
    double at[10] = {};
    // The model's colour at bare paper serves as its white; a* and b* stay 0 from the
    // initialisation unless there are three channels.
    std::fill(at, at + n, n == 3 ? 1.0 : 0.0);
    status = ModelColour(modelTable, n, grid, at, white);
  }
  // Empty tables mean that no build has filled them or that an earlier correction already released
  // them.
  for (int c = 0; c < n; ++c)
    if (area->tone[c].size() < 2) status = kQsaBadArgument;
  for (int i = 0; status == kQsaOk && i < QsaMeasDataGetCount(colourSet); ++i)
    status = CorrectPatch(deviceSet, colourSet, area, i, modelTable, grid, colorimetric ? white : nullptr);
  // Swapping with an empty vector gives the memory back, which clear() need not do; this happens
  // after a failed correction too.
  for (std::vector<double>& tone : area->tone) std::vector<double>().swap(tone);
  return status;
}
