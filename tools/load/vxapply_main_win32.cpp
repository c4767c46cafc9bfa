// Vxapply: loads every screen's video card ramp from its display profile
// and ends.  It is a framework program whose main-object hook does the
// work and gives no main object, so no frame and no message appear.  Run
// over the simulated devices, its ramps go to the virtual monitor's card.
#include <windows.h>

#include "framework/core/kesa_app.h"
#include "outside/virtualmonitor/virtual_card_ramps_win32.h"
#include "tools/load/calibration_loader.h"

namespace {

TMainObj* CreateMainObject() {
  LoadAllCalibrations();
  return nullptr;
}

appframe::FrameWindow* CreateNoFrame() { return nullptr; }

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  SimulatedCardInstallation virtualCard;
  CKesaApp app(CreateMainObject, CreateNoFrame);
  app.Run();
  return 0;
}
