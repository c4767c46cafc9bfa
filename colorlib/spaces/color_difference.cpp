/*
 * Takes colours to a common tristimulus space and compares or rescales them there: a space of the
 * caller's choice for the plain distance, Lab for CIE94 and XYZ for the change of white.
 */
#include "colorlib/spaces/color_difference.h"

#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/tristimulus.h"

double QsaColorDistance(icColorSpaceSignature space, const double* colour1, const double* colour2,
                        icColorSpaceSignature comparisonSpace) {
  double a[3], b[3];
  QsaColorConvertTristimulus(space, colour1, comparisonSpace, a);
  QsaColorConvertTristimulus(space, colour2, comparisonSpace, b);
  return QsaVectorDistance(3, a, b);
}

double QsaColorDeltaE94Squared(icColorSpaceSignature space, const double* colour1, const double* colour2) {
  double lab1[3], lab2[3];
  QsaColorConvertTristimulus(space, colour1, kQsaSigLab, lab1);
  QsaColorConvertTristimulus(space, colour2, kQsaSigLab, lab2);
  double c1 = std::sqrt(lab1[1] * lab1[1] + lab1[2] * lab1[2]);
  double c2 = std::sqrt(lab2[1] * lab2[1] + lab2[2] * lab2[2]);
  double cg = std::sqrt(c1 * c2);
  double dl = lab1[0] - lab2[0];
  double da = lab1[1] - lab2[1];
  double db = lab1[2] - lab2[2];
  double dc = c1 - c2;
  // The hue part is what lightness and chroma leave of the squared distance: (50, 30, 0) against
  // (50, 0, 40) gives 900 + 1600 - 100 = 2400. For equal hues rounding can push it below 0, hence
  // the clamp.
  double dh2 = dl * dl + da * da + db * db - dl * dl - dc * dc;
  if (dh2 < 0) dh2 = 0;
  // If either colour is neutral, cg is 0 and both weights are 1, which leaves the plain squared
  // Lab distance.
  double sc = 1 + 0.045 * cg;
  double sh = 1 + 0.015 * cg;
  return dl * dl + dc * dc / (sc * sc) + dh2 / (sh * sh);
}

double QsaColorDeltaE94(icColorSpaceSignature space, const double* colour1, const double* colour2) {
  return std::sqrt(QsaColorDeltaE94Squared(space, colour1, colour2));
}

void QsaColorAdaptByWhites(icColorSpaceSignature space, const double* sourceWhite, const double* colour,
                           const double* destinationWhite, double* out) {
  if (QsaColorConvertTristimulus(space, colour, kQsaSigXYZ, out) != kQsaOk) return;
  // out serves as working storage for all three steps.
  QsaXYZScaleByWhites(sourceWhite, out, destinationWhite, out);
  QsaColorConvertTristimulus(kQsaSigXYZ, out, space, out);
}
