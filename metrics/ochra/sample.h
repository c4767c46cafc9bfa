// A measured sample holding spectra.
#pragma once

#include <vector>

#include "metrics/ochra/spectrum.h"

namespace Norvane {
namespace Ochra {
namespace Internals {

class KvSample {
 public:
  void AddSpectrum(const KvSpectrum& spectrum) { spectra.push_back(spectrum); }
  // The first spectrum, whatever the conditions ask; false, with the output
  // unchanged, when the sample holds none.
  bool GetSpectrum(const KvMeasureConditions& conditions, KvSpectrum& output) const;

 private:
  std::vector<KvSpectrum> spectra;
};

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
