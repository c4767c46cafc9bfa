// Vxapply: loads every screen's video card ramp from its display profile
// and ends.  It is a framework program whose main-object hook does the
// work and gives no main object, so no frame and no message appear.
#include <windows.h>

#include "framework/core/kesa_app.h"
#include "tools/load/calibration_loader.h"

namespace {

TMainObj* CreateMainObject() {
  LoadAllCalibrations();
  return nullptr;
}

appframe::FrameWindow* CreateNoFrame() { return nullptr; }

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  CKesaApp app(CreateMainObject, CreateNoFrame);
  app.Run();
  return 0;
}
