/*
 * Stores one swipe of a strip in the sample set. VxStoreSwipe has the correlator align the
 * samples, decides which strip they belong to, sets that strip's flag and then writes row by row
 * through VxStoreMeasuredPatch. Twin leads each aligned colour back to its spectrum, since only
 * the Lab values pass through the correlator.
 */
#include "wizard/print/vx_strip_measuring.h"

#include <algorithm>
#include <cstring>

#include "colorlib/measure/meas_data.h"
#include "wizard/core/vx_profiling_data.h"
#include "wizard/print/vx_tarvik_correlator.h"

namespace {

// The returned sample whose Lab is bit for bit the aligned one (the last
// of several); -1 for none.
int32_t Twin(const double* lab, const VxSwipe& swipe) {
  for (int32_t i = std::min(swipe.count, kVxMaxStripSamples) - 1; i >= 0; --i)
    if (std::memcmp(lab, swipe.colours[i], sizeof swipe.colours[i]) == 0) return i;
  return -1;
}

}  // namespace

// The index is not checked here, so callers must keep it below the set's count.
void VxStoreMeasuredPatch(QsaMeasData* samples, int32_t index, const double* lab, const double* spectrum) {
  const bool spectral = samples->colorSpace == kQsaSigSpectrum;
  const int32_t channels = std::min<int32_t>(samples->channels, spectral ? kDeviceSpectrumBands : 3);
  std::copy_n(spectral ? spectrum : lab, channels, samples->values + index * samples->channels);
}

QsaStatus VxStoreSwipe(TVxProfilingData* data, const QsaMeasData* labReference, int32_t strip, const VxSwipe& swipe,
                       VxSwipeOutcome* outcome, double (*alignedOut)[3]) {
  QsaMeasData* samples = data->sampleData;
  *outcome = VxSwipeOutcome{};
  // A row length of zero must be refused before the modulo and division below.
  if (!samples || !labReference || samples->rowLength == 0) return kQsaChartNotRecognised;
  strip %= samples->rowLength;
  // Rounds up, as the last row may be short: 95 patches in rows of 10 give strip 4 (100 / 10) 10
  // patches, but strip 5 (99 / 10) only 9.
  outcome->stripPatches = (samples->count - strip + samples->rowLength - 1) / samples->rowLength;
  double aligned[kVxMaxStripSamples][3] = {};
  int32_t count = std::min(swipe.count, kVxMaxStripSamples);
  std::copy_n(&swipe.colours[0][0], 3 * count, &aligned[0][0]);
  count = swipe.count;
  int32_t other = -1;
  const int32_t status =
      TVxTarvikCorrelator().Correlate(aligned, &count, labReference, strip, &other, &outcome->nearestStrip);
  outcome->correlatorStatus = status;
  // A whole swipe over another strip that is still to be measured is that strip's.
  if (status == kVxStripOtherColumn && other >= 0 && !data->ColumnMeasured(other)) strip = other;
  else if (status != kVxStripAligned) other = -1;
  // Set before the refusal below, so a failed swipe also clears the flag of a strip measured
  // earlier.
  data->SetColumnMeasured(strip, status == kVxStripAligned || strip == other);
  if (status != kVxStripAligned && strip != other) return kQsaChartNotRecognised;
  outcome->storedStrip = strip;
  if (alignedOut) std::copy_n(&aligned[0][0], 3 * std::min(count, kVxMaxStripSamples), &alignedOut[0][0]);
  for (int32_t row = 0; row < count; ++row) {
    const int32_t index = strip + row * samples->rowLength;
    if (index >= samples->count) break;
    const int32_t twin = Twin(aligned[row], swipe);
    // Without a twin the sample of the same number lends its spectrum, held to the last one
    // returned: row 12 of 10 samples takes number 9.
    const int32_t own = std::min(row, std::max(swipe.count, 1) - 1);
    VxStoreMeasuredPatch(samples, index, aligned[row], swipe.spectra[twin >= 0 ? twin : own]);
  }
  return kQsaOk;
}
