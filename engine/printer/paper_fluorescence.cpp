// The paper of the layer model: its internal reflectance and the
// fluorescence of its optical brighteners, separated either from a pair of
// measurements with and without UV or from one measurement and a typical
// brightener emission.
#include <algorithm>

#include "engine/numerics/smoothing_spline.h"
#include "engine/printer/layer_optics.h"

namespace {

constexpr int kFirstVisibleBand = 5;  // 430 nm: the UV share ends below it
constexpr double kUvSmoothing = 2.0;
constexpr double kLevelFloor = 0.001;
constexpr double kTinyLevel = 1e-6;
constexpr int kBlueEnd = 10;            // 480 nm
constexpr int kBrightenerCheckBand = 11;  // 490 nm
constexpr double kBrightenerStep = 0.01;
constexpr double kLargestBrightener = 2.0;

double Floor(double v, double floor) { return v < floor ? floor : v; }

// The smoothed bands from kFirstVisibleBand on, minus offset, floored.
qsaVectorG<double> SmoothedTail(const qsaVectorG<double>& spectrum, double offset) {
  qsaVectorG<double> tail(spectrum.Size() - kFirstVisibleBand);
  for (int i = 0; i < tail.Size(); ++i) tail[i] = spectrum[kFirstVisibleBand + i];
  qsaVectorG<double> smooth = QsaSmoothSamples(tail, kUvSmoothing);
  for (int i = 0; i < smooth.Size(); ++i) smooth[i] = Floor(smooth[i] - offset, kLevelFloor);
  return smooth;
}

// The UV share (r - m) / r per band, flat below its first peak, with zeros
// for the bands before kFirstVisibleBand.
qsaVectorG<double> UvShare(const qsaVectorG<double>& r, const qsaVectorG<double>& m, int bands) {
  qsaVectorG<double> share(bands);
  int peak = kFirstVisibleBand;
  for (int i = 0; i < r.Size() && i < m.Size(); ++i) {
    share[kFirstVisibleBand + i] = Floor((r[i] - m[i]) / r[i], 0.0);
    if (share[kFirstVisibleBand + i] > share[peak]) peak = kFirstVisibleBand + i;
  }
  for (int i = kFirstVisibleBand; i < peak; ++i) share[i] = share[peak];
  return share;
}

// Rg of the paper p (offset removed) carrying the fluorescence f.
double PaperReflectance(double p, double f) {
  const double ps = p * kQsaDetectorShare;
  return Floor((ps - kQsaExitTransmissionClear * f) / (kQsaInternalDiffuseReflectance * ps + kQsaClearLayerFactor),
               kTinyLevel);
}

// The paper without fluorescence for brightener amount a.
void BrightenerModel(const qsaVectorG<double>& paper, double a, double x, qsaVectorG<double>& fluor,
                     qsaVectorG<double>& rg, qsaVectorG<double>& bare) {
  const int bands = paper.Size();
  const double* emission = QsaLayerOptics().brightener;
  fluor = qsaVectorG<double>(bands);
  rg = qsaVectorG<double>(bands);
  qsaVectorG<double> tiny(bands);
  for (int i = 0; i < bands; ++i) {
    fluor[i] = Floor(a * (i < 36 ? emission[i] : 0.0), kTinyLevel);
    rg[i] = PaperReflectance(Floor(paper[i] - x, kLevelFloor), fluor[i]);
    tiny[i] = kTinyLevel;
  }
  bare = qsaVectorG<double>(bands);
  QsaLayerReflectance(bare.Data(), tiny, rg, tiny, 0.0, 1.0, 0.0, x);
}

bool NoBlueBump(const qsaVectorG<double>& c) {
  for (int i = 0; i <= kBlueEnd; ++i) {
    if (c[kBrightenerCheckBand] < c[i]) return false;
  }
  return true;
}

}  // namespace

QsaStatus QsaPaperFromUVPair(qsaVectorG<double>& rg, qsaVectorG<double>& fluor, const qsaVectorG<double>& paper,
                             const qsaVectorG<double>& uv, double x) {
  const int bands = paper.Size();
  if (bands <= kFirstVisibleBand || uv.Size() != bands) return kQsaBadArgument;
  qsaVectorG<double> p(bands);
  for (int i = 0; i < bands; ++i) p[i] = Floor(paper[i] - x, kLevelFloor);
  const qsaVectorG<double> share = UvShare(SmoothedTail(uv, x), SmoothedTail(p, 0.0), bands);
  rg = qsaVectorG<double>(bands);
  fluor = qsaVectorG<double>(bands);
  for (int i = 0; i < bands; ++i) {
    const double g = Floor(std::min((uv[i] - x) * (1.0 - share[i]), p[i]), kLevelFloor);
    double c = Floor(g * kQsaDetectorShare, kTinyLevel);
    c = c / (kQsaInternalDiffuseReflectance * c + kQsaClearLayerFactor);
    const double a = (1.0 - kQsaInternalDiffuseReflectance * c) * kQsaDetectorShare;
    fluor[i] = Floor(p[i] * a / kQsaExitTransmissionClear - kQsaEntranceTransmission * c, 0.0);
    rg[i] = PaperReflectance(p[i], fluor[i]);
  }
  return kQsaOk;
}

QsaStatus QsaPaperFromBrightener(const qsaVectorG<double>& paper, qsaVectorG<double>& fluor, qsaVectorG<double>& rg,
                                 double x) {
  if (paper.Size() <= kBrightenerCheckBand) return kQsaBadArgument;
  qsaVectorG<double> bare;
  double chosen = 0.0;
  for (int k = 0; k * kBrightenerStep < kLargestBrightener; ++k) {
    BrightenerModel(paper, k * kBrightenerStep, x, fluor, rg, bare);
    if (NoBlueBump(bare)) {
      chosen = k * kBrightenerStep;
      break;
    }
  }
  BrightenerModel(paper, chosen, x, fluor, rg, bare);
  return kQsaOk;
}
