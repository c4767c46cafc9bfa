// Arbitrary text as a press's parameter file (the simulated devices'
// "printer" setting names one): a parse either refuses it or gives a
// press whose reflectances are finite and within 0 .. 2.2 (paper and
// brightener each up to 1, the surface up to 0.2).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "outside/press/press_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PressModel press;
  std::string error;
  if (!PressModel::Parse(std::string(reinterpret_cast<const char*>(data), size), &press, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  const double colours[][4] = {{0, 0, 0, 0}, {100, 100, 100, 100}, {33, 66, 12, 5}, {-5, 120, 50, 50}};
  for (const auto& cmyk : colours)
    for (double r : press.Reflectance(cmyk))
      if (!std::isfinite(r) || r < 0 || r > 2.2) std::abort();
  return 0;
}
