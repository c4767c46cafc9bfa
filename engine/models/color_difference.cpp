/*
 * Measures how far apart two colours are, finds the nearest patch of a set and places grid nodes
 * in the PCS. The formula functions work on squared values and QsaColorDifference alone takes the
 * root of the one chosen by code. The patch search compares raw values in the set's own space, so
 * its caller must supply a colour of that space.
 */
#include "engine/models/color_difference.h"

#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_difference.h"
#include "colorlib/spaces/tristimulus.h"

namespace {

// The curve nearly meets the constant at L* 16 (0.6556 / 1.2824 = 0.511), so the weight has no
// real jump; at L* 50 it is about 1.09.
double CmcLightnessWeight(double l1) { return l1 < 16 ? 0.511 : 0.040975 * l1 / (1 + 0.01765 * l1); }

double CmcHueTerm(double a1, double b1) {
  double h = std::atan2(b1, a1) * 180 / kQsaPi;
  // atan2 answers -180..180 while the bounds below are in 0..360: -90 becomes 270 and takes the
  // first branch.
  if (h < 0) h += 360;
  if (h >= 164 && h <= 345) return 0.56 + 0.2 * std::fabs(std::cos((h + 168) * kQsaPi / 180));
  return 0.36 + 0.4 * std::fabs(std::cos((h + 35) * kQsaPi / 180));
}

}  // namespace

double QsaColorDifferenceCMCSquared(const double* standard, double l, double c, const double* sample,
                                    icColorSpaceSignature space) {
  double s[3], t[3];
  QsaColorConvertTristimulusImpl(space, standard, kQsaSigLab, s);
  QsaColorConvertTristimulusImpl(space, sample, kQsaSigLab, t);
  const double c1 = std::hypot(s[1], s[2]);
  const double c2 = std::hypot(t[1], t[2]);
  const double dL = s[0] - t[0];
  const double dC = c1 - c2;
  // The hue part is what lightness and chroma leave of the squared distance: (50, 30, 40) against
  // (50, 40, 30) has equal chromas of 50, so all 200 is hue. Rounding can push it just below 0.
  double dH2 = QsaVectorDistanceSq(3, s, t) - dL * dL - dC * dC;
  if (dH2 < 0) dH2 = 0;
  const double sl = CmcLightnessWeight(s[0]);
  const double sc = 0.0638 * c1 / (1 + 0.0131 * c1) + 0.638;
  const double c14 = c1 * c1 * c1 * c1;
  // f is 0 for a neutral standard and nears 1 with chroma (0.92 at chroma 10), which fades out the
  // hue angle where it means little.
  const double f = std::sqrt(c14 / (c14 + 1900));
  const double sh = sc * (f * CmcHueTerm(s[1], s[2]) + 1 - f);
  const double x = dL / (l * sl), y = dC / (c * sc);
  return x * x + y * y + dH2 / (sh * sh);
}

double QsaColorDifferenceCMC11(icColorSpaceSignature space, const double* standard, const double* sample) {
  return QsaColorDifferenceCMCSquared(standard, 1, 1, sample, space);
}

double QsaColorDifferenceCMC21(icColorSpaceSignature space, const double* standard, const double* sample) {
  return QsaColorDifferenceCMCSquared(standard, 2, 1, sample, space);
}

double QsaColorDifferenceByFormula(int formula, icColorSpaceSignature space, const double* colour1,
                                   const double* colour2) {
  switch (formula) {
    case kQsaDifferenceCIELab: {
      const double d = QsaColorDistance(space, colour1, colour2, kQsaSigLab);
      return d * d;
    }
    case kQsaDifferenceCIE94: return QsaColorDeltaE94Squared(space, colour1, colour2);
    case kQsaDifferenceCMC11: return QsaColorDifferenceCMC11(space, colour1, colour2);
    case kQsaDifferenceCMC21: return QsaColorDifferenceCMC21(space, colour1, colour2);
    default: return 0;
  }
}

double QsaColorDifference(int formula, icColorSpaceSignature space, const double* colour1, const double* colour2) {
  return std::sqrt(QsaColorDifferenceByFormula(formula, space, colour1, colour2));
}

double QsaSquaredDistance3(const double* a, const double* b) { return QsaVectorDistanceSq(3, a, b); }

double QsaDistance3(const double* a, const double* b) { return std::sqrt(QsaSquaredDistance3(a, b)); }

QsaStatus QsaFindNearestPatch(const QsaMeasData* set, const double* colour, int16_t* index,
                              double* squaredDistance) {
  int16_t best = 0;
  double bestDistance = kQsaInfinite;
  const int channels = QsaColorSpaceChannels(QsaMeasDataGetColorSpace(set));
  double patch[kQsaColorValues];
  for (int i = 0; i < QsaMeasDataGetCount(set); ++i) {
    if (QsaMeasDataGetPatch(set, i, patch) != kQsaOk) continue;
    const double d = QsaVectorDistanceSq(channels, patch, colour);
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int16_t>(i);
    }
  }
  // Index 0 can be a real hit or no hit; only a distance still at kQsaInfinite tells them apart.
  if (index) *index = best;
  if (squaredDistance) *squaredDistance = bestDistance;
  return kQsaOk;
}

double QsaNearestSquaredDistance(const QsaMeasData* set, const double* colour) {
  double distance = 0;
  QsaFindNearestPatch(set, colour, nullptr, &distance);
  return distance;
}

QsaStatus QsaGridIndexToPcs(double* out, int16_t n, int16_t p, int16_t q, int16_t r, icColorSpaceSignature space) {
  if (n < 2) return kQsaBadArgument;
  // n nodes span n - 1 steps: with n = 33, index 16 gives L* 50 and a* = 256 * 16 / 32 - 128 = 0.
  const double s = n - 1;
  if (space == kQsaSigLab) {
    QsaVectorSet(3, out, 100 * p / s, 256 * q / s - 128, 256 * r / s - 128);
  } else if (space == kQsaSigXYZ) {
    QsaVectorSet(3, out, 199.997 * p / s, 199.997 * q / s, 199.997 * r / s);
  } else {
    return kQsaNoConversion;
  }
  return kQsaOk;
}

QsaStatus QsaMapVector3Range(double* v, const double* a, const double* b, const double* c, const double* d) {
  for (int k = 0; k < 3; ++k) v[k] = QsaLerp(a[k], c[k], b[k], d[k], v[k]);
  return kQsaOk;
}
