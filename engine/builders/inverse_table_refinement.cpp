/*
 * Refines a PCS-to-device table in place, node by node. TsmRefineInverseTable builds one solver
 * over the profile's colour world; for each node it finds the colour, reads the present device
 * values as the starting point, solves, and writes the result back. The fit over the whole table
 * runs only when every node has succeeded. Solvers are passed by value, so the weights and
 * directions set for one colour do not carry over to the next.
 */
#include "engine/builders/inverse_table_refinement.h"

#include <algorithm>
#include <cmath>

#include "colorlib/separation/separation_param.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "engine/api/tsm_handle.h"
#include "engine/builders/device_colour_solver.h"
#include "engine/builders/inverse_table_fit.h"
#include "engine/builders/printer_table_fill.h"

namespace {

constexpr int kIterations = 12;
constexpr double kReached = 1e-4;      // squared delta E
constexpr double kBlackNeeded = 0.04;  // squared delta E left by the colour inks alone

// Colours the table cannot reach go to the nearest one it can by a
// distance weighted as delta E 2000 weighs lightness and chroma at the
// node: darks keep their chroma rather than their lightness, saturated
// colours their lightness rather than their chroma.  Neutrals beyond the
// printable lightness stay neutral: there lightness counts little.
void WeighAsDeltaE2000(const double* lab, double* weights) {
  const double l = (lab[0] - 50) * (lab[0] - 50), c = std::hypot(lab[1], lab[2]);
  const double sl = 1 + 0.015 * l / std::sqrt(20 + l);
  const double sc = 1 + 0.045 * c;
  // On the neutral axis the first factor is 0.05; it reaches 1 at a chroma of about 1.95, where
  // 0.05 + c * c / 4 passes 1. At chroma 40, sc is 2.8, so a and b weigh about 0.128 each.
  weights[0] = std::min(1.0, 0.05 + c * c / 4) / (sl * sl);
  weights[1] = weights[2] = 1 / (sc * sc);
}

}  // namespace

QsaStatus TsmReadInverseNode(const TsmGreyTable& t, icColorSpaceSignature device, long index, double* values) {
  const int n = QsaColorSpaceChannels(device);
  QsaStatus status = QsaColorChannelsFromWords(device, t.table + index * n, values);
  // The flag word condition has to match the one in TsmWriteInverseNode, or a node that is read
  // and written back would change.
  if (status == kQsaOk && t.deviceCurves && t.deviceCurves->flagWord == 0)
    status = QsaColorApplyInverseChannelCurves(t.deviceCurves, device, values, values);
  return status;
}

// The curves are applied in place, so after the call values may hold curve outputs rather than
// device units.
QsaStatus TsmWriteInverseNode(const TsmGreyTable& t, icColorSpaceSignature device, long index, double* values) {
  QsaStatus status = kQsaOk;
  if (t.deviceCurves && t.deviceCurves->flagWord == 0)
    status = QsaColorApplyChannelCurves(t.deviceCurves, device, values, values);
  return status == kQsaOk ? QsaColorChannelsToWords(device, values, t.table + index * QsaColorSpaceChannels(device))
                          : status;
}

TsmDeviceSolver TsmColourInkSolver(const QsaColorWorld* world, int n, const TsmInkLimits& limits) {
  TsmDeviceSolver s{world, n, {}, limits.total, {1, 1, 1}, 3, {}, kIterations, kReached};
  std::copy(limits.maxima, limits.maxima + 4, s.maxima);
  for (int d = 0; d < 3; ++d) s.directions[d][d] = 1;
  return s;
}

QsaStatus TsmSolveInverseColour(TsmDeviceSolver solver, const double* lab, double* device, double* error) {
  WeighAsDeltaE2000(lab, solver.weights);
  return TsmSolveColourInksThenBlack(solver, lab, device, error);
}

QsaStatus TsmSolveColourInksThenBlack(TsmDeviceSolver solver, const double* lab, double* device, double* error) {
  solver.directionCount = 3;
  QsaStatus status = TsmSolveDeviceColour(solver, lab, device, error);
  // The error compared here is already weighted. The second solve starts from the device values
  // the first one left in the same array, and replaces error.
  if (status != kQsaOk || solver.channels != 4 || *error <= kBlackNeeded) return status;
  solver.directionCount = 4;
  solver.directions[3][3] = 1;
  return TsmSolveDeviceColour(solver, lab, device, error);
}

TsmInkLimits TsmPrinterInkLimits(const TsmSession* session) {
  TsmInkLimits limits{{}, 0};
  for (int c = 0; c < 4; ++c) {
    limits.maxima[c] = QsaColorSpaceChannelMax(session->deviceColorSpace, c);
    // maxima gets four entries whatever the space, but the sum counts only the channels the space
    // has.
    if (c < QsaColorSpaceChannels(session->deviceColorSpace)) limits.total += limits.maxima[c];
  }
  const QsaSeparationParam* separation = session->handle ? session->handle->separation : nullptr;
  if (session->deviceColorSpace == kQsaSigCMYK && separation) {
    limits.maxima[3] = separation->maxK;
    limits.total = QsaSeparationParamTotalInkLimit(separation);
  }
  return limits;
}

QsaStatus TsmRefineInverseTable(TsmSession* session, const TsmGreyTable& t, const TsmInkLimits& limits) {
  const icColorSpaceSignature device = session->deviceColorSpace;
  const int n = QsaColorSpaceChannels(device);
  if (n < 3 || n > 4) return kQsaOk;
  if (!t.table || t.grid < 2) return kQsaBadArgument;
  TsmProfileWorld world;
  QsaStatus status = TsmMakeProfileWorld(session->profile, t.intent, &world);
  // The solver borrows the world's pointer, so world has to stay alive until the final fit has
  // returned.
  const TsmDeviceSolver solver = TsmColourInkSolver(world.world, n, limits);
  // index has to advance in step with u, v and w, w fastest: the node's colour comes from those
  // three, its table words from index.
  long index = 0;
  for (int u = 0; status == kQsaOk && u < t.grid; ++u)
    for (int v = 0; status == kQsaOk && v < t.grid; ++v)
      for (int w = 0; status == kQsaOk && w < t.grid; ++w, ++index) {
        double lab[10] = {}, values[10] = {};
        status = TsmInverseNodeColour(t.grid, u, v, w, session->pcs, t.pcsCurves, lab);
        if (status == kQsaOk) status = TsmReadInverseNode(t, device, index, values);
        double error = 0;
        if (status == kQsaOk && TsmSolveInverseColour(solver, lab, values, &error) != kQsaOk)
          status = kQsaLinkConversionFailed;
        if (status == kQsaOk) status = TsmWriteInverseNode(t, device, index, values);
      }
  return status == kQsaOk ? TsmFitInverseNodes(t, device, session->pcs, solver) : status;
}
