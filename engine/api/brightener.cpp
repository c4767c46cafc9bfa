/*
 * TSMDetectBrightener takes the white patch's index from the device set and has that row of the
 * spectra tested for a blue peak above a plateau, answering 2 when it cannot judge.
 */
#include "engine/api/brightener.h"

#include "engine/api/tsm_handle.h"

namespace {

constexpr int kBlueEnd = 10;    // 480 nm
constexpr int kLastBand = 35;   // 730 nm

}  // namespace

int16_t TsmSpectrumShowsBrightener(const double* s) {
  int peak = 0;
  for (int i = 1; i <= kBlueEnd; ++i)
    if (s[i] > s[peak]) peak = i;
  double a = s[peak], t = a;
  for (int i = peak - 1; i >= 0 && s[i] > 0; --i)
    if (s[i] < t) t = s[i];
  // Peak 1.0 and short-wave minimum 0.4 allow 0.802 to 0.99 beyond the blue; a peak at band 0
  // leaves no range.
  double lower = a - 0.33 * (a - t), upper = a - 0.01;
  // Without this test an empty tail would skip the loop and return 1.
  if (!(s[kBlueEnd + 1] > 0)) return 0;
  for (int i = kBlueEnd + 1; i <= kLastBand && s[i] > 0; ++i)
    if (s[i] < lower || s[i] > upper) return 0;
  return 1;
}

int16_t TSMDetectBrightener(TsmHandle* handle) {
  if (!handle) return kQsaBadArgument;
  QsaMeasData* spectra = handle->colorSet;
  if (!spectra || QsaMeasDataGetColorSpace(spectra) != kQsaSigSpectrum) return 2;
  if (QsaMeasDataFindCornerPatches(handle->deviceSet) != kQsaOk) return 2;
  int white = QsaMeasDataGetCornerIndex(handle->deviceSet, kQsaCornerWhite);
  double s[kTsmSpectrumBands] = {};
  if (white < 0 || QsaMeasDataGetRow(spectra, white, s) != kQsaOk) return 2;
  return TsmSpectrumShowsBrightener(s);
}
