#include <windows.h>

#include "framework/core/platform_services.h"
#include "framework/platform/device_gamma_ramp_win32.h"
#include "framework/platform/gamma_ramps.h"
#include "framework/platform/screen_dc_win32.h"

namespace {

// The video card's ramp through a device context of the screen and the
// system's ramp calls as bound at run time.
class DeviceGammaRamps : public QsaGammaRamps {
 public:
  QsaStatus Read(int screen, uint16_t* ramp) override {
    HDC dc = QsaGetScreenDC(screen);
    if (!dc) return kQsaOleFailed;
    BOOL ok = QsaGetDeviceGammaRamp(dc, ramp);
    QsaStatus status = QsaLastErrorStatus(ok != FALSE);
    DeleteDC(dc);
    return status;
  }
  QsaStatus Write(int screen, const uint16_t* ramp) override {
    HDC dc = QsaGetScreenDC(screen);
    if (!dc) return kQsaOleFailed;
    BOOL ok = QsaSetDeviceGammaRamp(dc, const_cast<uint16_t*>(ramp));
    QsaStatus status = QsaLastErrorStatus(ok != FALSE);
    DeleteDC(dc);
    return status;
  }
};

}  // namespace

QsaGammaRamps& QsaSystemGammaRamps() {
  static DeviceGammaRamps ramps;
  return ramps;
}
