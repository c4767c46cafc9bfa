/*
 * Looks up a numbered viewing condition and returns its name with a 36-band illuminant spectrum by
 * value. The CWF and TL84 lamps are stored band by band, while A, C and D65 are sampled from finer
 * CIE tables and rescaled on each call. Nothing is cached or shared between calls.
 */
#include "engine/api/viewing_conditions.h"

#include "colorlib/spaces/spectral_tables.h"
#include "metrics/ochra/cie_tables.h"

namespace {

namespace Cie = Norvane::Ochra::Internals::CieTables;

constexpr TsmIlluminantSpectrum kCoolWhite = {{
    0.74, 1.81,  6.2,   6.78,  4.17,  12.31, 16.47, 6.5,   7.18,  7.53,  7.64, 7.58,
    7.29, 7.07,  7.19,  8.09,  13.35, 18.34, 16.06, 19.03, 21.76, 18.54, 16.52, 13.79,
    10.97, 8.43, 6.33,  4.69,  3.46,  2.56,  1.9,   1.49,  1.11,  0.88,  0.68,  0.57,
}};

constexpr TsmIlluminantSpectrum kTl84 = {{
    0.7,   0.45,  3.92, 4.4,  2.49, 11.45, 16.55, 7.02,  6.69,  5.43,  7.41, 13.7,
    5.04,  1.54,  0.91, 1.23, 40.18, 36.87, 3.19, 2.21,  10.61, 12.63, 7.42, 42.59,
    19.67, 10.89, 2.65, 3.18, 2.52, 1.62,  1.53, 1.81,  1.9,   4.63,  0.88, 0.23,
}};

// Samples a CIE table that starts at 300 nm with the given step at 380,
// 390, ..., 730 nm, scaled to 100 at 560 nm.
TsmIlluminantSpectrum SampleCieTable(const float* table, int stepNm) {
  TsmIlluminantSpectrum spectrum;
  // Integer division finds the index, so stepNm must divide 10 nm and the offsets from 300 nm
  // exactly. With step 5, 560 nm is entry 52 and band 0 is entry 16; with step 1 they are entries
  // 260 and 80.
  double at560 = table[(560 - 300) / stepNm];
  for (int band = 0; band < kTsmSpectrumBands; ++band)
    spectrum.value[band] = 100.0 * table[(380 + 10 * band - 300) / stepNm] / at560;
  return spectrum;
}

// Copied band for band without the rescaling at 560 nm that the sampled tables get.
TsmIlluminantSpectrum D50() {
  TsmIlluminantSpectrum spectrum;
  for (int band = 0; band < kTsmSpectrumBands; ++band) spectrum.value[band] = QsaIlluminantD50Spectrum[band];
  return spectrum;
}

}  // namespace

TsmViewingCondition TsmStandardViewingCondition(int16_t standard) {
  switch (standard) {
    case 1: return {"D65", SampleCieTable(Cie::IlluminantD65, 1)};
    case 2: return {"A", SampleCieTable(Cie::IlluminantA, 1)};
    case 3: return {"C", SampleCieTable(Cie::IlluminantC, 5)};
    case 4: return {"CWF", kCoolWhite};
    case 5: return {"TL84", kTl84};
    default: return {"D50", D50()};
  }
}
