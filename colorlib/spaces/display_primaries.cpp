#include "colorlib/spaces/display_primaries.h"

#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"

namespace {
constexpr double kTiny = 1.2e-6;
}

QsaStatus QsaScalePrimariesToWhite(const double* white, double* red, double* green, double* blue) {
  double* primaries[3] = {red, green, blue};
  double held[3][3], sum[3] = {0, 0, 0}, k[3];
  for (int i = 0; i < 3; ++i) {
    QsaVectorClamp(3, primaries[i], 0, 200, held[i]);
    QsaVectorAdd(3, sum, held[i], sum);
  }
  // A component that no primary holds cannot be scaled to the white.
  if (!(sum[0] > 0 && sum[1] > 0 && sum[2] > 0)) return kQsaBadArgument;
  QsaVectorDiv(3, white, sum, k);
  for (int i = 0; i < 3; ++i) QsaVectorMul(3, held[i], k, primaries[i]);
  return kQsaOk;
}

double QsaGammaFromThreePoints(double x0, double x1, double xm, double y0, double y1, double ym) {
  const double dx = xm - x0;
  if (dx <= kTiny) return 2.2;
  const double dy = ym - y0;
  if (dy <= kTiny) return 4.0;
  const double gamma = std::log(dy / (y1 - y0)) / std::log(dx / (x1 - x0));
  return std::isnan(gamma) ? kTiny : std::clamp(gamma, kTiny, 4.0);
}
