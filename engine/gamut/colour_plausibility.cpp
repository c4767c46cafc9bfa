/*
 * Decides whether a colour is plausible by clamping it in XYZ, testing its chromaticity against
 * the spectrum locus and measuring how far the clamp moved it in Lab. The clipping functions use
 * that test as the acceptance step of a bisection and rebuild the colour from the strength found.
 * The black and white scalings are separate and share one round trip through XYZ. Nothing is kept
 * between calls.
 */
#include "engine/gamut/colour_plausibility.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "colorlib/spaces/tristimulus.h"
#include "engine/gamut/bisection.h"
#include "engine/gamut/gamut_compressor.h"

namespace {

// Chromaticity of the D50 white, the point towards which Pulled moves a colour.
constexpr double kWhiteX = 0.3457, kWhiteY = 0.3585;

struct Chromaticity {
  double x, y;
};

// The spectrum locus, closed along the purple line.
constexpr Chromaticity kLocus[] = {
    {0.177215189873, 0.0},           {0.14396039604, 0.029702970297},  {0.124142312579, 0.057814485388},
    {0.091256204658, 0.132684230622}, {0.045377197958, 0.294951786727}, {0.0081680280047, 0.538423070512},
    {0.013870246085, 0.750186428039}, {0.034, 0.8},                     {0.05, 0.82},
    {0.074339401057, 0.833822665884}, {0.114, 0.825},                   {0.154716275591, 0.805833411237},
    {0.22961967265, 0.754329089903},  {0.301579569967, 0.692366571568}, {0.373101543868, 0.624450859797},
    {0.444062463582, 0.554713902809}, {0.512472035794, 0.486577181208}, {0.575151311365, 0.424232234925},
    {0.627036599764, 0.372491145218}, {0.665781260376, 0.334019523209}, {0.707956799647, 0.292043200353},
    {0.736842105263, 0.263157894737}, {0.177215189873, 0.0},
};

// Returns 1 when p2 lies left of the line from p0 to p1 and -1 when it lies right. On the line it
// gives -1 behind p0, 1 beyond p1 and 0 on the segment: from (0,0) to (1,0), the point (2,0) gives
// 1 and (-1,0) gives -1.
int Orientation(Chromaticity p0, Chromaticity p1, Chromaticity p2) {
  double d1x = p1.x - p0.x, d1y = p1.y - p0.y, d2x = p2.x - p0.x, d2y = p2.y - p0.y;
  if (d1x * d2y > d1y * d2x) return 1;
  if (d1x * d2y < d1y * d2x) return -1;
  if (d1x * d2x < 0 || d1y * d2y < 0) return -1;
  if (d2x * d2x + d2y * d2y > d1x * d1x + d1y * d1y) return 1;
  return 0;
}

// The locus is listed clockwise and is convex, so one edge with the point on its left proves it
// outside. A new locus point must keep both properties. Points on an edge count as inside.
bool OutsideLocus(Chromaticity p) {
  for (size_t i = 1; i < std::size(kLocus); ++i)
    if (Orientation(kLocus[i - 1], kLocus[i], p) == 1) return true;
  return false;
}

// Mixes the colour's own chromaticity (t = 0) with the white's (t = 1); S is the sum X + Y + Z and
// must not be zero.
Chromaticity Pulled(double X, double Y, double S, double t) {
  return {(1 - t) * X / S + t * kWhiteX, (1 - t) * Y / S + t * kWhiteY};
}

double SquaredLabDistance(const double* a, const double* b) {
  double d = 0;
  for (int i = 0; i < 3; ++i) d += (a[i] - b[i]) * (a[i] - b[i]);
  return d;
}

// Converts to XYZ, applies change, converts back.
template <typename Change>
QsaStatus InXYZ(icColorSpaceSignature space, double* colour, Change change) {
  QsaColorRec xyz;
  QsaStatus status = QsaColorConvert(space, colour, kQsaSigXYZ, &xyz);
  if (status != kQsaOk) return status;
  change(xyz.value);
  QsaColorRec back;
  status = QsaColorConvert(kQsaSigXYZ, xyz.value, space, &back);
  // The colour is overwritten only after the way back succeeded, so a failed conversion leaves it
  // as it was.
  if (status == kQsaOk) std::copy(back.value, back.value + 3, colour);
  return status;
}

}  // namespace

bool QsaIsPlausibleColor(icColorSpaceSignature space, const double* colour, double t, bool strict) {
  QsaColorRec xyz;
  // A colour that cannot be judged, from a non-CIE space or a failed conversion, counts as
  // plausible and is therefore left unclipped.
  if (!QsaColorSpaceIsCIE(space) || QsaColorConvert(space, colour, kQsaSigXYZ, &xyz) != kQsaOk) return true;
  const double f = strict ? 1.0 : 1.5;
  double clamped[kQsaColorValues] = {};
  for (int k = 0; k < 3; ++k) clamped[k] = std::clamp(xyz.value[k], 0.0, f * QsaD50White[k]);
  const double X = clamped[0], Y = clamped[1], Z = clamped[2];
  // The floor keeps the division finite for black.
  double S = std::max(X + Y + Z, 0.01);
  if (OutsideLocus(Pulled(X, Y, S, t))) return false;
  // What is left of the white after taking the colour away must be a possible colour too; this
  // limits how saturated a light colour may be. The strict clamp has already kept these
  // differences from going negative.
  double complement = std::max(QsaD50White[0] + QsaD50White[1] + QsaD50White[2] - S, 0.01);
  if (strict && OutsideLocus(Pulled(QsaD50White[0] - X, QsaD50White[1] - Y, complement, t))) return false;
  QsaColorRec clampedLab, lab;
  if (QsaColorConvert(kQsaSigXYZ, clamped, kQsaSigLab, &clampedLab) != kQsaOk ||
      QsaColorConvert(space, colour, kQsaSigLab, &lab) != kQsaOk)
    return true;
  // The limit is on the squared distance, so the clamp may move the colour by about 0.32 Lab
  // units.
  return SquaredLabDistance(clampedLab.value, lab.value) <= 0.1;
}

QsaStatus QsaMakePlausible(icColorSpaceSignature space, const double* colour, double* out) {
  if (!colour || !out) return kQsaOk;
  std::copy(colour, colour + kQsaColorValues, out);
  if (QsaIsPlausibleColor(space, out, 1.0, true)) return kQsaOk;
  // Each trial compresses colour afresh and writes to out, so the two must be separate arrays or
  // the compressions would add up.
  auto step = [&](double x, bool* passed) {
    QsaCompressLabColor(space, 0.0, 100.0, 0.0, colour, x, out);
    *passed = QsaIsPlausibleColor(space, out, 1.0, true);
    return kQsaOk;
  };
  double x = 0;
  QsaBisectAccepted(step, &x);
  // The last trial may have been a rejected one, so the accepted strength is applied once more.
  QsaCompressLabColor(space, 0.0, 100.0, 0.0, colour, x, out);
  return kQsaOk;
}

QsaStatus QsaClipLabToGamut(icColorSpaceSignature space, double t, bool strict, bool lightness,
                            const double* colour, double* out) {
  if (!colour || !out) return kQsaOk;
  QsaColorRec lab;
  QsaStatus status = QsaColorConvert(space, colour, kQsaSigLab, &lab);
  std::copy(lab.value, lab.value + kQsaColorValues, out);
  if (QsaIsPlausibleColor(kQsaSigLab, out, t, strict)) {
    // A plausible colour is returned with its original values, free of rounding from the trip
    // through Lab.
    std::copy(colour, colour + kQsaColorValues, out);
    return status;
  }
  if (status != kQsaOk) return status;
  const double L = lab.value[0], a = lab.value[1], b = lab.value[2];
  // Neutrals lighter than about 33 are drawn darker and darker ones lighter. For L = 50, a = 40, b
  // = -20 the target is 46.8, so k = 0.5 gives L = 48.4, a = 20, b = -10.
  const double target = 0.7 * L + 0.03 * a - 0.03 * b + 10;
  double candidate[kQsaColorValues];
  std::copy(lab.value, lab.value + kQsaColorValues, candidate);
  // Scaling a and b by the same k keeps the Lab hue; k = 1 is the original colour and k = 0 is
  // neutral.
  auto make = [&](double k) {
    candidate[0] = lightness ? (1 - k) * target + k * L : L;
    candidate[1] = k * a;
    candidate[2] = k * b;
  };
  auto step = [&](double k, bool* passed) {
    make(k);
    *passed = QsaIsPlausibleColor(kQsaSigLab, candidate, t, strict);
    return kQsaOk;
  };
  double k = 0;
  QsaBisectAccepted(step, &k);
  // The candidate still holds the last trial, accepted or not, and has to be rebuilt from the k
  // found.
  make(k);
  QsaColorRec result;
  status = QsaColorConvert(kQsaSigLab, candidate, space, &result);
  std::copy(result.value, result.value + kQsaColorValues, out);
  return status;
}

// Lightness moves along with chroma in this and the lenient variant; they differ only in how
// strict the test is.
QsaStatus QsaClipLabToGamutStrict(icColorSpaceSignature space, const double* colour, double* out, double t) {
  return QsaClipLabToGamut(space, t, true, true, colour, out);
}

QsaStatus QsaClipLabToGamutLenient(icColorSpaceSignature space, const double* colour, double* out, double t) {
  return QsaClipLabToGamut(space, t, false, true, colour, out);
}

// Subtracts in XYZ, where light adds linearly, and stops at zero for colours darker than the
// black. White is not rescaled, so it loses the black's amount too.
QsaStatus QsaSubtractBlackPoint(icColorSpaceSignature space, double* colour, const double* black) {
  QsaColorRec blackXYZ;
  QsaStatus status = QsaColorConvert(space, black, kQsaSigXYZ, &blackXYZ);
  if (status != kQsaOk) return status;
  return InXYZ(space, colour, [&](double* v) {
    for (int k = 0; k < 3; ++k) v[k] = std::max(v[k] - blackXYZ.value[k], 0.0);
  });
}

// Scales each XYZ channel by its own ratio, so white itself lands on D50; its channels must be
// non-zero. With a white of Y = 80, a Y of 40 becomes 50.
QsaStatus QsaScaleWhiteToD50(icColorSpaceSignature space, double* colour, const double* white) {
  QsaColorRec whiteXYZ;
  QsaStatus status = QsaColorConvert(space, white, kQsaSigXYZ, &whiteXYZ);
  if (status != kQsaOk) return status;
  return InXYZ(space, colour, [&](double* v) {
    for (int k = 0; k < 3; ++k) v[k] = v[k] * QsaD50White[k] / whiteXYZ.value[k];
  });
}

// The inverse of QsaScaleWhiteToD50 for the same white: a Y of 50 returns to 40 when the white has
// Y = 80.
QsaStatus QsaScaleD50ToWhite(icColorSpaceSignature space, double* colour, const double* white) {
  QsaColorRec whiteXYZ;
  QsaStatus status = QsaColorConvert(space, white, kQsaSigXYZ, &whiteXYZ);
  if (status != kQsaOk) return status;
  return InXYZ(space, colour, [&](double* v) {
    for (int k = 0; k < 3; ++k) v[k] = v[k] / QsaD50White[k] * whiteXYZ.value[k];
  });
}
