/*
 * Hands out the first spectrum stored in a sample and reports an empty sample through the return
 * value instead of an exception.
 */
#include "metrics/ochra/sample.h"

#include "metrics/utilities/exceptions.h"

namespace Norvane {
namespace Ochra {
namespace Internals {

bool KvSample::GetSpectrum(const KvMeasureConditions& /*conditions*/, KvSpectrum& output) const {
  NORVANE_BEGIN("Norvane::Ochra::Internals::KvSample::GetSpectrum")
  if (spectra.empty()) return false;
  output = spectra.front();
  return true;
  NORVANE_END
}

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
