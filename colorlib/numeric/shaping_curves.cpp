// Logarithmic shaping curves, membership ramps and the model-term tables
// of the polynomial device models.
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"

namespace {

// Saturating terms: 0 at 0, 1 at 1, approaching 1.1 (f) and 3 (g).
double F(double u) { return QsaSign(u) * (1.1 - 0.11 / (std::fabs(u) + 0.1)); }
// The sign factor makes the curve odd: G(4) = 3 - 6/6 = 2 and G(-4) = -2.
double G(double u) { return QsaSign(u) * (3.0 - 6.0 / (std::fabs(u) + 2.0)); }

double One(const double*) { return 1.0; }
double X0(const double* x) { return x[0]; }
double X1(const double* x) { return x[1]; }
double X2(const double* x) { return x[2]; }
double X0X1(const double* x) { return x[0] * x[1]; }
double X0X2(const double* x) { return x[0] * x[2]; }
double X1X2(const double* x) { return x[1] * x[2]; }
double X0X1X2(const double* x) { return x[0] * x[1] * x[2]; }
double F0(const double* x) { return F(x[0]); }
double F1(const double* x) { return F(x[1]); }
double F2(const double* x) { return F(x[2]); }
double G0(const double* x) { return G(x[0]); }
double G1(const double* x) { return G(x[1]); }
double G2(const double* x) { return G(x[2]); }
double F01(const double* x) { return F(x[0] + x[1]); }
double F02(const double* x) { return F(x[0] + x[2]); }
double F12(const double* x) { return F(x[1] + x[2]); }
double G01(const double* x) { return G(x[0] + x[1]); }
double G02(const double* x) { return G(x[0] + x[2]); }
double G12(const double* x) { return G(x[1] + x[2]); }
double F012(const double* x) { return F(x[0] + x[1] + x[2]); }
double G012(const double* x) { return G(x[0] + x[1] + x[2]); }

}  // namespace

const QsaTermFunction QsaTermsTrilinear[kQsaTrilinearTermCount] = {One, X0, X1, X2, X0X1, X0X2, X1X2, X0X1X2};

// All f terms of a group come before its g terms: single channels at 4..6 and 7..9, pair sums at
// 10..12 and 13..15, totals at 16 and 17.
const QsaTermFunction QsaTermsSaturating[kQsaSaturatingTermCount] = {
    One, X0, X1, X2, F0, F1, F2, G0, G1, G2, F01, F02, F12, G01, G02, G12, F012, G012, X0X1X2};

double QsaCurveLog(double x, double b) {
  if (std::fabs(1.0 - b) < kQsaNumericTiny) return x;
  // The floor keeps the logarithm defined: b = 10 and x = -1 would otherwise pass -8.
  const double g = std::log(std::fmax((b - 1.0) * x + 1.0, kQsaNumericTiny));
  const double lnB = std::log(b);
  // Dividing by ln b gives the logarithm to base b. For b = 10 and x = 0.5 this is log10(5.5),
  // about 0.740.
  return std::fabs(lnB) > kQsaNumericZero ? g / lnB : g;
}

double QsaCurveExp(double x, double b) {
  // At b = 1 the formula below would be 0/0, so the identity takes over near it, with the same
  // threshold as in QsaCurveLog.
  if (std::fabs(1.0 - b) < kQsaNumericTiny) return x;
  return (std::pow(b, x) - 1.0) / (b - 1.0);
}

double QsaMembership(int32_t type, double a, double b, double x) {
  switch (type) {
    case kQsaMembershipLinear:
      if (x < a) return 0.0;
      if (x >= b) return 1.0;
      // Past both tests a <= x < b holds, so the divisor is positive; with a equal to b the ramp
      // becomes a step.
      return (x - a) / (b - a);
    case kQsaMembershipLogistic: {
      const double l = std::log(99.0);
      // The two logarithms are opposite, so g is (b - a) / (2 ln 99). At x = a the exponent below
      // is ln 99, giving 1/(1 + 99) = 0.01; at x = b it is -ln 99, giving 0.99.
      const double g = (a - b) / (std::log(0.010101010101010166) - l);
      return 1.0 / (1.0 + std::exp((a + l * g - x) / g));
    }
    case kQsaMembershipSine: {
      if (x < a) return 0.0;
      if (x >= b) return 1.0;
      const double t = (x - a) / (b - a);
      // Half a sine wave from trough to crest: t = 0.25 gives (1 - 0.707) / 2, about 0.146, and t
      // = 0.5 gives 0.5.
      return (1.0 + std::sin(kQsaPi * (t - 0.5))) / 2.0;
    }
    default:
      return 0.0;
  }
}
