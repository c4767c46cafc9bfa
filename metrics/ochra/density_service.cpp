/*
 * Wraps a spectrum in a new sample and hands it to BaseCalculator as the paper white for the whole
 * process.
 */
#include "metrics/ochra/density_service.h"

#include "metrics/ochra/base_calculator.h"
#include "metrics/utilities/exceptions.h"

namespace Norvane {
namespace Ochra {

void DensityService::SetPaperWhite(const KvSpectrum& spectrum) {
  NORVANE_BEGIN("Norvane::Ochra::DensityService::SetPaperWhite")
  auto* sample = new Internals::KvSample;
  Utilities::Tools::SmartPointer<Internals::KvSample> pointer(sample);
  sample->AddSpectrum(spectrum);
  // Done last, so a failure while adding the spectrum leaves the previous paper white in place.
  Internals::BaseCalculator::SetPaperWhitePointer(pointer);
  NORVANE_END
}

}  // namespace Ochra
}  // namespace Norvane
