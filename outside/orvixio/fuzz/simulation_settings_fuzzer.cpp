// The simulation settings come from the environment or a file: any text
// either parses into settings within their ranges or is refused whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "outside/orvixio/simulation_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  OrvixIOSettings settings;
  std::string error;
  if (!OrvixIOParseSettings(text, &settings, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (settings.strip < 1 || settings.tablePitch[0] < 1 || settings.tablePitch[1] < 1 || settings.sensor[2] < 1 ||
      settings.sensor[3] < 1 || !(settings.noise >= 0) || !(settings.readingTime >= 0 && settings.readingTime <= 10))
    std::abort();
  return 0;
}
