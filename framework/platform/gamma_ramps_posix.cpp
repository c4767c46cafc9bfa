#include "framework/platform/gamma_ramps.h"

namespace {

// The native tree has no video card ramps.
class NoGammaRamps : public QsaGammaRamps {
 public:
  QsaStatus Read(int, uint16_t*) override { return kQsaNotImplemented; }
  QsaStatus Write(int, const uint16_t*) override { return kQsaNotImplemented; }
};

}  // namespace

QsaGammaRamps& QsaSystemGammaRamps() {
  static NoGammaRamps ramps;
  return ramps;
}
