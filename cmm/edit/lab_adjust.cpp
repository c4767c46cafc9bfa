/*
 * Changes a Lab colour in place: lightness passes a contrast curve and a gain, while a and b share
 * one gain and are then shifted. The table callback decodes its words to Lab, runs that adjustment
 * and encodes the result. The adjustment itself clips nothing, so values past the Lab range reach
 * the encoder as they are.
 */
#include "cmm/edit/lab_adjust.h"

#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/color_space_codes.h"
#include "colorlib/spaces/pixel_encodings.h"

namespace {

constexpr int32_t kInverseSteps = 100;

double ContrastForward(double x, double k) {
  const double s = x < 0.5 ? -1 : 1, u = std::fabs(x - 0.5);
  // The factor falls from 1 + k in the middle to 1 at either end, which keeps 0 and 1 fixed: x =
  // 0.75 with k = 0.5 gives 0.5 + 0.25 * 1.25 = 0.8125.
  return 0.5 + s * u * (1 + k - 2 * k * u);
}

double ContrastOfStrength(double x, void* strength) { return ContrastForward(x, *static_cast<double*>(strength)); }

}  // namespace

void QsaLabAdjustInit(uint32_t space, QsaLabAdjust* adjust) { *adjust = {0, 0, 0, 0, 0, 0, space}; }

QsaLabAdjust QsaLabAdjustNegated(const QsaLabAdjust& a) {
  return {-a.lightness, -a.contrast, -a.saturation, -a.coolness, -a.aShift, -a.bShift, kQsaSigLab};
}

double QsaLabContrastCurve(double x, const QsaLabAdjust* adjust) {
  double k = adjust->contrast;
  if (k >= 0) return ContrastForward(x, k);
  // Negative contrast searches 0..1 for the value that the forward curve of strength -k maps to x;
  // that curve rises throughout only up to strength 1.
  k = -k;
  double result = x;
  QsaBisect(ContrastOfStrength, x, 0, 1, kInverseSteps, &result, &k);
  return result;
}

void QsaLabAdjustColor(double* lab, const QsaLabAdjust* adjust) {
  const double x = lab[0] * 0.01, p = lab[1] / 128, q = lab[2] / 128;
  const double lightness = QsaLabContrastCurve(x, adjust) * (1 + 0.5 * adjust->lightness);
  const double gain = 1 + adjust->saturation;
  lab[0] = 100 * lightness;
  lab[1] = 128 * (gain * p + 0.1 * adjust->aShift - 0.04 * adjust->coolness);
  lab[2] = 128 * (gain * q + 0.1 * adjust->bShift - 0.06 * adjust->coolness);
}

QsaStatus QsaLabAdjustTableProc(uint32_t space, uint16_t, const uint16_t* values, uint16_t* result, void* user) {
  if (space != kQsaSigLab) return kQsaNoConversion;
  double lab[kQsaColorValues] = {};
  QsaStatus status = QsaColorFromWords(space, values, lab);
  if (status) return status;
  QsaLabAdjustColor(lab, static_cast<const QsaLabAdjust*>(user));
  return QsaColorToWords(space, lab, result);
}
