/*
 * Changes the patches of a measurement set by one colour operation done in XYZ. Both entry points
 * first derive what the operation needs from a white, a matrix or three factors, and then pass it
 * as a small function to TransformPatches, which walks the set. Patches are rewritten one at a
 * time, so a failure midway leaves the earlier ones already changed.
 */
#include "engine/api/data_adaptation.h"

#include <algorithm>
#include <cmath>

#include "colorlib/adapt/chromatic_adaptation.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/tristimulus.h"

namespace {

QsaStatus CheckWhite(const double* w) {
  for (int c = 0; c < 3; ++c)
    if (!std::isfinite(w[c])) return kQsaWhiteNotFinite;
  const double ratios[4] = {w[0] / w[1], w[2] / w[1], w[1] / w[0], w[1] / w[2]};
  // The negated test also rejects NaN: a white of (0, 0, 0) gives 0/0, which a plain "r > 200"
  // would let through.
  for (double r : ratios)
    if (!(r <= 200)) return kQsaWhiteFarFromNeutral;
  return kQsaOk;
}

// Every patch through XYZ: op(xyz) in place, then back into the set's space.
template <typename Op>
QsaStatus TransformPatches(QsaMeasData* set, Op op) {
  const icColorSpaceSignature space = QsaMeasDataGetColorSpace(set);
  for (int i = 0; i < QsaMeasDataGetCount(set); ++i) {
    double patch[10] = {}, xyz[3];
    QsaStatus status = QsaMeasDataGetPatch(set, i, patch);
    if (status == kQsaOk) status = QsaColorConvertTristimulus(space, patch, kQsaSigXYZ, xyz);
    if (status != kQsaOk) return status;
    op(xyz);
    status = QsaColorConvertTristimulus(kQsaSigXYZ, xyz, space, patch);
    if (status == kQsaOk) status = QsaMeasDataSetPatch(set, i, patch);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

void TargetWhite(const double* lab, int method, double bTarget, double* target) {
  const double l = std::min(99.0, lab[0] - lab[2] / 6);
  if (method == 1) {
    target[0] = l, target[1] = lab[1] * bTarget / lab[2], target[2] = bTarget;
    return;
  }
  if (lab[2] > -3) {
    std::copy(lab, lab + 3, target);
    return;
  }
  // k falls from 2/3 at b* = -3 to 1/3 at b* = -9 and stays there below. For Lab (95, 1, -6), t =
  // 3 and k = 0.5, so the target is (96, 0.5, -3).
  const double t = std::min(6.0, -(lab[2] + 3)), k = 2.0 / 3 - t / 18;
  target[0] = l, target[1] = k * lab[1], target[2] = k * lab[2];
}

}  // namespace

QsaStatus TsmAdaptDataSet(QsaMeasData* set, const double* sourceWhite, double* extraXYZ, double* matrix,
                          double degree) {
  if (!set || !sourceWhite) return kQsaBadArgument;
  QsaStatus status = CheckWhite(sourceWhite);
  if (status != kQsaOk) {
    if (matrix) std::copy(kQsaIdentity3x3, kQsaIdentity3x3 + 9, matrix);
    return status;
  }
  ChromaticAdaptation adaptation;
  double source[3] = {sourceWhite[0], sourceWhite[1], sourceWhite[2]};
  double d50[3] = {QsaD50White[0], QsaD50White[1], QsaD50White[2]};
  status = adaptation.ComputeMatrix(kQsaAdaptCAT02, source, d50, degree);
  if (status != kQsaOk) return status;
  status = TransformPatches(set, [&](double* xyz) { adaptation.Apply(xyz, xyz); });
  // The extra colour is adapted only when every patch succeeded; the matrix is handed out either
  // way.
  if (status == kQsaOk && extraXYZ) adaptation.Apply(extraXYZ, extraXYZ);
  if (matrix) adaptation.GetMatrix(matrix);
  return status;
}

QsaStatus TsmCompensateBrightener(QsaMeasData* set, int method, double bTarget) {
  if (!set) return kQsaBadArgument;
  double white[10] = {}, lab[3], target[3];
  QsaStatus status = QsaMeasDataGetCornerPatch(set, kQsaCornerWhite, white);
  if (status == kQsaOk) status = QsaColorConvertTristimulus(QsaMeasDataGetColorSpace(set), white, kQsaSigLab, lab);
  if (status != kQsaOk) return status;
  if (method == 1 && lab[2] == 0) return kQsaOk;  // no blue cast to take out, and no ratio to form
  TargetWhite(lab, method, bTarget, target);
  double fromXYZ[3], toXYZ[3];
  QsaColorConvertTristimulus(kQsaSigLab, lab, kQsaSigXYZ, fromXYZ);
  QsaColorConvertTristimulus(kQsaSigLab, target, kQsaSigXYZ, toXYZ);
  return TransformPatches(set, [&](double* xyz) {
    // A channel where the white is not positive keeps its value, as no ratio can be formed.
    for (int c = 0; c < 3; ++c) xyz[c] *= fromXYZ[c] > 0 ? toXYZ[c] / fromXYZ[c] : 1;
  });
}
