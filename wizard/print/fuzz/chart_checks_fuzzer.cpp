// Arbitrary small charts through the chart data checks: any patch count and
// row length, Lab or spectral references, any camera values.  The status is
// one the checks promise and each check adds at most one message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "colorlib/measure/meas_data.h"
#include "wizard/print/fuzz/fuzz_bytes.h"
#include "wizard/print/vx_chart_checks.h"
#include "wizard/print/vx_dc_options.h"

namespace {

using Reader = FuzzBytes;

// A reference of coarse Lab values, near-neutral often, or flat spectra.
QsaMeasData* Reference(Reader& in, int count, int rowLength, bool spectral) {
  QsaMeasData* set = QsaMeasDataNew(spectral ? kQsaSigSpectrum : kQsaSigLab, count, rowLength);
  for (int i = 0; set && i < count; ++i) {
    if (spectral) {
      double spectrum[36];
      const double level = in.Byte() / 255.0, tilt = (in.Byte() - 128) / 4000.0;
      for (int band = 0; band < 36; ++band) spectrum[band] = level + tilt * band;
      QsaMeasDataSetRow(set, i, spectrum);
    } else {
      const double lab[10] = {in.Byte() * 0.4, (in.Byte() % 16) - 8.0, (in.Byte() % 16) - 8.0};
      QsaMeasDataSetPatch(set, i, lab);
    }
  }
  return set;
}

QsaMeasData* Camera(Reader& in, int count, int rowLength) {
  QsaMeasData* set = QsaMeasDataNew(kQsaSigRGB, count, rowLength);
  for (int i = 0; set && i < count; ++i) {
    const double rgb[10] = {double(in.Byte()), double(in.Byte()), double(in.Byte())};
    QsaMeasDataSetPatch(set, i, rgb);
  }
  return set;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const int count = 1 + in.Byte() % 48, rowLength = in.Byte() % 12;
  const bool spectral = in.Byte() & 1, fewer = (in.Byte() % 16) == 0;
  QsaMeasDataPtr reference(Reference(in, count, rowLength, spectral));
  QsaMeasDataPtr camera(Camera(in, fewer && count > 1 ? count - 1 : count, rowLength));
  DCCheckReport report;
  std::memset(&report, 0x55, sizeof report);
  DCOptions options;
  const QsaStatus status = CheckChartData(reference.get(), camera.get(), &report, &options, nullptr);
  if (status != kQsaOk && status != kQsaCancelled && status != kQsaNoConversion) std::abort();
  if (report.count < 0 || report.count > 3 || (status == kQsaOk && report.count != 0)) std::abort();
  for (int i = 0; i < report.count; ++i)
    if (!std::memchr(report.entries[i].title, 0, sizeof report.entries[i].title) ||
        !std::memchr(report.entries[i].text, 0, sizeof report.entries[i].text))
      std::abort();
  return 0;
}
