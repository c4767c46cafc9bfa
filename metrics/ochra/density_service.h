// The density service: the paper white that densities relative to paper
// are taken against.
#pragma once

#include "metrics/ochra/spectrum.h"

namespace Norvane {
namespace Ochra {

class DensityService {
 public:
  // Stores the spectrum in a new sample and makes it the paper white.
  static void SetPaperWhite(const KvSpectrum& spectrum);
};

}  // namespace Ochra
}  // namespace Norvane
