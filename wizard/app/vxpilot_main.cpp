// Vxpilot: the framework program of the wizard.  "/selftest" closes the
// program after its start (at its first idle pass) and makes the exit
// code tell whether it got there: 0 when it did, 1 otherwise.
#include <windows.h>

#include "cmm/transform/pixmap_services.h"
#include "framework/core/kesa_app.h"
#include "imaging/views/window_bitmaps_win32.h"
#include "wizard/core/main_frame.h"
#include "wizard/core/vx_main_object.h"
#include "wizard/core/vx_start_page_win32.h"
#include "wizard/monitor/vx_monitor_wizard_win32.h"
#include "wizard/print/vx_dc_wizard_win32.h"
#include "wizard/print/vx_editor_wizard_win32.h"
#include "wizard/print/vx_printer_wizard_win32.h"
#include "wizard/print/vx_scanner_wizard_win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  QsaICCInstallPixmapServices();
  QsaInstallPictureServices();
  VxRegisterStartPage();
  VxRegisterEditorWizard();
  VxRegisterPrinterWizard();
  VxRegisterScannerWizard();
  VxRegisterCameraWizard();
  VxRegisterMonitorWizards();
  CKesaApp app(QsaCreateMainObject, QsaCreateMainFrame);
  int code = app.Run();
  if (VxSelfTestRequested() && !VxSelfTestPassed()) return 1;
  return code;
}
