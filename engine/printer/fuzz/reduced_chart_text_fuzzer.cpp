// Feeds arbitrary bytes to the reduced charts' override-file parser, as an
// RGB and as a CMYK chart, and looks up the entries of a text it accepts.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "engine/printer/reduced_chart.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto* text = reinterpret_cast<const char*>(data);
  for (int channels : {3, 4}) {
    QsaReducedChartEntry table[kQsaReducedChartPatches] = {};
    if (QsaParseReducedChartText(text, size, channels, table) != kQsaOk) continue;
    for (const QsaReducedChartEntry& entry : table) {
      const float device[4] = {static_cast<float>(entry.device[0]), static_cast<float>(entry.device[1]),
                               static_cast<float>(entry.device[2]), static_cast<float>(entry.device[3])};
      if (QsaFindChartEntry(table, kQsaReducedChartPatches, channels, device) < 0) __builtin_trap();
    }
  }
  return 0;
}
