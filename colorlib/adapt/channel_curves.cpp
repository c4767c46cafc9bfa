/*
 * Shapes colour channels with the curve a record describes. The public forward and inverse calls,
 * for one channel or a whole colour, all end in Evaluate, which checks the record, places the
 * value in the channel's range for the given space and picks the formula by kind. An inverse call
 * either swaps the kind for its counterpart or runs the same formula backwards. No state is kept
 * between calls.
 */
#include "colorlib/adapt/channel_curves.h"

#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/tristimulus.h"

namespace {

// Holds 4k to -1..1, so the contrast curve's slope 1 + 4k(1 - 2t) never falls below 0 on 0..1 and
// the curve can be inverted.
constexpr double kContrastLimit = 0.25;
constexpr double kLogBase = 4;      // kinds 3 and 4
constexpr double kXYZLogBase = 13;  // kinds 5 and 6

// ln(1 + 12 s)/ln 13 above 0, a straight 10 s below.
double XYZLog(double s) { return s > 0 ? QsaCurveLog(s, kXYZLogBase) : 10 * s; }
double XYZExp(double s) { return s > 0 ? QsaCurveExp(s, kXYZLogBase) : s / 10; }

// The channel on -1..1 around its centre, shaped symmetrically.
double ChromaCurve(double x, double lo, double hi, bool logarithmic) {
  // Only the magnitude goes through the curve and the sign is put back afterwards. On a channel of
  // -100..100, x = -50 gives d = -0.5, and 0.5 is what is shaped.
  const double d = QsaLerp(lo, -1, hi, 1, x);
  const double e = logarithmic ? QsaCurveLog(std::fabs(d), kLogBase) : QsaCurveExp(std::fabs(d), kLogBase);
  return QsaLerp(-1, lo, 1, hi, QsaSignPositiveAtZero(d) * e);
}

double PointCurve(const QsaChannelCurvePoints& p, int c, double t, bool swapped) {
  // Keeps the record's count within the 256 entries each channel has.
  const int32_t n = std::clamp<int32_t>(p.pointCount[c], 0, kQsaCurveMaxPoints);
  // The inverse reads the same table with its columns exchanged, so it is single-valued only where
  // y is monotonic.
  return swapped ? QsaTableInterpolateLinear(n, p.y[c], p.x[c], t) : QsaTableInterpolateLinear(n, p.x[c], p.y[c], t);
}

// A null record is accepted before anything else is checked. A bad kind or channel returns before
// y is written.
QsaStatus Evaluate(const QsaChannelCurveRec* record, icColorSpaceSignature space, int c, double x, double* y,
                   bool inverse) {
  if (!record) {
    *y = x;
    return kQsaOk;
  }
  int16_t kind = record->kind;
  if (kind < kQsaCurveIdentity || kind > kQsaCurvePointsInverse) return kQsaUnknownCurveKind;
  if (c < 0 || c >= kQsaCurveChannels) return kQsaBadArgument;
  // Kinds that are each other's inverse swap roles on the way back.
  if (inverse) {
    // The formulas for these four kinds below take no notice of inverse, so the way back has to be
    // chosen here by changing the local kind.
    switch (kind) {
      case kQsaCurveLogChroma: kind = kQsaCurveExpChroma; inverse = false; break;
      case kQsaCurveExpChroma: kind = kQsaCurveLogChroma; inverse = false; break;
      case kQsaCurveLogXYZ: kind = kQsaCurveExpXYZ; inverse = false; break;
      case kQsaCurveExpXYZ: kind = kQsaCurveLogXYZ; inverse = false; break;
      default: break;
    }
  }
  const double lo = QsaColorSpaceChannelMin(space, c);
  const double hi = QsaColorSpaceChannelMax(space, c);
  const double t = (x - lo) / (hi - lo);
  const QsaChannelCurveParams& p = record->params;
  // QsaD50White is indexed only for the first three channels; later ones are taken relative to
  // 100.
  const double white = c < 3 ? QsaD50White[c] : 100;
  switch (kind) {
    case kQsaCurveIdentity:
      *y = x;
      break;
    // The columns are exchanged when exactly one of the two holds: an inverse call or kind 9. The
    // inverse of kind 9 is therefore kind 1 read forwards.
    case kQsaCurvePoints:
    case kQsaCurvePointsInverse:
      *y = lo + (hi - lo) * PointCurve(record->points, c, t, inverse != (kind == kQsaCurvePointsInverse));
      break;
    case kQsaCurveGamma:
      // The inverse undoes the three steps in reverse order, so param must not be 0. With a
      // channel of 0..100, both ranges 0..1 and param 2, 50 gives u = 0.5, then 0.25, then 25; the
      // inverse takes 25 back to 50.
      if (!inverse) {
        const double u = QsaLerp(lo, p.inLow[c], hi, p.inHigh[c], x);
        *y = QsaLerp(p.outLow[c], lo, p.outHigh[c], hi, std::pow(u, p.param[c]));
      } else {
        const double u = QsaLerp(lo, p.outLow[c], hi, p.outHigh[c], x);
        *y = QsaLerp(p.inLow[c], lo, p.inHigh[c], hi, std::pow(u, 1 / p.param[c]));
      }
      break;
    case kQsaCurveLogChroma:
    case kQsaCurveExpChroma:
      *y = c == 0 ? x : ChromaCurve(x, lo, hi, kind == kQsaCurveLogChroma);
      break;
    // The white stays fixed: x = white gives s = 1, and ln 13/ln 13 = 1.
    case kQsaCurveLogXYZ:
      *y = white * XYZLog(x / white);
      break;
    case kQsaCurveExpXYZ:
      *y = white * XYZExp(x / white);
      break;
    // A step has no inverse, so both directions give the same result. A value exactly at the
    // threshold goes to hi.
    case kQsaCurveThreshold:
      *y = t < p.param[c] ? lo : hi;
      break;
    case kQsaCurveContrast:
      *y = lo + (hi - lo) * (inverse ? QsaContrastCurveInverse(t, p.param[c]) : QsaContrastCurve(t, p.param[c]));
      break;
  }
  return kQsaOk;
}

// Each channel is read before its own result is written and no other channel is used, so out may
// be values. After a failure the channels already done keep their new values.
QsaStatus ApplyAll(const QsaChannelCurveRec* record, icColorSpaceSignature space, const double* values, double* out,
                   bool inverse) {
  const int channels = std::min<int>(QsaColorSpaceChannels(space), kQsaCurveChannels);
  for (int c = 0; c < channels; ++c) {
    const QsaStatus status = Evaluate(record, space, c, values[c], &out[c], inverse);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

}  // namespace

QsaStatus QsaChannelCurveSet(QsaChannelCurveRec* record, int16_t kind, int16_t channelCount, const double* param) {
  if (!record) return kQsaOk;
  record->kind = kind;
  // The count is stored as given; only the copy below is limited. Points and the range parameters
  // are left as they were.
  record->channelCount = channelCount;
  if (param) std::copy(param, param + std::clamp<int>(channelCount, 0, kQsaCurveChannels), record->params.param);
  return kQsaOk;
}

QsaStatus QsaChannelCurveForward(const QsaChannelCurveRec* record, icColorSpaceSignature space, int channel,
                                 double x, double* y) {
  return Evaluate(record, space, channel, x, y, false);
}

QsaStatus QsaChannelCurveInverse(const QsaChannelCurveRec* record, icColorSpaceSignature space, int channel,
                                 double x, double* y) {
  return Evaluate(record, space, channel, x, y, true);
}

QsaStatus QsaColorApplyChannelCurves(const QsaChannelCurveRec* record, icColorSpaceSignature space,
                                     const double* values, double* out) {
  return ApplyAll(record, space, values, out, false);
}

QsaStatus QsaColorApplyInverseChannelCurves(const QsaChannelCurveRec* record, icColorSpaceSignature space,
                                            const double* values, double* out) {
  return ApplyAll(record, space, values, out, true);
}

double QsaContrastCurve(double t, double k) {
  k = std::clamp(k, -kContrastLimit, kContrastLimit);
  return std::clamp(t + (t - t * t) * 4 * k, 0.0, 1.0);
}

double QsaContrastCurveInverse(double t, double k) {
  // A k near 0 would make the divisions by 4k blow up, and the curve is then practically the
  // identity.
  if (std::fabs(k) < kQsaNumericTiny) return t;
  k = std::clamp(k, -kContrastLimit, kContrastLimit);
  // With k = 0.25 and t = 0.75, d is 1 and the root is 1 - sqrt(0.25) = 0.5, which
  // QsaContrastCurve takes back to 0.75.
  const double d = 0.5 / (4 * k) + 0.5;
  // The root that lies on 0..1: below d for a positive k, above it for a
  // negative one.
  return d - QsaSignPositiveAtZero(k) * std::sqrt(d * d - t / (4 * k));
}
