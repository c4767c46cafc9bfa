/*
 * Searches for the device values whose colour through a profile comes closest to a Lab target,
 * using damped least squares within ink limits. It moves along given directions, each a mix of
 * channels, instead of along single channels. Every round takes the slopes, solves for a step,
 * applies the limits and keeps the result only if the weighted error falls. The caller first opens
 * a colour world with TsmMakeProfileWorld and supplies starting values, which the solution
 * overwrites.
 */
#include "engine/builders/device_colour_solver.h"

#include <algorithm>
#include <cmath>

#include "colorlib/icc/icc_signature.h"
#include "colorlib/numeric/numeric_kernel.h"

namespace {

constexpr double kDifferenceStep = 0.5;  // device units
constexpr double kLargestDamping = 1e7;

// The residuals are unweighted Lab differences; the weights enter only the error and the normal
// equations.
struct Evaluation {
  double residual[3];
  double error;
};

QsaStatus Evaluate(const TsmDeviceSolver& s, const double* target, const double* device, Evaluation* out) {
  double lab[3] = {};
  const QsaStatus status = TsmDeviceColour(s, device, lab);
  out->error = 0;
  for (int j = 0; j < 3; ++j) {
    out->residual[j] = lab[j] - target[j];
    out->error += s.weights[j] * out->residual[j] * out->residual[j];
  }
  return status;
}

// The change of the colour along each direction, by one-sided differences
// that stay within the limits.
QsaStatus Jacobian(const TsmDeviceSolver& s, const double* target, const double* device, const Evaluation& at,
                   double jacobian[3][kTsmSolverDirections]) {
  for (int d = 0; d < s.directionCount; ++d) {
    double moved[4];
    double step = kDifferenceStep;
    for (int c = 0; c < s.channels; ++c) moved[c] = device[c] + step * s.directions[d][c];
    bool outside = false;
    for (int c = 0; c < s.channels; ++c) outside = outside || moved[c] < 0 || moved[c] > s.maxima[c];
    if (outside) {
      // The step keeps its sign, so the division below gives the correct slope in either
      // direction.
      step = -step;
      for (int c = 0; c < s.channels; ++c) moved[c] = device[c] + step * s.directions[d][c];
    }
    Evaluation e;
    const QsaStatus status = Evaluate(s, target, moved, &e);
    if (status != kQsaOk) return status;
    for (int j = 0; j < 3; ++j) jacobian[j][d] = (e.residual[j] - at.residual[j]) / step;
  }
  return kQsaOk;
}

// The damped normal equations' step along the active directions (the
// others do not move).
bool Step(const TsmDeviceSolver& s, const double jacobian[3][kTsmSolverDirections], const Evaluation& at,
          double damping, const bool* active, double* step) {
  // Packs the active directions into the first m rows, so held ones take no part in the matrix and
  // keep a step of 0.
  int index[kTsmSolverDirections], m = 0;
  for (int d = 0; d < s.directionCount; ++d) {
    step[d] = 0;
    if (active[d]) index[m++] = d;
  }
  if (m == 0) return false;
  double normal[kTsmSolverDirections * kTsmSolverDirections] = {}, gradient[kTsmSolverDirections] = {};
  for (int p = 0; p < m; ++p) {
    for (int j = 0; j < 3; ++j) gradient[p] += jacobian[j][index[p]] * s.weights[j] * at.residual[j];
    for (int q = 0; q < m; ++q)
      for (int j = 0; j < 3; ++j) normal[p * m + q] += jacobian[j][index[p]] * s.weights[j] * jacobian[j][index[q]];
  }
  // Damping grows with the diagonal, so directions of different sensitivity are slowed in
  // proportion. The 1e-6 keeps the diagonal above zero for a direction that does not change the
  // colour.
  for (int p = 0; p < m; ++p) normal[p * m + p] += damping * (normal[p * m + p] + 1e-6);
  double inverse[kTsmSolverDirections * kTsmSolverDirections];
  if (QsaMatrixInvert(m, normal, inverse) != kQsaOk) return false;
  for (int p = 0; p < m; ++p)
    for (int q = 0; q < m; ++q) step[index[p]] -= inverse[p * m + q] * gradient[q];
  return true;
}

// A direction whose step would push a channel that already sits on its
// bound further out.
bool PushesOut(const TsmDeviceSolver& s, const double* device, int d, double step) {
  for (int c = 0; c < s.channels; ++c) {
    const double change = step * s.directions[d][c];
    // Only channels already on a bound count. A step that overshoots from inside is cut back later
    // by TsmKeepWithinInkLimits.
    if ((change < 0 && device[c] <= 1e-9) || (change > 0 && device[c] >= s.maxima[c] - 1e-9)) return true;
  }
  return false;
}

// The step with the directions held that run into a bound, so that the
// free ones still move (a clipped step would stall at the bound).
bool BoundedStep(const TsmDeviceSolver& s, const double jacobian[3][kTsmSolverDirections], const Evaluation& at,
                 double damping, const double* device, double* step) {
  bool active[kTsmSolverDirections] = {true, true, true, true};
  // Holding one direction changes the best step of the others, so the system is solved again. Each
  // repeat holds at least one more direction, which bounds the number of rounds.
  for (int round = 0; round <= s.directionCount; ++round) {
    if (!Step(s, jacobian, at, damping, active, step)) return false;
    bool held = false;
    // The assignment inside the condition's body does two things: it marks the round as changed
    // and clears the direction's active flag.
    for (int d = 0; d < s.directionCount; ++d)
      if (active[d] && PushesOut(s, device, d, step[d])) active[d] = !(held = true);
    if (!held) return true;
  }
  return true;
}

}  // namespace

QsaStatus TsmDeviceColour(const TsmDeviceSolver& s, const double* device, double* lab) {
  double in[10] = {}, out[10] = {};
  std::copy(device, device + s.channels, in);
  const QsaStatus status = QsaICCWorldConvertColor(s.world, in, out);
  std::copy(out, out + 3, lab);
  return status;
}

TsmProfileWorld::~TsmProfileWorld() {
  if (world) QsaICCDisposeColorWorld(world);
}

// With inputSpace 0 the world leads from the profile's side to Lab; with a space given, colours
// enter in that space and no output space is named. If the setup fails, the world stays in out and
// its destructor disposes of it.
QsaStatus TsmMakeProfileWorld(QsaProfileRec* profile, int intent, TsmProfileWorld* out, uint32_t inputSpace) {
  out->world = QsaICCNewColorWorld();
  QsaProfileRec* profiles[1] = {profile};
  const int16_t intents[1] = {static_cast<int16_t>(intent)};
  const uint32_t outputSpace = inputSpace == 0 ? kQsaSigLab : 0;
  if (!out->world || QsaICCInitColorWorld(out->world, inputSpace, outputSpace, 1, profiles, intents) != kQsaOk)
    return kQsaLinkWorldFailed;
  return kQsaOk;
}

void TsmKeepWithinInkLimits(const TsmDeviceSolver& s, double* device) {
  double sum = 0;
  for (int c = 0; c < s.channels; ++c) {
    device[c] = std::clamp(device[c], 0.0, s.maxima[c]);
    sum += device[c];
  }
  if (sum <= s.totalLimit) return;
  const bool black = s.channels == 4;
  const int colours = black ? 3 : s.channels;
  // Black keeps its amount and the colours share what is left. With a total limit of 300, values
  // of 100, 100, 100 and 60 leave room for 240, so each colour is scaled by 0.8 to 80. Without
  // black, all channels are scaled alike.
  const double fixed = black ? std::min(device[3], s.totalLimit) : 0.0;
  if (black) device[3] = fixed;
  double present = 0;
  for (int c = 0; c < colours; ++c) present += device[c];
  const double room = s.totalLimit - fixed;
  if (present > room && present > 0)
    for (int c = 0; c < colours; ++c) device[c] *= room / present;
}

QsaStatus TsmSolveDeviceColour(const TsmDeviceSolver& s, const double* target, double* device, double* error) {
  // The start is brought within the limits first, so the error to beat belongs to a permitted
  // colour.
  TsmKeepWithinInkLimits(s, device);
  Evaluation at;
  QsaStatus status = Evaluate(s, target, device, &at);
  double damping = 1e-3;
  double jacobian[3][kTsmSolverDirections];
  // A rejected step leaves the device values where they were, so the slopes still hold and only
  // the damping changes; they are recomputed after an accepted step.
  bool fresh = false;
  // Rejected steps use up iterations too.
  for (int i = 0; status == kQsaOk && i < s.iterations && at.error > s.goodEnough; ++i) {
    if (!fresh) status = Jacobian(s, target, device, at, jacobian);
    fresh = true;
    double step[kTsmSolverDirections];
    if (status != kQsaOk || !BoundedStep(s, jacobian, at, damping, device, step)) break;
    double moved[4];
    for (int c = 0; c < s.channels; ++c) {
      moved[c] = device[c];
      for (int d = 0; d < s.directionCount; ++d) moved[c] += step[d] * s.directions[d][c];
    }
    TsmKeepWithinInkLimits(s, moved);
    Evaluation next;
    status = Evaluate(s, target, moved, &next);
    // Success lowers the damping towards larger steps, down to 1e-6, and rejection raises it
    // eightfold. From the initial 1e-3, twelve rejections in a row pass the largest damping and
    // end the search.
    if (status == kQsaOk && next.error < at.error) {
      std::copy(moved, moved + s.channels, device);
      at = next;
      damping = std::max(damping * 0.3, 1e-6);
      fresh = false;
    } else if ((damping *= 8) > kLargestDamping) {
      break;
    }
  }
  *error = at.error;
  // Running out of iterations or damping still returns kQsaOk with the best values found, so
  // callers must judge the match by the error.
  return status;
}
