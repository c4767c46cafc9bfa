/*
 * Corrects the neutral axis of a PCS-to-device table, and for reduced charts smooths the table
 * away from it. The correction reads the table's device values for 256 neutrals, lets the grey
 * solver replace those that print tinted, turns both sets into table words and adds their
 * difference to the nodes around the axis. Both sets hold one row of n values per level, so a
 * level left alone contributes a difference of zero. Blending works on a copy, which reaches the
 * table only after the earlier steps have succeeded. The smoothing needs no colour world, just a
 * weight per node.
 */
#include "engine/builders/grey_axis_refinement.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "cmm/link/grid_smoothing.h"
#include "cmm/world/color_world.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "engine/builders/grey_solver.h"
#include "engine/builders/inverse_table_refinement.h"
#include "engine/builders/printer_table_fill.h"

namespace {

constexpr int kLevels = 256;
constexpr double kBlendRadius = 40;  // in 0..255 units of a*, b*

// The table's value at a normalised PCS point, trilinear, in words.
void LookUp(const TsmGreyTable& t, int channels, const double* at, double* out) {
  const int g = t.grid;
  int base[3];
  double f[3];
  for (int d = 0; d < 3; ++d) {
    const double x = std::clamp(at[d], 0.0, 1.0) * (g - 1);
    // The lower node stops at g - 2 so that an upper neighbour exists: with a grid of 33 and an
    // input of 1, x is 32, base 31 and f 1, which puts the full weight on the last node.
    base[d] = std::min(static_cast<int>(x), g - 2);
    f[d] = x - base[d];
  }
  std::fill(out, out + channels, 0.0);
  for (int corner = 0; corner < 8; ++corner) {
    double w = 1;
    long node = 0;
    for (int d = 0; d < 3; ++d) {
      // The first axis takes the highest bit of corner, so L* varies slowest and b* fastest; Blend
      // numbers its nodes in the same order.
      const int bit = corner >> (2 - d) & 1;
      w *= bit ? f[d] : 1 - f[d];
      node = node * g + base[d] + bit;
    }
    for (int c = 0; c < channels; ++c) out[c] += w * t.table[node * channels + c];
  }
}

// Device values (device units) the table gives the neutral of lightness L.
QsaStatus NeutralDevice(const TsmGreyTable& t, icColorSpaceSignature device, double lightness, double* values) {
  double lab[10] = {lightness, 0, 0};
  QsaStatus status = t.pcsCurves ? QsaColorApplyChannelCurves(t.pcsCurves, kQsaSigLab, lab, lab) : QsaStatus(kQsaOk);
  // Without PCS curves a* = b* = 0 becomes 0.5, the same point as the 127.5 of 255 from which
  // Blend measures its distances.
  const double at[3] = {lab[0] / 100, (lab[1] + 128) / 256, (lab[2] + 128) / 256};
  const int n = QsaColorSpaceChannels(device);
  double words[10] = {};
  LookUp(t, n, at, words);
  for (int c = 0; c < n; ++c) values[c] = words[c] / 65535 * QsaColorSpaceChannelMax(device, c);
  // Table words are values after the device curves, so the inverse curves are needed to get back
  // to what the profile's world takes as input.
  if (status == kQsaOk && t.deviceCurves) status = QsaColorApplyInverseChannelCurves(t.deviceCurves, device, values, values);
  return status;
}

// Levels 6..255 whose neutral comes out tinted get device values that
// print it neutral.
QsaStatus RefineLevels(const TsmGreySolver& solver, const TsmGreyTable& t, icColorSpaceSignature device,
                       std::vector<double>& unrefined, std::vector<double>& refined) {
  const int n = QsaColorSpaceChannels(device);
  const double toUnits = 255.0 / QsaColorSpaceChannelMax(device, 0);
  for (int i = 0; i < kLevels; ++i) {
    double values[10] = {}, colour[3] = {};
    QsaStatus status = NeutralDevice(t, device, 100.0 * i / 255, values);
    if (status != kQsaOk) return status;
    std::copy(values, values + n, &unrefined[size_t(i) * n]);
    std::copy(values, values + n, &refined[size_t(i) * n]);
    for (int c = 0; c < n; ++c) values[c] *= toUnits;
    if (TsmGreySolverColour(solver, values, colour) != kQsaOk) return kQsaLinkConversionFailed;
    const double da = colour[1] - kTsmNeutralUnits, db = colour[2] - kTsmNeutralUnits;
    // The distance is squared, so a tint of up to about 0.32 units passes. Levels 0 to 5 are still
    // evaluated above, and a failing world is reported for them too.
    if (i <= 5 || da * da + db * db <= 0.1) continue;
    // The target is the lightness asked for, not the one just measured: level 51 stands for L* 20,
    // which is 51 in these units. The solve starts from the table's own device values.
    const double target[3] = {double(i), kTsmNeutralUnits, kTsmNeutralUnits};
    double error = 0;
    if (TsmSolveGrey(solver, target, values, &error) != kQsaOk) return kQsaLinkConversionFailed;
    for (int c = 0; c < n; ++c) refined[size_t(i) * n + c] = values[c] / toUnits;
  }
  return kQsaOk;
}

// Device values back into the table's words (through the device curves).
QsaStatus ToWords(const TsmGreyTable& t, icColorSpaceSignature device, std::vector<double>& values) {
  const int n = QsaColorSpaceChannels(device);
  for (int i = 0; i < kLevels; ++i) {
    double* v = &values[size_t(i) * n];
    // The curves go onto each set before the sets are subtracted, because Blend adds the
    // difference to table words; a difference taken in device units would be off wherever a curve
    // bends.
    if (t.deviceCurves) {
      const QsaStatus status = QsaColorApplyChannelCurves(t.deviceCurves, device, v, v);
      if (status != kQsaOk) return status;
    }
    for (int c = 0; c < n; ++c) v[c] = v[c] / QsaColorSpaceChannelMax(device, c) * 65535;
  }
  return kQsaOk;
}

// The lightness level (0..255) of a row of nodes: the row's L* through the
// table's PCS curves, which need not space the rows evenly.
int RowLevel(const TsmGreyTable& t, icColorSpaceSignature pcs, int row) {
  double lab[10] = {};
  // When the node's colour cannot be computed, the rows count as evenly spaced in L*.
  if (TsmInverseNodeColour(t.grid, row, 0, 0, pcs, t.pcsCurves, lab) != kQsaOk) lab[0] = 100.0 * row / (t.grid - 1);
  return static_cast<int>(std::lround(std::clamp(lab[0] * 2.55, 0.0, 255.0)));
}

// Adds the change at a row's level instead of writing the refined values themselves, so nodes off
// the axis keep the colour they already carry and are only shifted.
void Blend(const TsmGreyTable& t, icColorSpaceSignature pcs, int n, const std::vector<double>& unrefined,
           const std::vector<double>& refined, std::vector<uint16_t>& out) {
  const int g = t.grid;
  const double step = 255.0 / (g - 1);
  // Row 0 is never changed, and grids above 17 leave row 1 alone as well: a grid of 33 starts at
  // row 2, one of 17 at row 1.
  const int startRow = g > 17 ? 1 : 0;
  for (int l = startRow + 1; l < g; ++l)
    for (int ka = 0, level = RowLevel(t, pcs, l); ka < g; ++ka)
      for (int kb = 0; kb < g; ++kb) {
        const double da = std::min(ka * step, 255.0) - 127.5, db = std::min(kb * step, 255.0) - 127.5;
        const double r = std::sqrt(da * da + db * db);
        if (r >= kBlendRadius) continue;
        // The weight is 1 on the axis, 0.5 at 20 units and 0 at 40, so the correction meets the
        // untouched nodes without a step.
        const double w = (std::cos(r * kQsaPi / kBlendRadius) + 1) / 2;
        const long node = (long(l) * g + ka) * g + kb;
        for (int c = 0; c < n; ++c) {
          const double change = refined[size_t(level) * n + c] - unrefined[size_t(level) * n + c];
          // Clamping before the 0.5 is added keeps the sum at 65535.5 or less, which truncates to
          // 65535 and cannot wrap round to 0.
          out[size_t(node) * n + c] = uint16_t(std::clamp(out[size_t(node) * n + c] + change * w, 0.0, 65535.0) + 0.5);
        }
      }
}

}  // namespace

QsaStatus TsmRefineGreyAxis(TsmSession* session, const TsmGreyTable& grey) {
  const icColorSpaceSignature device = session->deviceColorSpace;
  const int n = QsaColorSpaceChannels(device);
  if (n > 4 || n < 3) return kQsaOk;
  if (!grey.table || grey.grid < 2) return kQsaBadArgument;
  TsmGreySolver solver;
  QsaStatus status = TsmPrepareGreySolver(session->profile, grey.intent, 0, 100, &solver, grey.intent, false);
  if (status != kQsaOk) return status;
  // The prepared record allows the full range of each channel; the session's limits must replace
  // it before RefineLevels runs, or the solved neutrals could exceed the printer's ink limits.
  const TsmInkLimits limits = TsmPrinterInkLimits(session);
  std::copy(limits.maxima, limits.maxima + 4, solver.maxima);
  solver.totalLimit = limits.total;
  std::vector<double> unrefined, refined;
  std::vector<uint16_t> changed;
  const size_t words = size_t(grey.grid) * grey.grid * grey.grid * n;
  try {
    unrefined.assign(size_t(kLevels) * n, 0.0);
    refined.assign(size_t(kLevels) * n, 0.0);
    changed.assign(grey.table, grey.table + words);
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
  status = RefineLevels(solver, grey, device, unrefined, refined);
  if (status == kQsaOk) status = ToWords(grey, device, unrefined);
  if (status == kQsaOk) status = ToWords(grey, device, refined);
  if (status != kQsaOk) return status;
  Blend(grey, session->pcs, n, unrefined, refined, changed);
  std::copy(changed.begin(), changed.end(), grey.table);
  return kQsaOk;
}

QsaStatus TsmRefineGreyAxisReduced(TsmSession* session, const TsmGreyTable& grey) {
  const int n = QsaColorSpaceChannels(session->deviceColorSpace);
  if (n > 4 || !grey.deviceCurves || !grey.deviceCurves->reducedChart) return kQsaOk;
  if (!grey.table || grey.grid < 2) return kQsaBadArgument;
  const int g = grey.grid;
  const double step = 255.0 / (g - 1);
  std::vector<double> weights;
  try {
    weights.assign(size_t(g) * g * g, 0.0);
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
  for (int l = 0; l < g; ++l)
    for (int ka = 0; ka < g; ++ka)
      for (int kb = 0; kb < g; ++kb) {
        const double a = std::min(ka * step, 255.0) - 127.5, b = std::min(kb * step, 255.0) - 127.5;
        const bool neutral = std::sqrt(a * a + b * b) < kBlendRadius, yellow = std::fabs(a) < 20 && b > 60;
        // A weight of 0 holds a node as it is. On a grid of 33 the yellow sector covers ka 14 to
        // 18 with kb from 24 up.
        weights[(size_t(l) * g + ka) * g + kb] = neutral || yellow ? 0.0 : 1.0;
      }
  double maxima[10];
  std::fill(maxima, maxima + 10, 65535.0);
  QsaLutSmoothSet set{grey.table, weights.data(), 3, int16_t(n), int16_t(g), maxima};
  return QsaICCSmoothLutGrid(&set, 4);
}
