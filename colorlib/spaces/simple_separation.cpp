/*
 * Splits cyan, magenta and yellow amounts into four inks for a given black, and folds black back
 * into the other three. QsaSeparateCore solves the mixing formula of QsaCMYKToCMY for the inks,
 * then applies the optional neutral reduction and last the total limit. The simple and default
 * variants call it with full limits.
 */
#include "colorlib/spaces/simple_separation.h"

#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"

double QsaSeparationNeutrality(double y1, double y2, double y3, double g) {
  // Holding d within 0.5..0.95 keeps both divisors below, d and 1 - d, away from zero.
  double d = g == 0 ? 0.9 : QsaClamp(g / 100, 0.5, 0.95);
  double product = 1;
  for (double y : {y1, y2, y3}) {
    double e = y / 100;
    product *= e < d ? e / d : 1 - (e - d) / (1 - d);
  }
  return std::pow(product, 1.0 / 6.0);
}

void QsaSeparateCore(double x1, double x2, double x3, double k, double maxC, double maxM, double maxY,
                     double maxK, const QsaSeparationLimit* limit, double* out) {
  k = QsaClamp(k, 0, maxK);
  double c3 = (maxC + maxM + maxY) / 300;
  double l = maxK / 100;
  // The formula of QsaCMYKToCMY for equal inks c3 and black l. With all limits 100 it gives 1, so
  // h is 0 and the inputs are not shifted.
  double f = c3 + 0.8 * l - 0.2 * c3 - 0.8 * l * c3 + 0.2 * l * c3;
  double m = std::min({x1, x2, x3});
  double h = m * (1 - f);
  double a[3] = {(x1 - h) / 100, (x2 - h) / 100, (x3 - h) / 100};
  double minA = std::min({a[0], a[1], a[2]});
  double t = k / 100;
  double u = 0.8 * t;
  double v = 1 - u;
  // w is the smallest ink, solved first because the others depend on it. Inputs of 50 with k = 50
  // and full limits give u = 0.4, v = 0.6, w = 0.1 / 0.5 = 0.2 and inks of 20; QsaCMYKToCMY turns
  // 20, 20, 20, 50 back into 50.
  double w = (minA - u) / (v - 0.2 + 0.2 * t);
  double e = m / 100;
  const double maxima[3] = {maxC, maxM, maxY};
  for (int i = 0; i < 3; ++i) {
    double adjusted = (a[i] - u + 0.2 * w - 0.2 * t * w) / v;
    out[i] = QsaClamp(100 * ((maxima[i] / 100 - c3) * e + adjusted), 0, 100);
  }
  out[3] = k;
  if (limit && limit->valid && limit->reduction != 0) {
    double s = 1 - QsaSeparationNeutrality(x1, x2, x3, limit->grey) * limit->reduction;
    if (s > 0)
      for (int i = 0; i < 4; ++i) out[i] *= s;
  }
  double total = out[0] + out[1] + out[2] + out[3];
  double totalLimit = maxC + maxM + maxY + maxK;
  if (total > totalLimit && total > 0)
    for (int i = 0; i < 4; ++i) out[i] *= totalLimit / total;
}

void QsaCMYKToCMY(double c, double m, double y, double k, double* out) {
  c /= 100;
  m /= 100;
  y /= 100;
  k /= 100;
  double mn = std::min({c, m, y});
  const double in[3] = {c, m, y};
  for (int i = 0; i < 3; ++i) {
    double x = in[i];
    out[i] = QsaClamp(100 * (x + 0.8 * k - 0.2 * mn - 0.8 * k * x + 0.2 * k * mn), 0, 100);
  }
}

void QsaSeparateSimple(double x1, double x2, double x3, double k, double* out) {
  QsaSeparateCore(x1, x2, x3, k, 100, 100, 100, 100, nullptr, out);
}

void QsaSeparateDefault(double x1, double x2, double x3, double* out) {
  QsaSeparateSimple(x1, x2, x3, std::min({x1, x2, x3}), out);
}
