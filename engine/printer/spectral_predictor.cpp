/*
 * Predicts the reflectance of a halftone by listing the possible ink stacks. Predict starts with
 * bare paper and lets AddInk double the list for each ink above 0, in print order;
 * QsaHalftoneReflectance then blends the stacks by weight. The work arrays are shared by these
 * steps and are sized, together with the scaled fluorescence, only while dirty is set, so new
 * inputs of another size need SetInkCount to grow first.
 */
#include "engine/printer/spectral_predictor.h"

#include <algorithm>
#include <cmath>

#include "engine/printer/layer_optics.h"

SpectralPredictor::SpectralPredictor()
    : x(-1.0), fluorescenceScale(1.0), n(0), dirty(true), primaries(0), bands(0) {}

void SpectralPredictor::SetInkCount(int count) {
  count = std::clamp(count, 0, kQsaMaxSpectralInks);
  if (count > n) dirty = true;
  n = count;
}

bool SpectralPredictor::Allocate() {
  primaries = 1 << n;
  bands = Rg.Size();
  bool ok = fluorescence.Resize(bands) == kQsaOk;
  for (int i = 0; ok && i < bands; ++i) {
    fluorescence[i] = (i < fluorescenceSource.Size() ? fluorescenceSource[i] : 0.0) * fluorescenceScale;
  }
  ok = ok && uvFactor.Resize(primaries) == kQsaOk && weight.Resize(primaries) == kQsaOk &&
       lastInk.Resize(primaries) == kQsaOk && combinedQ.Resize(primaries, bands) == kQsaOk;
  dirty = !ok;
  return ok;
}

void SpectralPredictor::AddInk(int i, double value, int m) {
  const double c = std::clamp(coverageCurves[i].EvaluateClamped(value), 0.0, 1.0);
  const double h = std::clamp(thicknessCurves[i].EvaluateClamped(value), 0.0, 1.0);
  const double base = i < uvBase.Size() ? uvBase[i] : 0.0;
  for (int j = 0; j < m; ++j) {
    const int k = m + j;
    lastInk[k] = i + 1;
    // lastInk is 0 for bare paper and position + 1 otherwise, so it selects the trapping row
    // directly.
    const double p = h * trapping(static_cast<int>(lastInk[j]), i + 1);
    uvFactor[k] = uvFactor[j] * (base > 0.0 ? std::pow(base, p) : base);
    for (int b = 0; b < bands; ++b) combinedQ(k, b) = combinedQ(j, b) + p * inkSpectra[i][b];
    // Set before the old weight shrinks, as it needs the old value: 1 at c = 0.25 becomes 0.25 and
    // 0.75.
    weight[k] = c * weight[j];
    weight[j] = (1.0 - c) * weight[j];
  }
}

void SpectralPredictor::Predict(qsaVectorG<double>& out, const qsaVectorG<double>& d) {
  if (dirty && !Allocate()) return;
  if (out.Resize(bands) != kQsaOk) return;
  for (int b = 0; b < bands; ++b) combinedQ(0, b) = 0.0;
  weight[0] = 1.0;
  uvFactor[0] = 1.0;
  lastInk[0] = 0.0;
  int m = 1;
  for (int i = 0; i < n; ++i) {
    const int channel = i < channelOf.Size() ? channelOf[i] : i;
    const double v = channel >= 0 && channel < d.Size() ? d[channel] : 0.0;
    if (!(v > 0.0)) continue;
    AddInk(i, v, m);
    m *= 2;
  }
  QsaHalftoneReflectance(out, combinedQ, Rg, fluorescence, uvFactor, weight, x, m);
}
