/*
 * Evaluates and inverts tone curves on a 0..100 scale, one per channel, and applies them to 8 and
 * 16 bit pixels. Each curve is the sum of a base table of 100 samples and a correction that is
 * linear or a cubic spline. Init, SetPoints and ResetPoints change the control points and then
 * call Prepare, which turns their distance from the base into coefficients. Evaluate reads only
 * those coefficients, so code that writes the base, points or mode directly must call Prepare
 * afterwards.
 */
#include "colorlib/separation/tone_curve_set.h"

#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"

namespace {

constexpr int32_t kToneCurveKind = 4;
// Halving 0..100 this often leaves about 6e-6, far finer than one 16 bit step of about 0.0015.
constexpr int32_t kInvertSteps = 24;

double Clamp100(double x) { return QsaClamp(x, 0, 100); }

bool ValidChannel(int32_t c) { return c >= 0 && c < kQsaToneCurveChannels; }

// Carries the set and channel through the untyped user pointer of the bisection.
struct InvertTarget {
  const toneCurveSet* set;
  int32_t channel;
};

double EvaluateForBisect(double x, void* user) {
  const auto* target = static_cast<const InvertTarget*>(user);
  return target->set->Evaluate(x, target->channel);
}

// The array size is part of the type, so the whole row is compared, including slots past the
// points in use.
template <typename T, size_t N>
bool SameRow(const T (&a)[N], const T (&b)[N]) {
  return std::equal(a, a + N, b);
}

}  // namespace

int32_t toneCurveSet::SpaceChannels() const {
  // Keeps the count within the arrays; a negative answer for a colour space becomes 0, and loops
  // over channels then do nothing.
  return std::min<int32_t>(kQsaToneCurveChannels, std::max<int32_t>(0, QsaColorSpaceChannels(space)));
}

// Kind, space and mode are stored even if the arguments are then refused, while the curves stay as
// they were. With c == -1 all channels are filled, but Prepare computes coefficients just for
// those the colour space uses.
QsaStatus toneCurveSet::Init(icColorSpaceSignature colourSpace, int32_t n, int32_t c) {
  kind = kToneCurveKind;
  space = colourSpace;
  mode = kQsaToneCurveSpline;
  if (n > kQsaToneCurveMaxPoints) return kQsaBadArgument;
  if (c != -1 && !ValidChannel(c)) return kQsaBadArgument;
  // At least two points are needed; this also keeps n - 1 below from being zero.
  n = std::max<int32_t>(n, 2);
  const int32_t first = c == -1 ? 0 : c;
  const int32_t last = c == -1 ? kQsaToneCurveChannels - 1 : c;
  for (int32_t ch = first; ch <= last; ++ch) {
    pointCount[ch] = n;
    for (double* row : {pointX[ch], pointY[ch], coefA[ch], coefB[ch], coefC[ch], coefD[ch]})
      std::fill(row, row + kQsaToneCurveMaxPoints, 0.0);
    // Even spacing on the diagonal: n = 5 gives 0, 25, 50, 75, 100. With the base cleared below,
    // the result is the identity.
    for (int32_t k = 0; k < n; ++k) pointX[ch][k] = pointY[ch][k] = k * 100.0 / (n - 1);
    std::fill(base[ch], base[ch] + kQsaToneCurveBaseSamples, 0.0);
  }
  return Prepare(c);
}

// The point count from Init is the upper limit and does not change here. A shorter list replaces
// only the first n points, and the later ones stay part of the curve.
QsaStatus toneCurveSet::SetPoints(int32_t c, int32_t n, const double* xs, const double* ys) {
  if (!ValidChannel(c) || n < 1 || n > pointCount[c] || n > kQsaToneCurveMaxPoints || !xs || !ys)
    return kQsaBadArgument;
  // The points are stored before they are checked by Prepare, so a failing status does not bring
  // the old ones back.
  std::copy(xs, xs + n, pointX[c]);
  std::copy(ys, ys + n, pointY[c]);
  return Prepare(c);
}

QsaStatus toneCurveSet::ResetPoints(int32_t c) {
  if (c != -1 && !ValidChannel(c)) return kQsaBadArgument;
  const int32_t first = c == -1 ? 0 : c;
  const int32_t last = c == -1 ? SpaceChannels() - 1 : c;
  // With each point on the base the corrections become zero, and the curve follows the base alone.
  for (int32_t ch = first; ch <= last; ++ch)
    for (int32_t k = 0; k < pointCount[ch]; ++k) pointY[ch][k] = BaseValue(ch, pointX[ch][k]);
  return Prepare(c);
}

QsaStatus toneCurveSet::Prepare(int32_t c) {
  if (c != -1) {
    if (!ValidChannel(c)) return kQsaBadArgument;
    return PrepareChannel(c);
  }
  QsaStatus status = kQsaOk;
  // Stops at the first channel that fails; channels after it keep their earlier coefficients.
  for (int32_t ch = 0; ch < SpaceChannels() && status == kQsaOk; ++ch) status = PrepareChannel(ch);
  return status;
}

QsaStatus toneCurveSet::PrepareChannel(int32_t c) {
  const int32_t n = pointCount[c];
  if (n < 2 || n > kQsaToneCurveMaxPoints) return kQsaBadArgument;
  double d[kQsaToneCurveMaxPoints];
  // Only the distance from the base is modelled: a point at 30 with value 40 over a base of 24 is
  // stored as 16.
  for (int32_t k = 0; k < n; ++k) d[k] = pointY[c][k] - BaseValue(c, pointX[c][k]);
  if (mode == kQsaToneCurveLinear) {
    // Linear mode needs no more than the distances, kept in the first coefficient row. It returns
    // before the spline set-up, so that function's check for increasing inputs does not apply.
    std::copy(d, d + n, coefA[c]);
    return kQsaOk;
  }
  // n points make n - 1 pieces, with the second derivative set to zero at both ends.
  return QsaSplineSetup(n - 1, pointX[c], d, 0.0, 0.0, kQsaSplineSecondDerivative, coefA[c], coefB[c], coefC[c],
                        coefD[c]);
}

double toneCurveSet::BaseValue(int32_t c, double x) const {
  if (!ValidChannel(c)) return 0.0;
  x = Clamp100(x);
  // Sample i lies at i * 100 / 99. For x = 50 the product is 49.5, so the value comes from samples
  // 49 and 50. At x = 100 the index is 99, and the next line returns the last sample instead of
  // reading past the table.
  const int32_t i = std::max(0, static_cast<int32_t>(x * 0.01 * 99));
  if (i > 98) return base[c][99];
  return QsaLerp(i * 100.0 / 99, base[c][i], (i + 1) * 100.0 / 99, base[c][i + 1], x);
}

double toneCurveSet::Correction(int32_t c, double x) const {
  const int32_t n = pointCount[c];
  // A set that was zeroed but not initialised has no points and gets no correction.
  if (n < 2 || n > kQsaToneCurveMaxPoints) return 0.0;
  if (mode == kQsaToneCurveLinear) return QsaTableInterpolateLinear(n, pointX[c], coefA[c], x);
  double value = 0.0;
  // If the spline cannot be evaluated, the curve falls back to its base.
  if (QsaSplineEvaluate(n - 1, pointX[c], coefA[c], coefB[c], coefC[c], coefD[c], x, &value) != kQsaOk) return 0.0;
  return value;
}

double toneCurveSet::Evaluate(double x, int32_t c) const {
  // An unknown channel passes its input through, limited to 0..100.
  if (!ValidChannel(c)) return Clamp100(x);
  return Clamp100(BaseValue(c, x) + Correction(c, x));
}

// Searches 0..100 for the input whose curve value is y, which needs a curve that runs in one
// direction. The result is close to the exact input, not equal to it.
double toneCurveSet::Invert(double y, int32_t c) const {
  InvertTarget target{this, c};
  double x = 0.0;
  QsaBisect(EvaluateForBisect, y, 0.0, 100.0, kInvertSteps, &x, &target);
  return x;
}

uint8_t toneCurveSet::Apply8(uint8_t value, int32_t c) const {
  const double y = Clamp100(Evaluate(value * 100.0 / 255, c));
  // Adding 0.5 rounds to the nearest byte, so an identity curve returns 128 for 128 although 128 *
  // 100 / 255 is not exact.
  return static_cast<uint8_t>(std::floor(y * 2.55 + 0.5));
}

namespace {

uint16_t ToWord(double y) {
  if (y < 0) return 0;
  if (y > 100) return 65535;
  // The fraction is cut off, not rounded. A bisection result 6e-6 short of 100 gives about
  // 65534.996 and so becomes 65534.
  return static_cast<uint16_t>(y * 655.35);
}

}  // namespace

uint16_t toneCurveSet::Apply16(uint16_t value, int32_t c) const { return ToWord(Evaluate(value * 100.0 / 65535, c)); }

uint16_t toneCurveSet::Invert16(uint16_t value, int32_t c) const { return ToWord(Invert(value * 100.0 / 65535, c)); }

namespace {

template <typename Sample, typename Curve>
void ApplyToPixels(int32_t channels, const Sample* source, Sample* destination, int32_t pixels, int32_t extra,
                   Curve curve) {
  for (int32_t p = 0; p < pixels; ++p) {
    // Each sample is read before its own place is written, so source and destination may be the
    // same buffer. The extra samples after the channels are stepped over and not copied, so a
    // separate destination keeps its own.
    for (int32_t c = 0; c < channels; ++c) destination[c] = curve(source[c], c);
    source += channels + extra;
    destination += channels + extra;
  }
}

}  // namespace

void toneCurveSet::ApplyToPixels8(const uint8_t* source, uint8_t* destination, int32_t pixels, int32_t extra) const {
  ApplyToPixels(SpaceChannels(), source, destination, pixels, extra,
                [this](uint8_t v, int32_t c) { return Apply8(v, c); });
}

void toneCurveSet::ApplyToPixels16(const uint16_t* source, uint16_t* destination, int32_t pixels,
                                   int32_t extra) const {
  ApplyToPixels(SpaceChannels(), source, destination, pixels, extra,
                [this](uint16_t v, int32_t c) { return Apply16(v, c); });
}

void toneCurveSet::InvertPixels16(const uint16_t* source, uint16_t* destination, int32_t pixels,
                                  int32_t extra) const {
  ApplyToPixels(SpaceChannels(), source, destination, pixels, extra,
                [this](uint16_t v, int32_t c) { return Invert16(v, c); });
}

// Without a valid channel, such as -1, only kind, space and mode are compared. Otherwise the
// numbers must match exactly, with no tolerance.
bool toneCurveSet::Equals(const toneCurveSet& other, int32_t c) const {
  if (kind != other.kind || space != other.space || mode != other.mode) return false;
  if (!ValidChannel(c)) return true;
  return pointCount[c] == other.pointCount[c] && SameRow(pointX[c], other.pointX[c]) &&
         SameRow(pointY[c], other.pointY[c]) && SameRow(coefA[c], other.coefA[c]) &&
         SameRow(coefB[c], other.coefB[c]) && SameRow(coefC[c], other.coefC[c]) &&
         SameRow(coefD[c], other.coefD[c]) && SameRow(base[c], other.base[c]);
}
