/*
 * Measures how far the colour of one reflectance shifts between two lights, as a distance in Lab.
 * LabUnderLight runs once per light, and the two results are compared. The lights lie back to back
 * as two spectra of kQsaSpectrumBands values, and the matrices, if given, as two row-major 3 x 3
 * blocks.
 */
#include "engine/printer/metamerism_difference.h"

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/spectral.h"
#include "colorlib/spaces/tristimulus.h"

namespace {

// Lab of the reflectance under the light: adapted to D50 by the matrix, or
// relative to the light's own white without one.
QsaStatus LabUnderLight(const double* reflectance, const double* light, const double* matrix, double* lab) {
  double xyz[3], white[3];
  const QsaStatus status = QsaSpectrumToXYZ(reflectance, light, nullptr, xyz, white);
  if (status != kQsaOk) return status;
  if (!matrix) {
    QsaXYZToLab(xyz, white, lab);
    return kQsaOk;
  }
  double adapted[3];
  for (int r = 0; r < 3; ++r) adapted[r] = QsaVectorDot(3, matrix + 3 * r, xyz);
  QsaXYZToLab(adapted, QsaD50White, lab);
  return kQsaOk;
}

}  // namespace

double QsaMetamerismDifference(const double* reflectance, const double* lights, const double* matrices,
                               bool squared) {
  double first[3], second[3];
  if (LabUnderLight(reflectance, lights, matrices, first) != kQsaOk ||
      LabUnderLight(reflectance, lights + kQsaSpectrumBands, matrices ? matrices + 9 : nullptr, second) != kQsaOk) {
    // A distance cannot be negative, so -1 marks a failed conversion under either light.
    return -1.0;
  }
  return squared ? QsaVectorDistanceSq(3, first, second) : QsaVectorDistance(3, first, second);
}
