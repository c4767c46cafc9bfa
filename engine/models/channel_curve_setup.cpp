/*
 * Fills channel-curve records from given parameters or samples, or from the single-channel ramps
 * of a printer chart. The setters first give the record its kind and channel count, then write the
 * parameters or points belonging to that kind. For a printer, the paper colour is found first,
 * because the ramps are measured as distances from it; each ramp is then collected, sorted and
 * resampled. A channel without a usable ramp keeps an identity curve.
 */
#include "engine/models/channel_curve_setup.h"

#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/numerics/curve_utilities.h"
#include "engine/numerics/work_memory.h"

namespace {

constexpr int kLinearisationPoints = 51;

void SetIdentityPoints(QsaChannelCurvePoints& points, int channel, int n) {
  points.pointCount[channel] = static_cast<int16_t>(n);
  QsaLinearRamp(n, points.x[channel]);
  QsaLinearRamp(n, points.y[channel]);
}

// The ramp of one channel: every patch whose other channels are all 0, as
// (device value / channel maximum, dE*ab from the paper).
int CollectRamp(const QsaMeasData* deviceSet, const QsaMeasData* cieSet, int channel, const double* paperLab,
                double* xs, double* ys) {
  const icColorSpaceSignature space = QsaMeasDataGetColorSpace(deviceSet);
  const int channels = QsaColorSpaceChannels(space);
  const double maximum = QsaColorSpaceChannelMax(space, channel);
  int count = 0;
  double device[kQsaColorValues], cie[kQsaColorValues], lab[3];
  for (int i = 0; i < QsaMeasDataGetCount(deviceSet); ++i) {
    if (QsaMeasDataGetPatch(deviceSet, i, device) != kQsaOk || QsaMeasDataGetPatch(cieSet, i, cie) != kQsaOk) continue;
    bool alone = true;
    for (int c = 0; c < channels; ++c) alone = alone && (c == channel || device[c] == 0);
    // Patches without this ink are left out, paper included; the caller supplies the origin
    // itself.
    if (!alone || device[channel] <= 0) continue;
    if (QsaColorConvertTristimulus(QsaMeasDataGetColorSpace(cieSet), cie, kQsaSigLab, lab) != kQsaOk) continue;
    xs[count] = device[channel] / maximum;
    ys[count] = QsaVectorDistance(3, lab, paperLab);
    ++count;
  }
  return count;
}

// The paper: the patch with the smallest sum of device values.
QsaStatus PaperLab(const QsaMeasData* deviceSet, const QsaMeasData* cieSet, double* lab) {
  const int channels = QsaColorSpaceChannels(QsaMeasDataGetColorSpace(deviceSet));
  int paper = -1;
  double least = kQsaInfinite, device[kQsaColorValues];
  for (int i = 0; i < QsaMeasDataGetCount(deviceSet); ++i) {
    if (QsaMeasDataGetPatch(deviceSet, i, device) != kQsaOk) continue;
    const double sum = QsaVectorSum(channels, device);
    // The strict comparison lets the first of several equal patches win.
    if (sum < least) least = sum, paper = i;
  }
  double cie[kQsaColorValues];
  if (paper < 0 || QsaMeasDataGetPatch(cieSet, paper, cie) != kQsaOk) return kQsaMissingData;
  return QsaColorConvertTristimulus(QsaMeasDataGetColorSpace(cieSet), cie, kQsaSigLab, lab);
}

// Sorted ramp (0, 0) .. (x, response) resampled at 51 even positions and
// normalised; false when the ramp cannot describe a curve.
bool RampCurve(double* xs, double* ys, int count, double* outX, double* outY) {
  QsaSortCurvePoints(count, xs, ys);
  // The response at the highest device value, not the largest response, becomes 1.
  const double top = ys[count - 1];
  // The count includes the origin, so at least two measured patches are needed. Nothing has been
  // written to the output yet when this returns false.
  if (count < 3 || xs[count - 1] <= 0 || top <= 0) return false;
  for (int j = 0; j < kLinearisationPoints; ++j) {
    // A ramp that stops early is stretched to the full range: if it ends at 0.8, the response at
    // 0.4 is stored at 0.5.
    const double x = xs[count - 1] * j / (kLinearisationPoints - 1);
    outX[j] = static_cast<double>(j) / (kLinearisationPoints - 1);
    outY[j] = QsaTableInterpolateLinear(count, xs, ys, x) / top;
  }
  outY[0] = 0;
  return true;
}

}  // namespace

void QsaResetChannelCurves(QsaChannelCurveRec* curves) {
  if (curves) QsaChannelCurveSet(curves, kQsaCurveIdentity, 0, nullptr);
}

QsaChannelCurveRec* QsaUseInverseSampledCurves(QsaChannelCurveRec* curves) {
  // Only the kind changes; the stored points stay as they are.
  if (curves) curves->kind = kQsaCurvePointsInverse;
  return curves;
}

QsaStatus QsaSetGammaChannelCurves(QsaChannelCurveRec* curves, int channelCount, const double* exponents,
                                   double offset) {
  if (!curves || !exponents || channelCount < 0 || channelCount > kQsaCurveChannels) return kQsaBadArgument;
  QsaChannelCurveSet(curves, kQsaCurveGamma, static_cast<int16_t>(channelCount), exponents);
  QsaChannelCurveParams& p = curves->params;
  for (int c = 0; c < channelCount; ++c) {
    const double power = exponents[c];
    p.inHigh[c] = p.outHigh[c] = 1;
    // The low point is placed on the curve y = x^power, with offset as its smaller coordinate for
    // offsets within 0..1. Offset 0.01 gives (0.1, 0.01) for power 2 and (0.01, 0.1) for power
    // 0.5.
    p.inLow[c] = power >= 1 ? std::pow(offset, 1 / power) : offset;
    p.outLow[c] = power >= 1 ? offset : std::pow(offset, power);
  }
  return kQsaOk;
}

QsaStatus QsaSetSampledChannelCurves(QsaChannelCurveRec* curves, int16_t n, const double* points) {
  if (!curves || !points || n < 2 || n > kQsaCurveMaxPoints) return kQsaBadArgument;
  QsaChannelCurveSet(curves, kQsaCurvePoints, 3, nullptr);
  for (int c = 0; c < 3; ++c) {
    curves->points.pointCount[c] = n;
    QsaLinearRamp(n, curves->points.x[c]);
    // The input holds n values for each channel, one channel after another.
    QsaVectorCopy(n, points + c * n, curves->points.y[c]);
  }
  return kQsaOk;
}

QsaStatus QsaLimitCurveEnds(double lo, double hi, double step, int n, double* values) {
  if (n < 2) return kQsaOk;
  values[0] = std::max(values[0], lo);
  values[n - 1] = std::min(values[n - 1], hi);
  const double gap = step / (n - 1);
  // Works inwards from both ends, raising the lower half and lowering the upper half where steps
  // are under the gap. With n = 11 and step = 0.5 the gap is 0.05, entries 1 to 4 and 9 to 6 are
  // visited, and entry 5 stays untouched.
  for (int i = 1; i < n / 2; ++i) {
    values[i] = std::max(values[i], values[i - 1] + gap);
    values[n - 1 - i] = std::min(values[n - 1 - i], values[n - i] - gap);
  }
  return kQsaOk;
}

QsaStatus QsaSetPrinterLinearisationCurves(const QsaMeasData* deviceSet, const QsaMeasData* cieSet,
                                           QsaChannelCurveRec* curves) {
  if (!deviceSet || !cieSet || !curves) return kQsaBadArgument;
  const int count = QsaMeasDataGetCount(deviceSet);
  const int channels = QsaColorSpaceChannels(QsaMeasDataGetColorSpace(deviceSet));
  if (count != QsaMeasDataGetCount(cieSet) || channels > kQsaCurveChannels) return kQsaMissingData;
  double paper[3];
  // Done before the record is touched, so a chart without a readable paper patch leaves it
  // unchanged.
  const QsaStatus status = PaperLab(deviceSet, cieSet, paper);
  if (status != kQsaOk) return status;
  // One slot more than patches, for the origin in front of each ramp.
  QsaWorkArray<double> xs(count + 1), ys(count + 1);
  if (!xs || !ys) return kQsaOutOfMemory;
  QsaChannelCurveSet(curves, kQsaCurvePoints, static_cast<int16_t>(channels), nullptr);
  for (int c = 0; c < channels; ++c) {
    xs[0] = ys[0] = 0;
    const int n = 1 + CollectRamp(deviceSet, cieSet, c, paper, xs.get() + 1, ys.get() + 1);
    // The identity must be written first: RampCurve overwrites it only for a usable ramp, which is
    // why its result can be ignored.
    SetIdentityPoints(curves->points, c, kLinearisationPoints);
    RampCurve(xs.get(), ys.get(), n, curves->points.x[c], curves->points.y[c]);
  }
  return kQsaOk;
}
