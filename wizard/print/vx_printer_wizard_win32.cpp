#include "wizard/print/vx_printer_wizard_win32.h"

#include <new>

#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_profiling_done_page_win32.h"
#include "wizard/core/vx_profiling_page_win32.h"
#include "wizard/monitor/vx_device_configuration_page_win32.h"
#include "wizard/print/vx_printer_measuring_page_win32.h"
#include "wizard/print/vx_printer_mode_page_win32.h"
#include "wizard/print/vx_printer_save_page_win32.h"
#include "wizard/print/vx_printer_separation_page_win32.h"

namespace {

TVxPrinterWizardData* PrinterData(TVxProfilingData* data) { return dynamic_cast<TVxPrinterWizardData*>(data); }

TVxPageStep* ModePage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxPrinterModeSelectionPage(owner, PrinterData(data));
}
TVxPageStep* SeparationPage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxPrinterSeparationPage(owner, PrinterData(data));
}
TVxPageStep* DevicePage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxDeviceConfigurationPage(owner, PrinterData(data), kVxPurposePrinter, false);
}
TVxPageStep* SavePage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxPrinterMeasuringSavePage(owner, PrinterData(data));
}

TVxWizard* MakePrinterWizard(TQsaObject* owner, const TVxWizardSelection&) {
  return new (std::nothrow) TVxPrinterWizard(owner, VxPrinterPageFactories(), VxGetPreferences());
}

}  // namespace

TVxPrinterPageFactories VxPrinterPageFactories() {
  TVxPrinterPageFactories f = {};
  f.modeSelection = ModePage;
  f.separation = SeparationPage;
  f.deviceConfiguration = DevicePage;
  f.measuring = VxNewPrinterMeasuringPage;
  f.measuringSave = SavePage;
  f.profiling = VxNewProfilingPage;
  f.done = VxNewProfilingDonePage;
  return f;
}

void VxRegisterPrinterWizard() { VxRegisterWizardKind(kVxPrinterWizardType, MakePrinterWizard); }
