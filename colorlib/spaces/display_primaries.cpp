#include "colorlib/spaces/display_primaries.h"

#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"

QsaStatus QsaScalePrimariesToWhite(const double* white, double* red, double* green, double* blue) {
  double* primaries[3] = {red, green, blue};
  double sum[3] = {0, 0, 0}, k[3];
  for (double* p : primaries) {
    QsaVectorClamp(3, p, 0, 200, p);
    QsaVectorAdd(3, sum, p, sum);
  }
  // A component that no primary holds has the factor 3.4e38 and stays 0 in
  // all three: after the clamp it is 0 in each of them.
  QsaVectorDiv(3, white, sum, k);
  for (double* p : primaries) QsaVectorMul(3, p, k, p);
  return kQsaOk;
}

double QsaGammaFromThreePoints(double x0, double x1, double xm, double y0, double y1, double ym) {
  const double dx = xm - x0;
  if (dx <= kQsaNumericTiny) return 2.2;
  const double dy = ym - y0;
  if (dy <= kQsaNumericTiny) return 4.0;
  const double gamma = std::log(dy / (y1 - y0)) / std::log(dx / (x1 - x0));
  return std::isnan(gamma) ? kQsaNumericTiny : std::clamp(gamma, kQsaNumericTiny, 4.0);
}
