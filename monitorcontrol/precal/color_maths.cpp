/*
 * Stateless colour conversions on plain triples: failures come back as a return value, with the
 * outputs untouched.
 */
#include "monitorcontrol/precal/color_maths.h"

#include <cmath>

namespace {

// Row-major: three XYZ weights for each of R, G and B.
constexpr double kDisplayRgb[9] = {3.241, -1.5374, -0.4986, -0.9692, 1.876, 0.0416, 0.0556, -0.204, 1.057};

}  // namespace

bool YxyToXYZ(const double* yxy, double* xyz) {
  const double Y = yxy[0], x = yxy[1], y = yxy[2];
  if (y == 0 || !std::isfinite(Y) || !std::isfinite(x) || !std::isfinite(y)) return false;
  xyz[0] = x * Y / y;
  xyz[1] = Y;
  xyz[2] = (1 - x - y) * Y / y;
  return true;
}

void XYZToDisplayRGB(const double* xyz, double* rgb) {
  for (int r = 0; r < 3; ++r) {
    const double linear = kDisplayRgb[3 * r] * xyz[0] + kDisplayRgb[3 * r + 1] * xyz[1] + kDisplayRgb[3 * r + 2] * xyz[2];
    // A negative base with a fractional exponent would make pow return NaN.
    rgb[r] = linear > 0 ? std::pow(linear, 0.45) : 0;
  }
}

int16_t CalcDaylightChromaticity(double kelvin, double* x, double* y) {
  // Written as a negated range so that a NaN temperature is refused too.
  if (!(kelvin >= 4000 && kelvin < 25000)) return -1;
  const double t = kelvin, t2 = t * t, t3 = t2 * t;
  // At 6500 K x is about 0.3128, which gives y about 0.3292.
  const double dx = t < 7000 ? -4.6070e9 / t3 + 2.9678e6 / t2 + 99.11 / t + 0.244063
                             : -2.0064e9 / t3 + 1.9018e6 / t2 + 247.48 / t + 0.23704;
  *x = dx;
  *y = -3 * dx * dx + 2.87 * dx - 0.275;
  return 0;
}
