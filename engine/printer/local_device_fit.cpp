/*
 * Estimates the device values of a colour by fitting an affine function to the measured patches
 * around it. MakeFrame fixes sizes and ranges, then Collect gathers the patches within a radius
 * and FitAndEvaluate solves each device channel on them. The radius grows until the result is
 * plausible or every usable patch is in reach, and the last result is clamped. FitArrays is
 * allocated once for all patches and refilled in each round.
 */
#include "engine/printer/local_device_fit.h"

#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_convert.h"
#include "engine/numerics/least_squares.h"
#include "engine/numerics/work_memory.h"

namespace {

constexpr int kNeighbourTarget = 20;

// What stays fixed during one fit: sizes, channel ranges and the corner
// patches that damp the weights of device sets with known corners.
struct FitFrame {
  // c counts the colour channels, t the device channels and n the device patches. The corners and
  // scale are filled only when cornerDamping is set.
  int c = 0, t = 0, n = 0;
  double lo[kQsaColorValues] = {}, hi[kQsaColorValues] = {};
  bool cornerDamping = false;
  double black[kQsaColorValues] = {}, white[kQsaColorValues] = {};
  double scale = 1;
};

// The work arrays: the design (c columns and a constant, basis by basis),
// the device values channel by channel and the weights, n samples each.
struct FitArrays {
  QsaWorkArray<double> design, values, weights;
  explicit FitArrays(const FitFrame& f)
      : design(static_cast<size_t>(f.n) * (f.c + 1)),
        values(static_cast<size_t>(f.n) * f.t),
        weights(static_cast<size_t>(f.n)) {}
  bool ok() const { return design && values && weights; }
};

bool HasKnownCorners(icColorSpaceSignature space) {
  return space == kQsaSigCMYK || space == kQsaSigCMY || space == kQsaSigRGB;
}

QsaStatus MakeFrame(QsaMeasData* cieSet, QsaMeasData* deviceSet, FitFrame* f) {
  const icColorSpaceSignature space = QsaMeasDataGetColorSpace(deviceSet);
  f->c = std::min<int>(QsaColorSpaceChannels(QsaMeasDataGetColorSpace(cieSet)), kQsaColorValues);
  f->t = std::min<int>(QsaColorSpaceChannels(space), kQsaColorValues);
  f->n = QsaMeasDataGetCount(deviceSet);
  // An affine function of c channels has c + 1 coefficients and needs at least as many samples, so
  // three colour channels need four patches.
  if (f->n < f->c + 1 || QsaMeasDataGetCount(cieSet) < f->c + 1) return kQsaInvalidSplineRange;
  for (int k = 0; k < f->t; ++k) {
    f->lo[k] = QsaColorSpaceChannelMin(space, k);
    f->hi[k] = QsaColorSpaceChannelMax(space, k);
  }
  f->cornerDamping = HasKnownCorners(space);
  if (!f->cornerDamping) return kQsaOk;
  QsaStatus status = QsaMeasDataGetCornerPatch(deviceSet, kQsaCornerBlack, f->black);
  if (status == kQsaOk) status = QsaMeasDataGetCornerPatch(deviceSet, kQsaCornerWhite, f->white);
  // The product of two squared distances grows with the fourth power of the channel range, and
  // this brings it to a 0..100 scale: a maximum of 100 gives 1, one of 255 about 42.3. The guard
  // below keeps SampleWeight from dividing by 0.
  f->scale = std::pow(f->hi[0] * 0.01, 4);
  if (f->scale == 0) f->scale = 1;
  return status;
}

// Patches near paper and solid black pull less: the product of the two
// corner distances grows fast away from both corners.
double SampleWeight(const FitFrame& f, double distance, const double* device) {
  // distance is already squared, so 9 means three units away and a weight of 1/4; a patch at the
  // colour itself gets 1.
  double w = 1.0 / (std::sqrt(distance) + 1.0);
  if (!f.cornerDamping) return w;
  // On either corner the product is 0 and the divisor 1, so the patch keeps its distance weight. A
  // spread of 99 cuts the weight to a third.
  const double spread =
      QsaVectorDistanceSq(f.t, device, f.black) / f.scale * QsaVectorDistanceSq(f.t, device, f.white);
  return w / (1.0 + std::log10(1.0 + spread));
}

// Collects every usable patch within the squared radius R; farthest grows
// to the largest squared distance met.  Returns the number collected.
int Collect(QsaMeasData* cieSet, QsaMeasData* deviceSet, const FitFrame& f, const double* colour, double R,
            double* farthest, FitArrays* a, QsaStatus* status) {
  int m = 0;
  for (int j = 0; j < f.n; ++j) {
    if (cieSet->patches && cieSet->patches[j].flag < 0) continue;
    double p[kQsaColorValues] = {}, q[kQsaColorValues] = {};
    *status = QsaMeasDataGetPatch(cieSet, j, p);
    if (*status == kQsaOk) *status = QsaMeasDataGetPatch(deviceSet, j, q);
    if (*status != kQsaOk) return m;
    // Updated before the radius test, so that patches out of reach count too and the caller can
    // tell when R has passed them all.
    const double D = QsaVectorDistanceSq(f.c, p, colour);
    *farthest = std::max(*farthest, D);
    if (D >= R) continue;
    for (int k = 0; k < f.c; ++k) a->design[k * f.n + m] = p[k];
    a->design[f.c * f.n + m] = 1.0;
    for (int k = 0; k < f.t; ++k) a->values[k * f.n + m] = q[k];
    a->weights[m] = SampleWeight(f, D, q);
    ++m;
  }
  return m;
}

// The design is stored with row stride n; the fit needs it packed over m.
QsaStatus FitAndEvaluate(const FitFrame& f, FitArrays* a, int m, const double* colour, double* deviceOut) {
  double sum = 0;
  for (int j = 0; j < m; ++j) sum += a->weights[j];
  // Scales the weights to sum 1; the sum test skips this when nothing was collected, which would
  // divide by 0.
  for (int j = 0; sum > 0 && j < m; ++j) a->weights[j] /= sum;
  QsaWorkArray<double> packed(static_cast<size_t>(m) * (f.c + 1));
  if (!packed) return kQsaOutOfMemory;
  for (int k = 0; k <= f.c; ++k) std::copy_n(a->design.get() + k * f.n, m, packed.get() + k * m);
  for (int k = 0; k < f.t; ++k) {
    double coef[kQsaColorValues + 1] = {};
    QsaStatus status = QsaLeastSquaresDroppingBasis(f.c + 1, m, packed.get(), a->values.get() + k * f.n,
                                                    a->weights.get(), coef);
    if (status != kQsaOk) return status;
    // The constant's coefficient comes last, matching the column of ones that Collect writes after
    // the c colour columns.
    deviceOut[k] = coef[f.c];
    for (int i = 0; i < f.c; ++i) deviceOut[k] += coef[i] * colour[i];
  }
  return kQsaOk;
}

bool WithinWidenedRanges(const FitFrame& f, const double* deviceOut) {
  for (int k = 0; k < f.t; ++k) {
    // A channel of 0..100 accepts results from -10 to 110; anything beyond makes the caller widen
    // the search.
    const double margin = 0.1 * std::fabs(f.hi[k] - f.lo[k]);
    if (deviceOut[k] < f.lo[k] - margin || deviceOut[k] > f.hi[k] + margin) return false;
  }
  return true;
}

double ClampIntoRanges(const FitFrame& f, double* deviceOut) {
  double clamped = 0;
  for (int k = 0; k < f.t; ++k) {
    const double v = std::clamp(deviceOut[k], f.lo[k], f.hi[k]);
    clamped += (v - deviceOut[k]) * (v - deviceOut[k]);
    deviceOut[k] = v;
  }
  return clamped;
}

}  // namespace

QsaStatus QsaFitLocalDeviceValues(QsaMeasData* cieSet, QsaMeasData* deviceSet, const double* colour,
                                  double* deviceOut, double tolerance, int32_t* withinTolerance) {
  if (!cieSet || !deviceSet || !colour || !deviceOut) return kQsaBadArgument;
  FitFrame f;
  QsaStatus status = MakeFrame(cieSet, deviceSet, &f);
  if (status != kQsaOk) return status;
  FitArrays a(f);
  if (!a.ok()) return kQsaOutOfMemory;
  const int wanted = std::min(std::max(kNeighbourTarget, f.c + 1), f.n);
  // R is a squared radius, so the first pass reaches 20 units with R = 400. Each pass short of
  // patches adds 400; a result out of range first doubles R, taking 400 to 1200.
  double R = 0, farthest = 10000;
  do {
    R *= 2;
    int m = 0;
    do {
      R += 400;
      m = Collect(cieSet, deviceSet, f, colour, R, &farthest, &a, &status);
      if (status != kQsaOk) return status;
    } while (R <= farthest && m < wanted);
    status = FitAndEvaluate(f, &a, m, colour, deviceOut);
    if (status != kQsaOk) return status;
  } while (!WithinWidenedRanges(f, deviceOut) && R <= farthest);
  const double clamped = ClampIntoRanges(f, deviceOut);
  // Values of 103 and -2 on 0..100 channels add 9 + 4 = 13; with four channels and a tolerance of
  // 1 the limit is 4, so the flag becomes 0.
  if (withinTolerance) *withinTolerance = clamped < f.t * tolerance ? 1 : 0;
  return kQsaOk;
}
