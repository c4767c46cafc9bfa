// Vxnudge: reminds the user of display profiles that are due for renewal
// and starts the profiling program.  Without a reminder it ends at once.
#include <windows.h>

#include <new>

#include "framework/core/kesa_app.h"
#include "framework/dialogs/small_frame_win32.h"
#include "tools/remind/vxnudge_main_object_win32.h"

namespace {

appframe::FrameWindow* CreateFrame() { return new (std::nothrow) CSmallProgramFrame(QsaGetFrameworkSettings()); }

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  CKesaApp app(CreateMainObject, CreateFrame);
  return app.Run();
}
