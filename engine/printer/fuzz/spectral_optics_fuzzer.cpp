// Feeds arbitrary measured spectra (any doubles, also negative, huge and
// not-a-number) through the layer optics, the paper separations, the
// halftone predictor and the densitometry of dot areas: nothing may index
// outside a table or crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/printer/layer_optics.h"
#include "engine/printer/spectral_fit_function.h"
#include "engine/printer/spectral_predictor.h"
#include "metrics/ochra/density_calculator.h"
#include "metrics/ochra/density_service.h"

namespace {

constexpr int kBands = 36;

// The next value: mostly reflectances in [-0.5, 2.5], sometimes extremes.
double NextValue(const uint8_t*& data, size_t& size) {
  // Input that has run out yields a constant 0.5, so short inputs still pass through every stage;
  // an odd last byte is left unread.
  if (size < 2) return 0.5;
  const uint16_t raw = static_cast<uint16_t>(data[0] | (data[1] << 8));
  data += 2;
  size -= 2;
  // The top four bits choose the kind of value and the low twelve bits the size. Kinds 0 to 13 map
  // 0x000 to -0.5, 0xfff to 2.5 and 0x800 to about 1.0004.
  switch (raw >> 12) {
    case 15: return std::nan("");
    case 14: return (raw & 1) ? 1e300 : -1e300;
    default: return -0.5 + 3.0 * (raw & 0x0fff) / 4095.0;
  }
}

qsaVectorG<double> NextSpectrum(const uint8_t*& data, size_t& size) {
  qsaVectorG<double> v(kBands);
  for (int i = 0; i < kBands; ++i) v[i] = NextValue(data, size);
  return v;
}

void Densitometry(const qsaVectorG<double>& paper, const qsaVectorG<double>& solid, const qsaVectorG<double>& tint,
                  int standard) {
  using namespace Norvane::Ochra;
  auto toSpectrum = [](const qsaVectorG<double>& v) {
    std::vector<float> values(kBands);
    for (int i = 0; i < kBands; ++i) values[i] = static_cast<float>(v[i]);
    return KvSpectrum(values, KvMeasureConditions());
  };
  // GetDotArea takes no paper argument, so the paper white is handed to DensityService before the
  // filter modes are tried. The fractions are discarded, since only a crash counts.
  DensityService::SetPaperWhite(toSpectrum(paper));
  for (int mode = FilterBlack; mode <= FilterAuto; ++mode) {
    float fraction = 0.0f;
    Internals::DensityCalculator::GetDotArea(toSpectrum(solid), toSpectrum(tint),
                                              static_cast<DensityStandardType>(standard),
                                              static_cast<DensityFilterMode>(mode), fraction);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const double x = kQsaFirstSurfaceReflectance;
  const qsaVectorG<double> paper = NextSpectrum(data, size);
  const qsaVectorG<double> ink = NextSpectrum(data, size);
  const qsaVectorG<double> uv = NextSpectrum(data, size);
  const double t = NextValue(data, size), f = NextValue(data, size), base = NextValue(data, size);
  qsaVectorG<double> rg, fluor;
  // Values are taken two bytes at a time, so the parity of size is still that of the whole input:
  // even lengths take the UV pair, odd ones the brightener.
  if ((size & 1) == 0) {
    QsaPaperFromUVPair(rg, fluor, paper, uv, x);
  } else {
    QsaPaperFromBrightener(paper, fluor, rg, x);
  }
  const qsaVectorG<double> q = QsaInkParameter(ink, rg, x);
  double out[kBands];
  QsaLayerReflectance(out, q, rg, fluor, base, t, f, x);

  SpectralPredictor predictor;
  predictor.Rg = rg;
  predictor.fluorescenceSource = fluor;
  predictor.uvBase = qsaVectorG<double>(kQsaMaxSpectralInks);
  predictor.uvBase[1] = base;
  predictor.trapping = qsaMatrixG<double>(3, 3);
  for (int i = 0; i < 9; ++i) predictor.trapping.Data()[i] = NextValue(data, size);
  predictor.channelOf = qsaVectorG<int>(2);
  predictor.channelOf[1] = 1;
  predictor.x = x;
  // Braced initialisers run left to right, so the three reads have a fixed order and an input
  // replays identically. The fourth parameter reuses t.
  const double params[4] = {NextValue(data, size), NextValue(data, size), NextValue(data, size), t};
  for (int i = 0; i < 2; ++i) {
    // Ink 0 reuses q from above, and ink 1 treats the UV spectrum as a second ink on the same
    // paper.
    predictor.inkSpectra[i] = i == 0 ? q : QsaInkParameter(uv, rg, x);
    QsaBuildCoverageCurve(predictor.coverageCurves[i], params, 100.0);
    QsaBuildThicknessCurve(predictor.thicknessCurves[i], params[3], 100.0);
  }
  predictor.SetInkCount(2);
  qsaVectorG<double> device(2), predicted;
  // Ordinary values give -50 to 250, well outside the 0 to 100 that the curves were built for, so
  // lookups beyond both ends are exercised.
  device[0] = 100.0 * NextValue(data, size);
  device[1] = 100.0 * NextValue(data, size);
  predictor.Predict(predicted, device);
  // A full run reads 125 values, or 250 bytes. Shorter inputs leave size at 0 or 1 here, so
  // standards 2 to 7 need at least 252 bytes.
  Densitometry(paper, ink, uv, static_cast<int>(size % 8));
  return 0;
}
