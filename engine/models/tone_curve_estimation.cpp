/*
 * Estimates how each device channel responds and which matrix links its linear RGB to XYZ, from
 * device and colour values paired by patch index. The iteration starts from a default matrix. Each
 * step inverts the current matrix, averages per-patch exponents into gammas, samples locally
 * fitted curves with those gammas, and passes both to a new matrix fit, so the order within a step
 * matters. The Lab builders are independent of this loop: they collect normalised Lab values in
 * bounded lists and spread them over monotone curve tables, where earlier values take precedence.
 */
#include "engine/models/tone_curve_estimation.h"

#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/device_spaces.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/models/channel_curve_setup.h"
#include "engine/models/polynomial_model.h"
#include "engine/numerics/curve_utilities.h"
#include "engine/numerics/least_squares.h"
#include "engine/numerics/work_memory.h"

namespace {

constexpr int kLinearChannels = 3;
constexpr int kMaxSteps = 100;
constexpr int16_t kRefinePoints = 11;

struct Normalisation {
  double white[3] = {QsaD50White[0], QsaD50White[1], QsaD50White[2]};
  double maxima[kQsaColorValues] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
};

Normalisation SetWhites(QsaMeasData* deviceSet, QsaMeasData* cieSet) {
  Normalisation n;
  double cie[kQsaColorValues];
  // Without a white patch in the colour set the conversion is not run, and white keeps its D50
  // default.
  if (QsaMeasDataGetCornerPatch(cieSet, kQsaCornerWhite, cie) == kQsaOk)
    QsaColorConvertTristimulus(QsaMeasDataGetColorSpace(cieSet), cie, kQsaSigXYZ, n.white);
  QsaMeasDataGetCornerPatch(deviceSet, kQsaCornerWhite, n.maxima);
  return n;
}

// The normalised device values d and linear values v of patch i.
void NormalisedPatch(QsaMeasData* deviceSet, QsaMeasData* cieSet, int i, const Normalisation& n,
                     const double* xyzToRgb, double* d, double* v) {
  // Zeroed because the division below runs over all kQsaColorValues entries; any entry that a read
  // leaves alone enters it as 0.
  double device[kQsaColorValues] = {}, cie[kQsaColorValues] = {}, xyz[3] = {};
  QsaMeasDataGetPatch(deviceSet, i, device);
  QsaMeasDataGetPatch(cieSet, i, cie);
  QsaVectorDiv(kQsaColorValues, device, n.maxima, d);
  QsaColorConvertTristimulus(QsaMeasDataGetColorSpace(cieSet), cie, kQsaSigXYZ, xyz);
  QsaXYZToMonitorRGB(xyz, n.white, xyzToRgb, 1.0, v);
  // Brings v to the same 0..1 scale as d, which the 0.1..0.9 window and the power fits rely on.
  QsaVectorScale(kLinearChannels, v, 1.0 / 255, v);
}

// The linear side has just three values per patch, so a device with more channels is capped at
// three, while a one-channel device uses v[0] alone.
int LinearChannels(const QsaMeasData* deviceSet) {
  return std::min<int>(QsaColorSpaceChannels(QsaMeasDataGetColorSpace(deviceSet)), kLinearChannels);
}

// One sample of a channel's curve: the local fit at x, or x itself.
QsaStatus LocalCurveSample(int count, const double* basis, const double* v, const double* d, double gamma, double x,
                           double* weights, double* y) {
  // Every patch takes part, but its weight falls with distance from x: 1 at x itself, 0.5 at a
  // distance of 0.1 and about 0.04 at 0.5.
  for (int i = 0; i < count; ++i) weights[i] = 1 / (100 * (x - d[i]) * (x - d[i]) + 1);
  double c[3];
  // The coefficients follow the order of the basis columns: power, constant, linear. The fitted
  // value is clamped at 0 below but not at 1 above.
  const QsaStatus status = QsaWeightedLeastSquares(3, count, basis, v, weights, c, false, true);
  *y = status == kQsaOk ? std::max(0.0, c[0] * std::pow(x, gamma) + c[1] + c[2] * x) : x;
  return status;
}

// Sums the relative changes rather than taking the largest: nine entries that each move by 0.1 %
// give 0.009. Entries that were 0 are left out because they have no relative change, as with the
// zero in the default matrix on the first step.
double MatrixChange(const double* before, const double* after) {
  double change = 0;
  for (int k = 0; k < 9; ++k)
    if (before[k] != 0) change += std::fabs(1 - after[k] / before[k]);
  return change;
}

}  // namespace

QsaStatus QsaEstimateChannelGammas(QsaMeasData* deviceSet, QsaMeasData* cieSet, double* gammas,
                                   const double* xyzToRgb, bool useSetWhite) {
  const int k = QsaColorSpaceChannels(QsaMeasDataGetColorSpace(deviceSet));
  int counts[kQsaColorValues] = {};
  std::fill(gammas, gammas + k, 0.0);
  const Normalisation n = useSetWhite ? SetWhites(deviceSet, cieSet) : Normalisation{};
  for (int i = 0; i < QsaMeasDataGetCount(cieSet); ++i) {
    double d[kQsaColorValues], v[3];
    NormalisedPatch(deviceSet, cieSet, i, n, xyzToRgb, d, v);
    for (int c = 0; c < LinearChannels(deviceSet); ++c) {
      // Inside this window both logarithms are negative and well away from 0, so the ratio is
      // finite and positive: d = 0.5 with v = 0.25 gives an exponent of 2. Near 1 the divisor
      // would approach 0 and magnify measurement noise.
      if (v[c] <= 0.1 || v[c] >= 0.9 || d[c] <= 0.1 || d[c] >= 0.9) continue;
      gammas[c] += std::log(v[c]) / std::log(d[c]);
      ++counts[c];
    }
  }
  // Channels past the third never gather a count, so they also end at 1.0; gammas needs room for
  // every device channel.
  for (int c = 0; c < k; ++c) gammas[c] = counts[c] ? gammas[c] / counts[c] : 1.0;
  return kQsaOk;
}

QsaStatus QsaEstimateSampledChannelCurves(QsaMeasData* deviceSet, QsaMeasData* cieSet, const double* gammas,
                                          const double* xyzToRgb, int16_t pointCount, double* points) {
  // With no points requested, points is left untouched; mode 0 of QsaIterateModelFit depends on
  // this.
  if (pointCount <= 0) return kQsaOk;
  const int count = QsaMeasDataGetCount(cieSet);
  // The extra element keeps each request above zero size when the set is empty.
  QsaWorkArray<double> d(3 * count + 1), v(3 * count + 1), basis(3 * count + 1), weights(count + 1);
  if (!d || !v || !basis || !weights) return kQsaOutOfMemory;
  // The samples are normalised by D50 and 255, whichever white the gammas were averaged with.
  const Normalisation n;
  for (int i = 0; i < count; ++i) {
    double di[kQsaColorValues], vi[3];
    NormalisedPatch(deviceSet, cieSet, i, n, xyzToRgb, di, vi);
    // Stored channel after channel, so that each channel forms one contiguous column for the
    // solver.
    for (int c = 0; c < 3; ++c) d[c * count + i] = di[c], v[c * count + i] = vi[c];
  }
  QsaStatus first = kQsaOk;
  for (int c = 0; c < LinearChannels(deviceSet); ++c) {
    const double* dc = d.get() + c * count;
    for (int i = 0; i < count; ++i) {
      // The power column depends on the channel's own gamma, so the basis is rebuilt for each
      // channel; the weights change with each sample instead.
      basis[i] = std::pow(dc[i], gammas[c]);
      basis[count + i] = 1;
      basis[2 * count + i] = dc[i];
    }
    for (int j = 0; j < pointCount; ++j) {
      // Eleven points give x = 0, 0.1, ... 1; the test avoids dividing by 0 for a single point,
      // which is placed at 0.
      const double x = pointCount > 1 ? static_cast<double>(j) / (pointCount - 1) : 0;
      double* y = &points[c * pointCount + j];
      // The loops run on after a failure so that each remaining entry still receives a defined
      // value.
      if (first != kQsaOk) {
        *y = x;
        continue;
      }
      first = LocalCurveSample(count, basis.get(), v.get() + c * count, dc, gammas[c], x, weights.get(), y);
    }
  }
  return first;
}

QsaStatus QsaRefineDeviceMatrix(QsaMeasData* deviceSet, QsaMeasData* cieSet, double* matrix, double* gammas,
                                bool commonGamma, int mode, int16_t pointCount, double* points) {
  double inverse[9];
  QsaStatus status = QsaMatrix3Invert(matrix, inverse);
  if (status != kQsaOk) return status;
  QsaEstimateChannelGammas(deviceSet, cieSet, gammas, inverse, mode != 0);
  status = QsaEstimateSampledChannelCurves(deviceSet, cieSet, gammas, inverse, pointCount, points);
  if (status != kQsaOk) return status;
  // Merged only after the curves were sampled, so these keep the separate exponents while the
  // matrix fit sees the common one. Gammas of 1.8, 2.2 and 2.0 become 2.05 with the double middle
  // weight and 2.0 with the plain mean.
  if (commonGamma) {
    const double g = mode != 0 ? (gammas[0] + 2 * gammas[1] + gammas[2]) / 4 : (gammas[0] + gammas[1] + gammas[2]) / 3;
    std::fill(gammas, gammas + 3, g);
  }
  return QsaFitDeviceMatrix(deviceSet, cieSet, gammas, mode != 0, pointCount, points, matrix);
}

QsaStatus QsaIterateModelFit(QsaMeasData* deviceSet, QsaMeasData* cieSet, double* matrix, double* gammas,
                             bool commonGamma, int mode, double tolerance, int* stepsMade) {
  QsaVectorCopy(9, QsaDefaultDeviceMatrix, matrix);
  double points[3 * kRefinePoints];
  const int16_t pointCount = mode != 0 ? kRefinePoints : 0;
  QsaStatus status = kQsaOk;
  int steps = 0;
  while (steps < kMaxSteps) {
    double before[9];
    // The step overwrites matrix in place, so the convergence test needs this copy.
    QsaVectorCopy(9, matrix, before);
    status = QsaRefineDeviceMatrix(deviceSet, cieSet, matrix, gammas, commonGamma, mode, pointCount, points);
    if (status != kQsaOk) break;
    ++steps;
    // Running out of steps is not an error: the status stays kQsaOk, and only stepsMade tells how
    // far the loop went. A failed step leaves the loop before it is counted.
    if (mode != 0 && MatrixChange(before, matrix) < tolerance) break;
  }
  if (stepsMade) *stepsMade = steps;
  return status;
}

QsaStatus QsaPlaceCurveSamples(int16_t n, double* table, int16_t m, const double* values) {
  if (n < 2) return kQsaBadArgument;
  // -1 marks a free entry; the placement and the gap filling both test for it.
  std::fill(table, table + n, -1.0);
  table[0] = 0;
  table[n - 1] = 1;
  const double step = 0.3 / (n - 1);
  for (int i = 0; i < m; ++i) {
    const double v = values[i];
    // Adding 0.5 before truncation picks the nearest entry: with n = 11, 0.43 gives 4.8 and so
    // entry 4. The range test comes before the cast, and its negated form also rejects NaN.
    const double position = v * (n - 1) + 0.5;
    if (!(position >= 0) || position >= n) continue;
    const int j = static_cast<int>(position);
    int k;
    // A taken entry sends the value to the free neighbour on its own side. If that is taken too,
    // or the value equals the occupant, it is dropped, so the order of values decides who wins.
    if (table[j] == -1) k = j;
    else if (j > 0 && v < table[j] && table[j - 1] == -1) k = j - 1;
    else if (j < n - 1 && v > table[j] && table[j + 1] == -1) k = j + 1;
    else continue;
    if (k <= 0 || k >= n - 1) continue;
    table[k] = v;
    // Keeps the table rising past placed neighbours. With n = 11 and 0.43 in entry 4, a following
    // 0.44 goes to entry 5 and is raised to 0.46.
    if (table[k - 1] > 0) table[k] = std::max(table[k], table[k - 1] + step);
    if (table[k + 1] > 0) table[k] = std::min(table[k], table[k + 1] - step);
  }
  // Walks from one placed entry to the next; the final 1 always stops the inner search. For n = 5
  // and the single value 0.6 the table becomes 0, 0.3, 0.6, 0.8, 1.
  for (int i = 0; i < n - 2;) {
    int k = i + 1;
    while (k < n - 1 && !(table[k] > 0)) ++k;
    for (int g = i + 1; g < k; ++g) table[g] = QsaLerp(i, table[i], k, table[k], g);
    i = k;
  }
  return kQsaOk;
}

namespace {

constexpr int kLabListCapacity = 100;

struct LabLists {
  double values[3][kLabListCapacity];
  int16_t count[3] = {};
  void Append(int channel, double v) {
    // Values beyond the capacity are dropped silently, so callers bound their patch counts.
    if (count[channel] < kLabListCapacity) values[channel][count[channel]++] = v;
  }
};

QsaStatus AppendPatch(QsaMeasData* set, const double* patch, LabLists& lists) {
  double lab[3];
  const QsaStatus status = QsaColorConvertTristimulus(QsaMeasDataGetColorSpace(set), patch, kQsaSigLab, lab);
  if (status != kQsaOk) return status;
  lists.Append(0, lab[0] / 100);
  // Maps -128..128 to 0..1, so a neutral colour lands on 0.5, the value StartLists seeds.
  lists.Append(1, (lab[1] + 128) / 256);
  lists.Append(2, (lab[2] + 128) / 256);
  return kQsaOk;
}

// The seeds go in first so that they claim their nearest entries before any patch can.
LabLists StartLists(bool darkPoint) {
  LabLists lists;
  if (darkPoint) lists.Append(0, 0.031373);
  lists.Append(1, 0.5);
  lists.Append(2, 0.5);
  return lists;
}

void PlaceLabCurves(int16_t n, const LabLists& lists, QsaChannelCurveRec* curves) {
  QsaChannelCurveSet(curves, kQsaCurvePoints, 3, nullptr);
  QsaChannelCurvePoints& p = curves->points;
  for (int c = 0; c < 3; ++c) {
    p.pointCount[c] = n;
    QsaLinearRamp(n, p.y[c]);
  }
  double* x = p.x[0];
  // L* is placed in the inner n - 2 entries, whose own ends are then replaced by the blends below.
  // For n = 6 and an empty list, x becomes 0, 0.2, 1/3, 2/3, 0.8, 1.
  QsaPlaceCurveSamples(static_cast<int16_t>(n - 2), x + 1, lists.count[0], lists.values[0]);
  x[0] = 0;
  x[1] = 0.6 * x[2];
  x[n - 2] = 0.6 * x[n - 3] + 0.4;
  x[n - 1] = 1;
  QsaPlaceCurveSamples(n, p.x[1], lists.count[1], lists.values[1]);
  QsaPlaceCurveSamples(n, p.x[2], lists.count[2], lists.values[2]);
}

bool BadLabCurveArguments(int16_t n, const QsaMeasData* set, const QsaChannelCurveRec* curves) {
  // The inner L* table has n - 2 entries and QsaPlaceCurveSamples needs two, hence the minimum of
  // 4.
  return !set || !curves || n < 4 || n > kQsaCurveMaxPoints;
}

}  // namespace

QsaStatus QsaBuildLabChannelCurves(int16_t n, QsaMeasData* set, QsaChannelCurveRec* curves, int16_t patchCount,
                                   const uint16_t* patchIndexes, bool darkPoint, int32_t darkestPatch) {
  if (BadLabCurveArguments(n, set, curves) || (patchCount > 0 && !patchIndexes)) return kQsaBadArgument;
  static constexpr int kCorners[] = {kQsaCornerYellow, kQsaCornerMagenta, kQsaCornerCyan,
                                     kQsaCornerBlue,   kQsaCornerGreen,   kQsaCornerRed};
  LabLists lists = StartLists(darkPoint);
  if (darkestPatch >= 0) {
    double patch[kQsaColorValues];
    QsaStatus status = QsaMeasDataGetPatch(set, darkestPatch, patch);
    if (status == kQsaOk) status = AppendPatch(set, patch, lists);
    if (status != kQsaOk) return status;
  }
  const int used = patchCount > 0 ? std::min<int>(patchCount, 13) : 6;
  for (int i = 0; i < used; ++i) {
    double patch[kQsaColorValues];
    QsaStatus status = patchCount > 0 ? QsaMeasDataGetPatch(set, patchIndexes[i], patch)
                                      : QsaMeasDataGetCornerPatch(set, kCorners[i], patch);
    if (status == kQsaOk) status = AppendPatch(set, patch, lists);
    if (status != kQsaOk) return status;
  }
  // The curves are written only after every patch was read and converted, so a failure up to here
  // leaves them unchanged.
  PlaceLabCurves(n, lists, curves);
  return kQsaOk;
}

QsaStatus QsaBuildLabChannelCurvesFromSet(int16_t n, QsaMeasData* set, QsaChannelCurveRec* curves, bool darkPoint) {
  if (BadLabCurveArguments(n, set, curves)) return kQsaBadArgument;
  LabLists lists = StartLists(darkPoint);
  // One slot stays reserved for the seed, so no patch is lost to the capacity limit.
  const int used = std::min<int>(QsaMeasDataGetCount(set), kLabListCapacity - 1);
  for (int i = 0; i < used; ++i) {
    double patch[kQsaColorValues];
    QsaStatus status = QsaMeasDataGetPatch(set, i, patch);
    if (status == kQsaOk) status = AppendPatch(set, patch, lists);
    if (status != kQsaOk) return status;
  }
  PlaceLabCurves(n, lists, curves);
  return kQsaOk;
}
