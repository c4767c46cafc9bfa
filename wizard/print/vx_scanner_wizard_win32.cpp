/*
 * Makes the scanner wizard and its pages for the main wizard window. VxRegisterScannerWizard
 * enters MakeScannerWizard under the scanner's type, and that function passes the table from
 * VxScannerPageFactories to the new wizard. Each local factory allocates without throwing, so null
 * means that no page could be made.
 */
#include "wizard/print/vx_scanner_wizard_win32.h"

#include <new>

#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_profiling_done_page_win32.h"
#include "wizard/core/vx_profiling_page_win32.h"
#include "wizard/core/vx_wizard_selection.h"
#include "wizard/monitor/vx_device_configuration_page_win32.h"
#include "wizard/print/vx_printer_measuring_page_win32.h"
#include "wizard/print/vx_scanner_cropping_page_win32.h"
#include "wizard/print/vx_scanner_pages_win32.h"
#include "wizard/print/vx_scanner_save_page_win32.h"

namespace {

// The folders are looked up when the page is made, not when the factories are registered, and the
// page gets its own lookup.
TVxPageStep* ReferencePage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxGetScannerReferenceDataPage(owner, data, VxCurrentScannerFolders());
}
// The data arrives as the base type, so it is cast with a check. Data of another wizard yields
// null and no page instead of a wrong access.
TVxPageStep* ScannerDevicePage(TVxProfilingData* data, TQsaObject* owner) {
  auto* scanner = dynamic_cast<TVxScannerWizardData*>(data);
  return scanner ? new (std::nothrow) TVxDeviceConfigurationPage(owner, scanner, kVxPurposePrinter, false) : nullptr;
}
TVxPageStep* ScannerSavePage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxScannerMeasuringSavePage(owner, data, VxCurrentScannerFolders());
}
TVxPageStep* ScannedChartPage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxLoadScannedChartPage(owner, data, VxCurrentScannerFolders());
}
// Also gets the preferences, the kind of tree in which VxCroppingResultsFor keeps the corners of
// an image.
TVxPageStep* CroppingPage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxScannerCroppingPage(owner, data, VxCurrentScannerFolders(), VxGetPreferences());
}
TVxPageStep* BothChartsPage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxScannerBothChartsPage(owner, data, VxCurrentScannerFolders());
}

// The factory table is a temporary that ends with this statement, so the wizard's constructor must
// copy whatever it needs later.
TVxWizard* MakeScannerWizard(TQsaObject* owner, const TVxWizardSelection& selection) {
  return new (std::nothrow) TVxScannerWizard(owner, VxScannerPageFactories(), selection.scannerReflection);
}

}  // namespace

TVxScannerPageFactories VxScannerPageFactories() {
  TVxScannerPageFactories f{};
  f.reference = ReferencePage;
  f.deviceConfiguration = ScannerDevicePage;
  f.measuring = VxNewPrinterMeasuringPage;  // the scanner target's patches
  f.measuringSave = ScannerSavePage;
  f.scannedChart = ScannedChartPage;
  f.cropping = CroppingPage;
  f.bothCharts = BothChartsPage;
  f.profiling = VxNewProfilingPage;
  f.done = VxNewProfilingDonePage;
  return f;
}

void VxRegisterScannerWizard() { VxRegisterWizardKind(kVxScannerWizardType, MakeScannerWizard); }
