/*
 * Evaluates the scalar curves of the perceptual renderings: two tone ramps, a knee that bends
 * lightness, and two chroma factors. The functions keep no state. G falls back on F for lighter
 * blacks, and the lightness map normalises its input, chooses a fixed point and a strength, and
 * leaves the bending to the knee.
 */
#include "colorlib/adapt/perceptual_curves.h"

#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"

namespace {

// ln(1 + 7x), its argument held above 0.
double Log7(double x) { return std::log(std::max(1 + 7 * x, kQsaNumericTiny)); }

double Root59(double x) { return QsaSignPositiveAtZero(x) * std::pow(std::fabs(x), 5.0 / 9.0); }

}  // namespace

double QsaPerceptualCurveF(double a, double b, double c) {
  // With b = 0 and c = 1 the logarithm and the power cancel and the result is a itself; c must
  // differ from b.
  const double u = (Log7(a) - Log7(b)) / (Log7(c) - Log7(b));
  return (std::pow(8.0, u) - 1) / 7;
}

double QsaPerceptualCurveG(double a, double b, double c) {
  if (b > 0.0113) return QsaPerceptualCurveF(a, b, c);
  const double q = (Root59(a) - Root59(b)) / (Root59(c) - Root59(b));
  // 1.8 is the reciprocal of 5/9, so with b = 0 and c = 1 this curve too returns a.
  const double p = QsaSignPositiveAtZero(q) * std::pow(std::fabs(q), 1.8);
  const double r = (a - b) / (c - b);
  const double w = std::clamp(Root59(b), 0.0, 1.0);
  double g = w * r + (1 - w) * p;
  if (b >= 0.0055) {
    // t runs from 0 at b = 0.0055 to 1 at 0.0113, so G meets F without a jump.
    const double t = (b - 0.0055) / 0.0058;
    g = (1 - t) * g + t * QsaPerceptualCurveF(a, b, c);
  }
  return g;
}

double QsaPerceptualKnee(double x, double s, double v) {
  const double c = s - 1;
  double k, theta;
  if (x <= v && v > 0) {
    k = -v * c / (v * c + 2);
    // The sine is 0 at both ends of each branch, which is what holds 0, v and 1 in place.
    theta = kQsaPi * x / v;
  } else if (x > v && v < 1) {
    const double e = 1 - v;
    k = -c * e / (c * e + 2);
    theta = kQsaPi * (x + 2 * e - 1) / e;
  } else {
    return x;
  }
  return x + (2 / kQsaPi) * std::atan(k * std::sin(theta) / (1 - k * std::cos(theta)));
}

double QsaPerceptualLightnessMap(double l, double lk, double lw, double dk, double dw, double shape) {
  const double top = std::min(1.05 * lw, dw);
  const double range = std::max(dw - dk, 1e-6);
  const double src = top - lk;
  const double u = src / range;
  double v = 1;
  if (src + 0.001 < dw - dk) {
    const double s = std::max(src, 1e-6);
    const double p0 = (dk - lk) / s;
    // v is where the straight map of the range ends crosses the identity: 10..95 onto 3.1373..100
    // gives about 0.965.
    v = std::clamp(-p0 / ((dw - lk) / s - p0 - 1), 0.0, 1.0);
  }
  // The sloped part joins 0.7 and 1 without a jump; u = 0.7 gives 0.85.
  if (shape < 0) shape = u > 0.8 ? 1 : u < 0.6 ? 0.7 : 0.7 + 1.5 * (u - 0.6);
  return dk + (dw - dk) * QsaPerceptualKnee((l - lk) / (lw - lk), 1 + (u - 1) * shape, v);
}

double QsaPerceptualChromaKeep(double whiteL, double blackL) { return 0.75 + 25 / (whiteL - blackL); }

// The weight reaches one half at a chroma of about 7.07, where 0.02 * 50 = 1.
double QsaPerceptualChromaWeight(double chroma) { return 1 - 1 / (0.02 * chroma * chroma + 1); }
