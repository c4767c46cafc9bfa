#include "engine/builders/neutral_axis_inks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "colorlib/spaces/pixel_encodings.h"
#include "engine/builders/device_colour_solver.h"
#include "engine/builders/printer_table_fill.h"

namespace {

constexpr double kSlack = 1e-3;  // ink a node may hold above the one below it
constexpr double kBend = 0.01;   // relative difference of the node steps on the two sides of the axis

// The PCS value (channel 1: a*, 2: b*) of the table's node k along that
// channel, through the table's PCS curves.
QsaStatus NodeValue(const TsmGreyTable& t, icColorSpaceSignature pcs, int channel, int k, double* value) {
  double lab[10] = {};
  const QsaStatus status =
      TsmInverseNodeColour(t.grid, 0, channel == 1 ? k : 0, channel == 2 ? k : 0, pcs, t.pcsCurves, lab);
  *value = lab[channel];
  return status;
}

// The node indices along one PCS channel where the neutral axis lies: the
// node nearest to 0, and where the PCS curve bends there (its node steps
// differ on the two sides) also the neighbour on the side of the smaller
// step, towards which a colour engine's sampled curve puts 0.
QsaStatus AxisIndices(const TsmGreyTable& t, icColorSpaceSignature pcs, int channel, std::vector<int>* indices) {
  int nearest = 0;
  double distance = 0, value = 0;
  QsaStatus status = kQsaOk;
  for (int k = 0; status == kQsaOk && k < t.grid; ++k) {
    status = NodeValue(t, pcs, channel, k, &value);
    if (k == 0 || std::abs(value) < distance) nearest = k, distance = std::abs(value);
  }
  indices->push_back(nearest);
  if (status != kQsaOk || nearest == 0 || nearest == t.grid - 1) return status;
  double below = 0, at = 0, above = 0;
  status = NodeValue(t, pcs, channel, nearest - 1, &below);
  if (status == kQsaOk) status = NodeValue(t, pcs, channel, nearest, &at);
  if (status == kQsaOk) status = NodeValue(t, pcs, channel, nearest + 1, &above);
  const double lower = at - below, upper = above - at;
  if (std::abs(lower - upper) > kBend * (lower + upper)) indices->push_back(lower < upper ? nearest - 1 : nearest + 1);
  return status;
}

// Node (u, v, w) of the table: caps at the node below, and where an ink
// lies above its cap the node solved again for the colour it printed.
QsaStatus CapNode(const TsmGreyTable& t, icColorSpaceSignature device, TsmDeviceSolver solver, long below,
                  long node) {
  double under[10] = {}, inks[10] = {}, printed[3], error = 0;
  QsaStatus status = TsmReadInverseNode(t, device, below, under);
  if (status == kQsaOk) status = TsmReadInverseNode(t, device, node, inks);
  bool over = false;
  for (int c = 0; c < solver.channels; ++c) over = over || inks[c] > under[c] + kSlack;
  if (status != kQsaOk || !over) return status;
  if (TsmDeviceColour(solver, inks, printed) != kQsaOk) return kQsaLinkConversionFailed;
  for (int c = 0; c < solver.channels; ++c) solver.maxima[c] = std::min(solver.maxima[c], under[c]);
  if (TsmSolveColourInksThenBlack(solver, printed, inks, &error) != kQsaOk) return kQsaLinkConversionFailed;
  TsmKeepWithinInkLimits(solver, inks);
  return TsmWriteInverseNode(t, device, node, inks);
}

}  // namespace

QsaStatus TsmMonotonicNeutralInks(TsmSession* session, const TsmGreyTable& t, const TsmInkLimits& limits) {
  const icColorSpaceSignature device = session->deviceColorSpace;
  if (device != kQsaSigCMY && device != kQsaSigCMYK) return kQsaOk;
  if (!t.table || t.grid < 2) return kQsaBadArgument;
  std::vector<int> as, bs;
  QsaStatus status = AxisIndices(t, session->pcs, 1, &as);
  if (status == kQsaOk) status = AxisIndices(t, session->pcs, 2, &bs);
  if (status != kQsaOk || as.empty() || bs.empty()) return status;
  TsmProfileWorld world;
  status = TsmMakeProfileWorld(session->profile, 1, &world);
  const TsmDeviceSolver solver = TsmColourInkSolver(world.world, QsaColorSpaceChannels(device), limits);
  const long g = t.grid;
  for (int v : as)
    for (int w : bs)
      for (long u = 1; status == kQsaOk && u < g; ++u)
        status = CapNode(t, device, solver, ((u - 1) * g + v) * g + w, (u * g + v) * g + w);
  return status;
}
