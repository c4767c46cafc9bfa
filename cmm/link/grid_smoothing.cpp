/*
 * Smooths 16-bit lookup grids in place by pulling weighted nodes towards the mean of their
 * neighbours. A single curve is handled as a grid with one input and one output, after its fixed
 * points have been given weight 0. Because nodes are updated in place, the result depends on the
 * node order.
 */
#include "cmm/link/grid_smoothing.h"

#include <cmath>
#include <vector>

#include "framework/platform/kesa_string.h"

namespace {

bool IsGrid(const QsaLutSmoothSet* s) {
  return s && s->grid && s->weights && s->limits && s->inputChannels >= 1 && s->inputChannels <= 10 &&
         s->outputChannels >= 1 && s->outputChannels <= 10 && s->gridPoints >= 2;
}

// One node moved towards the mean of its inner neighbours.
void SmoothNode(QsaLutSmoothSet* s, const int64_t* strides, int64_t node) {
  const double e = s->weights[node];
  if (!(e > 0)) return;
  const int out = s->outputChannels, g = s->gridPoints;
  double sum[10] = {};
  int count = 0;
  for (int d = 0; d < s->inputChannels; ++d) {
    const int64_t index = (node / strides[d]) % g;
    // On a border only this dimension is skipped, so a node on a face is still averaged along the
    // others. With two grid points no node has inner neighbours and nothing changes.
    if (index == 0 || index == g - 1) continue;
    for (int o = 0; o < out; ++o)
      sum[o] += double(s->grid[(node - strides[d]) * out + o]) + s->grid[(node + strides[d]) * out + o];
    count += 2;
  }
  if (count == 0) return;
  for (int o = 0; o < out; ++o) {
    const double v = s->grid[node * out + o];
    // With v = 100 and neighbours 110 and 130, weight 1 gives 120 and weight 0.5 gives 110.
    const double moved = std::trunc((sum[o] / count - v) * e + v);
    s->grid[node * out + o] = uint16_t(std::min(std::max(moved, 0.0), std::min(s->limits[o], 65535.0)));
  }
}

// Index of the largest value in the middle window that exceeds all before it and 0; -1 for none.
int PeakOfMiddle(const uint16_t* curve, int count) {
  int peak = -1;
  uint16_t best = 0;
  // For 33 values the window is 13 to 17. Of equal peaks the first one counts.
  for (int i = std::max(0, count / 2 - 3); i <= count / 2 + 1 && i < count; ++i)
    if (curve[i] > best) best = curve[i], peak = i;
  return peak;
}

}  // namespace

QsaStatus QsaICCSmoothLutGrid(QsaLutSmoothSet* s, int16_t passes) {
  if (!IsGrid(s)) return kQsaBadArgument;
  int64_t strides[10];
  for (int d = 0; d < s->inputChannels; ++d)
    strides[d] = int64_t(QsaIntPowerToDouble(s->gridPoints, s->inputChannels - 1 - d));
  const int64_t nodes = strides[0] * s->gridPoints;
  for (int pass = 0; pass < passes; ++pass)
    for (int64_t node = 0; node < nodes; ++node) SmoothNode(s, strides, node);
  return kQsaOk;
}

QsaStatus QsaICCSmoothCurve16(uint16_t* curve, int16_t count, int16_t passes) {
  if (!curve || count < 2) return kQsaBadArgument;
  std::vector<double> weights;
  try {
    weights.assign(count, 1.0);
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
  // The point before the last is held as well as both ends. The check for two values above keeps
  // these indices valid.
  weights[0] = weights[count - 1] = weights[count - 2] = 0;
  // The peak is found once, before the first round, and stays fixed even if its neighbours change.
  const int peak = PeakOfMiddle(curve, count);
  if (peak >= 0) weights[peak] = 0;
  const double limit = 65535;
  QsaLutSmoothSet set{curve, weights.data(), 1, 1, count, &limit};
  return QsaICCSmoothLutGrid(&set, passes);
}
