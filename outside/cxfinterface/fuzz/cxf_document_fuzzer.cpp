// Arbitrary bytes as a colour exchange file: a document that reads gives
// a data set of as many spectral patches, every value finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "outside/cxfinterface/cxf_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<CxfSample> samples;
  if (CxfParse(reinterpret_cast<const char*>(data), size, &samples) != kQsaOk) return 0;
  if (samples.empty()) std::abort();
  for (const CxfSample& sample : samples)
    for (double value : sample.spectrum)
      if (!std::isfinite(value)) std::abort();
  QsaMeasData* set = nullptr;
  if (CxfToMeasData(samples, &set) == kQsaOk) {
    if (QsaMeasDataGetCount(set) != int(samples.size())) std::abort();
    QsaMeasDataFree(set);
  }
  return 0;
}
