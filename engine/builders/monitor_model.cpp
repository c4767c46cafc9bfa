/*
 * Predicts a display's XYZ from linear RGB and inverts that prediction. The base is additive
 * light, black plus a matrix; on it sits a CIELAB correction interpolated from the differences
 * between measured chart patches and the additive colours. TsmSetUpMonitorModel must run first;
 * TsmCorrectMonitorModel may then add centres, weights and a white scale, which the forward and
 * inverse calls read. Empty weights mean that no correction applies.
 */
#include "engine/builders/monitor_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <new>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/display_primaries.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/numerics/least_squares.h"

namespace {

constexpr int kMinPatches = 8;
constexpr int kMaxPatches = 2000;  // the dense solve grows with the cube of the count
// At a patch the solved correction misses the difference by this value times the patch's kernel
// weight, so noise is smoothed rather than followed exactly.
constexpr double kSmoothing = 2e-4;  // added to the kernel's diagonal
constexpr int kNewtonSteps = 12;

// Light of the additive part: black plus the matrix times the linear values.
void AdditiveXYZ(const TsmMonitorModel& model, const double* linear, double* xyz) {
  QsaEvaluateBasisSeries(model.additive->termCount, model.additive->terms, model.additive->coefficients, linear, 3,
                         xyz);
  for (int c = 0; c < 3; ++c) xyz[c] += model.black[c];
}

// CIELAB of a colour on the additive model's scale, its white taken as D50.
void ModelLab(const TsmMonitorModel& model, const double* xyz, double* lab) {
  double relative[3];
  for (int c = 0; c < 3; ++c) relative[c] = xyz[c] * QsaD50White[c] / model.white[c];
  QsaColorConvertTristimulus(kQsaSigXYZ, relative, kQsaSigLab, lab);
}

void Position(const double* linear, double* position) {
  // The cube root spreads out the dark end: linear 0.001 sits at 0.1 and 0.125 at 0.5. Values
  // outside 0..1 share the position of the nearer end.
  for (int c = 0; c < 3; ++c) position[c] = std::cbrt(std::clamp(linear[c], 0.0, 1.0));
}

double Kernel(const double* a, const double* b) {
  const double r = std::sqrt(QsaVectorDistanceSq(3, a, b));
  return r * r * r;
}

// The interpolated CIELAB difference at a position.
void Correction(const TsmMonitorModel& model, const double* position, double* delta) {
  // The weights hold three Lab values per centre, then four affine rows: the constant and one
  // slope for each position axis. They must not be empty here.
  const size_t n = model.centres.size() / 3;
  const double* affine = model.weights.data() + 3 * n;
  for (int c = 0; c < 3; ++c)
    delta[c] = affine[c] + affine[3 + c] * position[0] + affine[6 + c] * position[1] + affine[9 + c] * position[2];
  for (size_t i = 0; i < n; ++i) {
    const double k = Kernel(position, &model.centres[3 * i]);
    for (int c = 0; c < 3; ++c) delta[c] += k * model.weights[3 * i + c];
  }
}

// The colour before the final scaling: the additive colour moved by the correction.
void CorrectedXYZ(const TsmMonitorModel& model, const double* linear, double* xyz) {
  double additive[3];
  AdditiveXYZ(model, linear, additive);
  double relative[3], lab[3], position[3], delta[3];
  for (int c = 0; c < 3; ++c) relative[c] = additive[c] * QsaD50White[c] / model.white[c];
  if (model.weights.empty()) {
    QsaVectorCopy(3, relative, xyz);
    return;
  }
  QsaColorConvertTristimulus(kQsaSigXYZ, relative, kQsaSigLab, lab);
  Position(linear, position);
  Correction(model, position, delta);
  QsaVectorAdd(3, lab, delta, lab);
  QsaColorConvertTristimulus(kQsaSigLab, lab, kQsaSigXYZ, xyz);
}

// The system of the smoothed interpolation: kernel block, affine block.
std::vector<double> SystemMatrix(const std::vector<double>& centres) {
  const int n = static_cast<int>(centres.size() / 3), m = n + 4;
  std::vector<double> a(size_t(m) * m, 0.0);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) a[size_t(i) * m + j] = Kernel(&centres[3 * i], &centres[3 * j]);
    // Without this term, two centres at the same position would give equal rows and a singular
    // matrix.
    a[size_t(i) * m + i] += kSmoothing;
    const double row[4] = {1, centres[3 * i], centres[3 * i + 1], centres[3 * i + 2]};
    // The last 4 by 4 block stays zero: those equations make the kernel weights, and their
    // products with each position axis, sum to zero. The zero diagonal there calls for a pivoting
    // inverse.
    for (int k = 0; k < 4; ++k) a[size_t(i) * m + n + k] = a[size_t(n + k) * m + i] = row[k];
  }
  return a;
}

// Positions and CIELAB differences of the patches from the additive model;
// patches of the same device values (a chart may measure a colour twice)
// make one centre with their mean difference.
void ChartDifferences(const double* device, const double* xyz, int count, TsmMonitorModel* model,
                      std::vector<double>* differences) {
  std::map<std::array<long, 3>, std::pair<size_t, int>> seen;  // device values: (centre, patches)
  for (int i = 0; i < count; ++i) {
    double linear[3], additive[3], measured[3], predicted[3], position[3];
    QsaPolynomialModelPrepareInput(model->additive, device + 3 * i, linear);
    AdditiveXYZ(*model, linear, additive);
    ModelLab(*model, xyz + 3 * i, measured);
    ModelLab(*model, additive, predicted);
    Position(linear, position);
    const std::array<long, 3> key{std::lround(device[3 * i] * 1e4), std::lround(device[3 * i + 1] * 1e4),
                                  std::lround(device[3 * i + 2] * 1e4)};
    // A new key keeps the current length of differences, which is the offset of the three zeros
    // appended below. centres grows in the same step, so both stay in the same order.
    auto [at, added] = seen.emplace(key, std::make_pair(differences->size(), 0));
    if (added) {
      model->centres.insert(model->centres.end(), position, position + 3);
      differences->insert(differences->end(), 3, 0.0);
    }
    const int n = ++at->second.second;
    for (int c = 0; c < 3; ++c) {
      double& mean = (*differences)[at->second.first + c];
      // A running mean: differences of 2 and then 4 give 2 + (4 - 2) / 2 = 3.
      mean += (measured[c] - predicted[c] - mean) / n;
    }
  }
}

QsaStatus SolveWeights(const std::vector<double>& differences, TsmMonitorModel* model) {
  const int n = static_cast<int>(model->centres.size() / 3), m = n + 4;
  // At 2000 centres each of the two matrices has 2004 * 2004 doubles, about 32 MB.
  std::vector<double> a = SystemMatrix(model->centres), inverse(a.size());
  QsaStatus status = QsaMatrixInvertPivot(m, a.data(), inverse.data());
  if (status != kQsaOk) return status;
  model->weights.assign(3 * size_t(m), 0.0);
  // The right-hand side is zero in its last four rows, so the first n columns of the inverse are
  // enough.
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j)
      for (int c = 0; c < 3; ++c) model->weights[3 * i + c] += inverse[size_t(i) * m + j] * differences[3 * j + c];
  return kQsaOk;
}

// One damped Newton step towards xyz; false when no step gets closer.
bool NewtonStep(const TsmMonitorModel& model, const double* xyz, double* linear, double* current) {
  // On entry current must be the model's XYZ at linear; a successful step replaces both together.
  double jacobian[9], inverse[9], residual[3], step[3];
  constexpr double h = 1e-5;
  for (int c = 0; c < 3; ++c) {
    double moved[3], at[3];
    QsaVectorCopy(3, linear, moved);
    // At the upper end the probe goes inwards. The quotient below uses the signed change, so the
    // slope stays right.
    moved[c] += linear[c] + h <= 1 ? h : -h;
    TsmMonitorModelXYZ(model, moved, at);
    for (int r = 0; r < 3; ++r) jacobian[3 * r + c] = (at[r] - current[r]) / (moved[c] - linear[c]);
  }
  if (QsaMatrix3Invert(jacobian, inverse) != kQsaOk) return false;
  QsaVectorSub(3, xyz, current, residual);
  QsaMatrixTimesVector(3, inverse, residual, step);
  for (double t = 1; t > 1.0 / 64; t /= 2) {
    double trial[3], at[3];
    for (int c = 0; c < 3; ++c) trial[c] = std::clamp(linear[c] + t * step[c], 0.0, 1.0);
    TsmMonitorModelXYZ(model, trial, at);
    if (QsaVectorDistanceSq(3, at, xyz) < QsaVectorDistanceSq(3, current, xyz)) {
      QsaVectorCopy(3, trial, linear);
      QsaVectorCopy(3, at, current);
      return true;
    }
  }
  return false;
}

// The linear values of the device's white: the model's curves at full
// drive, below 1 for a channel that a card ramp keeps from its top.
void WhiteLinear(const QsaPolynomialModel* additive, double* linear) {
  const double device[3] = {255, 255, 255};
  QsaVectorFill(3, linear, 1);
  QsaPolynomialModelPrepareInput(additive, device, linear);
}

}  // namespace

QsaStatus TsmSetUpMonitorModel(const QsaPolynomialModel* additive, const double* black, TsmMonitorModel* out) {
  if (!additive || !black || !out) return kQsaBadArgument;
  // The pointer is kept, not a copy, so the additive model must outlive this one.
  out->additive = additive;
  QsaVectorCopy(3, black, out->black);
  double full[3];
  WhiteLinear(additive, full);
  AdditiveXYZ(*out, full, out->white);
  // The white is a divisor in later conversions, so it is kept above zero.
  for (double& w : out->white) w = std::max(w, 1e-9);
  out->centres.clear();
  out->weights.clear();
  QsaVectorFill(3, out->scale, 1);
  return kQsaOk;
}

// Expects centres to be empty, as set-up leaves them, since patches are appended. A count outside
// 8..2000 returns kQsaOk and leaves the model as it was.
QsaStatus TsmCorrectMonitorModel(const double* device, const double* xyz, int count, TsmMonitorModel* model) {
  if (!device || !xyz || !model || !model->additive) return kQsaBadArgument;
  if (count < kMinPatches || count > kMaxPatches) return kQsaOk;
  std::vector<double> differences;
  try {
    model->centres.reserve(3 * size_t(count));
    ChartDifferences(device, xyz, count, model, &differences);
    // A failed solve is not reported as an error: cleared weights bring back the plain additive
    // model.
    if (SolveWeights(differences, model) != kQsaOk) model->weights.clear();
  } catch (const std::bad_alloc&) {
    model->weights.clear();
    return kQsaOutOfMemory;
  }
  if (model->weights.empty()) model->centres.clear();
  double full[3], white[3];
  WhiteLinear(model->additive, full);
  QsaVectorFill(3, model->scale, 1);
  CorrectedXYZ(*model, full, white);
  // The correction may shift the white, and this brings it back to D50: a corrected Y at 98
  // percent of D50's gets a scale of about 1.0204.
  for (int c = 0; c < 3; ++c) model->scale[c] = white[c] > 0 ? QsaD50White[c] / white[c] : 1;
  return kQsaOk;
}

void TsmMonitorModelXYZ(const TsmMonitorModel& model, const double* linear, double* xyz) {
  CorrectedXYZ(model, linear, xyz);
  QsaVectorMul(3, xyz, model.scale, xyz);
}

// Only the additive slope, on the scaled D50 white; the black offset and the Lab correction are
// not part of it.
void TsmMonitorModelMatrix(const TsmMonitorModel& model, double* matrix) {
  const QsaPolynomialModel* additive = model.additive;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      matrix[3 * r + c] =
          additive->coefficients[r * additive->termCount + c] * model.scale[r] * QsaD50White[r] / model.white[r];
}

void TsmInvertMonitorModelXYZ(const TsmMonitorModel& model, const double* xyz, double* linear) {
  double matrix[9], inverse[9], light[3];
  TsmMonitorModelMatrix(model, matrix);
  for (int r = 0; r < 3; ++r) light[r] = xyz[r] - model.black[r] * model.scale[r] * QsaD50White[r] / model.white[r];
  QsaVectorFill(3, linear, 0);
  // If the matrix can't be inverted, the search starts from zero.
  if (QsaMatrix3Invert(matrix, inverse) == kQsaOk) QsaMatrixTimesVector(3, inverse, light, linear);
  for (int c = 0; c < 3; ++c) linear[c] = std::clamp(linear[c], 0.0, 1.0);
  if (model.weights.empty()) return;
  double current[3];
  TsmMonitorModelXYZ(model, linear, current);
  // The limit is a squared distance, so the search ends within 1e-6 of the target, after 12 steps,
  // or when no step gets closer, as for a colour out of reach.
  for (int k = 0; k < kNewtonSteps && QsaVectorDistanceSq(3, current, xyz) > 1e-12; ++k)
    if (!NewtonStep(model, xyz, linear, current)) break;
}
