// Arbitrary swipes against arbitrary small charts (up to 4 strips of 23
// patches): the result stays within
// the sample buffer, an aligned strip has the chart's row count, holds no
// missing sample and only measured samples or white; the strips named are
// strips of the chart.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "colorlib/measure/meas_data.h"
#include "wizard/print/fuzz/fuzz_bytes.h"
#include "wizard/print/vx_tarvik_correlator.h"

namespace {

struct Reader : FuzzBytes {
  // A Lab value of a coarse grid, so equal and near-equal colours occur;
  // now and then a missing sample.
  void Lab(double* out) {
    const uint8_t l = Byte();
    out[0] = l == 255 ? kVxMissingSample : l * 0.4;
    out[1] = (Byte() - 128) * 0.5;
    out[2] = (Byte() - 128) * 0.5;
  }
};

bool IsInput(const double* lab, const double (*input)[3], int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (std::memcmp(lab, input[i], sizeof input[i]) == 0) return true;
  return lab[0] == 100.0 && lab[1] == 0.0 && lab[2] == 0.0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{{data, size}};
  // Swipes return a few samples more or fewer than the strip has patches,
  // or now and then more than the correlator takes.
  const int32_t strips = 1 + in.Byte() % 4, rows = in.Byte() % 24, column = in.Byte() % 6 - 1;
  const uint8_t spread = in.Byte();
  const int32_t count = spread == 255 ? 101 + in.Byte() % 3 : std::max(0, rows + spread % 9 - 4);
  QsaMeasDataPtr chart(QsaMeasDataNew(kQsaSigLab, rows * strips, strips));
  if (!chart) return 0;
  for (int32_t i = 0; i < rows * strips; ++i) in.Lab(chart->values + i * chart->channels);
  double input[kVxMaxStripSamples][3] = {}, samples[kVxMaxStripSamples][3] = {};
  for (int32_t i = 0; i < std::min(count, kVxMaxStripSamples); ++i) in.Lab(input[i]);
  std::memcpy(samples, input, sizeof samples);
  int32_t n = count, other = -2, nearest = -2;
  const int32_t status = TVxTarvikCorrelator().Correlate(samples, &n, chart.get(), column, &other, &nearest);
  if (status < kVxStripAligned || status > kVxStripUnrecognised) std::abort();
  if (other < -1 || other >= strips || nearest < -1 || nearest >= strips) std::abort();
  if ((other >= 0 && status != kVxStripOtherColumn) || (status == kVxStripOtherColumn && nearest < 0)) std::abort();
  if (status == kVxStripUnrecognised) {
    if (n < 0 || n > std::max(count, kVxMaxStripSamples)) std::abort();
    return 0;
  }
  if (n != rows) std::abort();
  for (int32_t i = 0; i < n; ++i)
    if (samples[i][0] == kVxMissingSample || !IsInput(samples[i], input, count)) std::abort();
  return 0;
}
