/*
 * Predicts the colour of an ink mixture from measured patches. The data set must hold the solid of
 * each ink at the ink's own index, with the paper, if present, right after them. Each ink
 * multiplies the paper's XYZ by its own filter factor, and the product is converted to the output
 * space.
 */
#include "colorlib/adapt/ink_mixing.h"

#include <algorithm>

#include "colorlib/spaces/tristimulus.h"

namespace {

QsaStatus PatchXYZ(const QsaMeasData* ds, int index, double* xyz) {
  double values[10];
  const QsaStatus status = QsaMeasDataGetPatch(ds, index, values);
  if (status != kQsaOk) return status;
  return QsaColorConvertTristimulus(QsaMeasDataGetColorSpace(ds), values, kQsaSigXYZ, xyz);
}

}  // namespace

QsaStatus QsaPredictInkMix(icColorSpaceSignature inkSpace, const double* amounts, icColorSpaceSignature outputSpace,
                           double* out, const QsaMeasData* ds) {
  const int inks = std::min<int>(QsaColorSpaceChannels(inkSpace), 10);
  double paper[3] = {QsaD50White[0], QsaD50White[1], QsaD50White[2]};
  // Without a paper patch the D50 white serves as paper.
  if (QsaMeasDataGetCount(ds) > inks) {
    const QsaStatus status = PatchXYZ(ds, inks, paper);
    if (status != kQsaOk) return status;
  }
  double result[10] = {paper[0], paper[1], paper[2]};
  // Done after result is set, so the limits affect only the factors, where they prevent division
  // by 0.
  for (double& p : paper) p = std::clamp(p, 0.001, 1000000.0);
  // Each ink filters the light in proportion to its amount.
  for (int i = 0; i < inks; ++i) {
    double solid[3];
    const QsaStatus status = PatchXYZ(ds, i, solid);
    if (status != kQsaOk) return status;
    const double a = amounts[i] * 0.01;
    // With paper Y 80, solid Y 20 and amount 50, the factor is (10 + 40) / 80 = 0.625, taking 80
    // to 50.
    for (int j = 0; j < 3; ++j) result[j] *= (a * solid[j] + (1 - a) * paper[j]) / paper[j];
  }
  QsaColorRec colour;
  const QsaStatus status = QsaColorConvert(kQsaSigXYZ, result, outputSpace, &colour);
  // Ten values are written, and only on success.
  if (status == kQsaOk) std::copy(colour.value, colour.value + 10, out);
  return status;
}
