#include "engine/builders/forward_table_fit.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "colorlib/spaces/color_space_codes.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/builders/table_corners.h"
#include "engine/numerics/conjugate_gradients.h"

namespace {

// The correction is kept smooth by its second differences along each
// axis: where the chart has no patches it goes on as the patches around
// bend it (straight on, not back to none, so that the model's bias in a
// sparse part of the chart is carried into it from both sides).
constexpr double kBending = 0.01;  // pull of each correction's second differences towards none
constexpr double kFade = 1e-5;     // pull of each correction towards none
constexpr int kConjugateSteps = 300;

// A patch: where it lies in the table and what the table misses there.
struct Patch {
  TsmTableCorners corners;
  double miss[3];
};

struct Fit {
  const TsmForwardTable& t;
  int n;
  long nodes;
  std::vector<Patch> patches;
};

QsaStatus GridPosition(const TsmForwardTable& t, int n, const double* values, double* p) {
  double v[10] = {};
  std::copy(values, values + n, v);
  const QsaStatus status = t.deviceCurves ? QsaColorApplyChannelCurves(t.deviceCurves, t.device, v, v) : QsaStatus(kQsaOk);
  for (int c = 0; c < n; ++c) p[c] = v[c] / QsaColorSpaceChannelMax(t.device, c) * (t.grid - 1);
  return status;
}

// The measured colour in the table's words.
QsaStatus TableWords(const TsmForwardTable& t, icColorSpaceSignature space, const double* colour, double* words) {
  double pcs[10] = {};
  uint16_t w[10] = {};
  QsaStatus status = QsaColorConvertTristimulus(space, colour, t.pcs, pcs);
  if (status == kQsaOk && t.pcsCurves) status = QsaColorApplyChannelCurves(t.pcsCurves, t.pcs, pcs, pcs);
  if (status == kQsaOk) status = QsaColorChannelsToWords(t.pcs, pcs, w);
  std::copy(w, w + 3, words);
  return status;
}

QsaStatus CollectPatches(Fit& f, const QsaMeasData* device, const QsaMeasData* colours) {
  const icColorSpaceSignature space = QsaMeasDataGetColorSpace(colours);
  const int count = std::min(QsaMeasDataGetCount(device), QsaMeasDataGetCount(colours));
  for (int i = 0; i < count; ++i) {
    double values[10] = {}, colour[10] = {}, p[4], want[3];
    QsaStatus status = QsaMeasDataGetPatch(device, i, values);
    if (status == kQsaOk) status = QsaMeasDataGetPatch(colours, i, colour);
    if (status == kQsaOk) status = GridPosition(f.t, f.n, values, p);
    if (status == kQsaOk) status = TableWords(f.t, space, colour, want);
    if (status != kQsaOk) return status;
    Patch patch{TsmInterpolationCorners(f.t.grid, f.n, p), {want[0], want[1], want[2]}};
    for (int k = 0; k < patch.corners.count; ++k)
      for (int o = 0; o < 3; ++o) patch.miss[o] -= patch.corners.weight[k] * f.t.table[patch.corners.node[k] * 3 + o];
    f.patches.push_back(patch);
  }
  return kQsaOk;
}

// out = (sum over patches of A^T A + kBending D^T D + kFade I) x, D the
// second differences along every axis; three outputs side by side.
void Apply(const Fit& f, const std::vector<double>& x, std::vector<double>& out) {
  for (size_t i = 0; i < x.size(); ++i) out[i] = kFade * x[i];
  for (const Patch& p : f.patches) {
    double r[3] = {};
    for (int k = 0; k < p.corners.count; ++k)
      for (int o = 0; o < 3; ++o) r[o] += p.corners.weight[k] * x[p.corners.node[k] * 3 + o];
    for (int k = 0; k < p.corners.count; ++k)
      for (int o = 0; o < 3; ++o) out[p.corners.node[k] * 3 + o] += p.corners.weight[k] * r[o];
  }
  for (long stride = 1; stride < f.nodes; stride *= f.t.grid)
    for (long node = 0; node < f.nodes; ++node) {
      const long at = node / stride % f.t.grid;
      if (at == 0 || at == f.t.grid - 1) continue;
      const long before = node - stride, after = node + stride;
      for (int o = 0; o < 3; ++o) {
        const double d = kBending * (2 * x[node * 3 + o] - x[before * 3 + o] - x[after * 3 + o]);
        out[node * 3 + o] += 2 * d;
        out[before * 3 + o] -= d;
        out[after * 3 + o] -= d;
      }
    }
}

// The correction x (three per node, from none) by conjugate gradients.
void SolveCorrection(const Fit& f, std::vector<double>& x) {
  std::vector<double> r(x.size(), 0.0);
  for (const Patch& p : f.patches)
    for (int k = 0; k < p.corners.count; ++k)
      for (int o = 0; o < 3; ++o) r[p.corners.node[k] * 3 + o] += p.corners.weight[k] * p.miss[o];
  const double stop = 1e-12 * TsmDot(r, r);
  TsmSolveConjugateGradients([&](const std::vector<double>& d, std::vector<double>& q) { Apply(f, d, q); }, x, r,
                             kConjugateSteps, stop);
}

}  // namespace

QsaStatus TsmFitForwardNodes(const TsmForwardTable& t, const QsaMeasData* device, const QsaMeasData* colours) {
  const int n = QsaColorSpaceChannels(t.device);
  if (n < 3 || n > 4) return kQsaOk;
  if (!t.table || t.grid < 2 || !device || !colours) return kQsaBadArgument;
  Fit f{t, n, long(std::pow(t.grid, n) + 0.5), {}};
  std::vector<double> correction;
  try {
    QsaStatus status = CollectPatches(f, device, colours);
    if (status != kQsaOk) return status;
    correction.assign(size_t(f.nodes) * 3, 0.0);
    SolveCorrection(f, correction);
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
  for (size_t i = 0; i < correction.size(); ++i)
    t.table[i] = uint16_t(std::clamp(std::lround(t.table[i] + correction[i]), 0L, 65535L));
  return kQsaOk;
}
