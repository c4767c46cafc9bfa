/*
 * Connects the display wizards to their Windows pages and dialogs. VxRegisterMonitorWizards
 * installs the display window hooks and one maker for each wizard type; a maker builds the wizard
 * from the page factories and the facts of the current instrument. The factories and hooks are
 * plain functions working on base class pointers, so the hooks cast back to the concrete dialog
 * where they need it. A failed allocation comes back as a null pointer.
 */
#include "wizard/monitor/vx_monitor_wizard_win32.h"

#include <new>

#include "framework/core/object_list.h"
#include "framework/core/window_services.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_profiling_done_page_win32.h"
#include "wizard/core/vx_tarvik_device.h"
#include "wizard/monitor/vx_ambient_pages_win32.h"
#include "wizard/monitor/vx_calib_quality_pages_win32.h"
#include "wizard/monitor/vx_calib_settings_page_win32.h"
#include "wizard/monitor/vx_color_field_page_win32.h"
#include "wizard/monitor/vx_device_configuration_page_win32.h"
#include "wizard/monitor/vx_display_windows_win32.h"
#include "wizard/monitor/vx_monitor_indicator_dlg_win32.h"
#include "wizard/monitor/vx_monitor_measuring_page_win32.h"
#include "wizard/monitor/vx_monitor_mode_page_win32.h"
#include "wizard/monitor/vx_monitor_position_page_win32.h"
#include "wizard/monitor/vx_monitor_profile.h"
#include "wizard/monitor/vx_white_point_pages_win32.h"

namespace {

// A cast across to the instrument part of the wizard's data; it gives null when the data has no
// such part, and the device pages are then built with that null.
TVxDeviceData* DeviceData(TVxProfilingData* data) { return dynamic_cast<TVxDeviceData*>(data); }

// Like the factories below, returns a new page, or null when memory runs out. The factory takes
// the data first, the page's constructor the owner first.
TVxPageStep* ModePage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxMonitorModeSelectPage(owner, data);
}
TVxPageStep* CalibSettingsPage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxMonitorCalibSettingsPage(owner, data);
}
TVxPageStep* AmbientPage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxMonitorAmbientLight(owner, data);
}
TVxPageStep* RemoveAmbientHeadPage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxMonitorRemoveAmbientLightHead(owner, data);
}
TVxPageStep* AmbientDevicePage(TVxProfilingData* data, TQsaObject* owner) {
  // The same page class serves DisplayDevicePage; only the purpose argument differs.
  return new (std::nothrow) TVxDeviceConfigurationPage(owner, DeviceData(data), kVxPurposeAmbient, false);
}
TVxPageStep* DisplayDevicePage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxDeviceConfigurationPage(owner, DeviceData(data), kVxPurposeDisplay, false);
}
TVxPageStep* ContrastPage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxMonitorCalibContrastPage(owner, data);
}
TVxPageStep* BrightnessPage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxMonitorCalibBrightnessPage(owner, data);
}
TVxPageStep* WhitePointPage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxMonitorCalibRGBPage(owner, data);
}
TVxPageStep* LCDLuminancePage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxMonitorCalibLCDLumPage(owner, data);
}
TVxPageStep* PositionPage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxMonitorPositionVxPage(owner, data);
}
TVxPageStep* MeasuringPage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxMonitorMeasuringPage(owner, data);
}

TVxWizard* MakeWizard(TQsaObject* owner, const TVxWizardSelection& selection, int32_t kind) {
  const int32_t advanced = selection.advancedMode ? 1 : 0;
  // The constructor gets the addresses of two locals of this function, so it must read the values
  // while it runs; the pointers are dead once MakeWizard returns.
  auto* wizard = new (std::nothrow)
      TVxMonitorWizard(owner, &advanced, &kind, VxMonitorPageFactories(), VxCurrentInstrumentFacts());
  // The name travels as a pointer inside the command's integer argument. Without an owner there is
  // nobody to tell, and the wizard is returned all the same.
  if (wizard && owner) QsaSendCommand(owner, kVxCmdWizardName, reinterpret_cast<uintptr_t>(wizard->WizardName()));
  return wizard;
}
TVxWizard* MakeMonitorWizard(TQsaObject* owner, const TVxWizardSelection& selection) {
  return MakeWizard(owner, selection, kVxMonitorKind);
}
TVxWizard* MakeProjectorWizard(TQsaObject* owner, const TVxWizardSelection& selection) {
  return MakeWizard(owner, selection, kVxProjectorKind);
}

TDialog* OpenColorField(TVxMonitorWizardData* data, TVxWizardPage* page) { return VxOpenColorField(data, page); }
// The cast is unchecked, so field must be a TVxMonitorColorFieldPage.
int32_t ShowAndLocate(TDialog* field) { return static_cast<TVxMonitorColorFieldPage*>(field)->ShowAndLocate(); }
// The indicator of the kind over the colour field (or the positioning
// dialog), released when it closes.
TDialog* OpenIndicator(TVxMonitorWizardData* data, TVxWizardPage* page, int32_t kind, HWND parent) {
  auto* indicator = new (std::nothrow) TVxMonitorIndicatorDlg(data, page, &kind);
  if (!indicator) return nullptr;
  if (indicator->Create(kVxIndicatorCreateFlags, parent, 0, 0) != kQsaOk) {
    // An indicator that was never created has no closing that would release it, so it is released
    // here; the caller sees null, as after a failed allocation.
    indicator->Release();
    return nullptr;
  }
  return indicator;
}
void ShowProgress(TDialog* indicator, double fraction) {
  // Only the progress value is sent, with the fraction passed on unchanged. The indicator must be
  // a TVxMonitorIndicatorDlg, as the cast is unchecked.
  static_cast<TVxMonitorIndicatorDlg*>(indicator)->UpdateValues({{kVxValueProgress, fraction}});
}
QsaStatus ComputeProfile(TVxMonitorWizardData* data) {
  TVxMonitorProfileHooks hooks;
  // The main window, not the calling page, is the parent given to the computation.
  hooks.parentWindow = QsaGetMainWindow();
  return VxComputeMonitorProfile(data, hooks);
}

}  // namespace

TVxDisplayWindows VxMonitorDisplayWindows() {
  TVxDisplayWindows windows = {};
  windows.openColorField = OpenColorField;
  windows.showAndLocate = ShowAndLocate;
  windows.openIndicator = OpenIndicator;
  windows.showProgress = ShowProgress;
  windows.computeProfile = ComputeProfile;
  return windows;
}

TVxMonitorPageFactories VxMonitorPageFactories() {
  TVxMonitorPageFactories f = {};
  f.modeSelect = ModePage;
  f.calibSettings = CalibSettingsPage;
  f.ambientDevice = AmbientDevicePage;
  f.ambientLight = AmbientPage;
  f.removeAmbientHead = RemoveAmbientHeadPage;
  f.displayDevice = DisplayDevicePage;
  f.contrast = ContrastPage;
  f.brightness = BrightnessPage;
  f.rgb = WhitePointPage;
  f.lcdLuminance = LCDLuminancePage;
  f.position = PositionPage;
  f.measuring = MeasuringPage;
  // The closing page comes from the wizard core, so it needs no factory function in this
  // namespace.
  f.done = VxNewProfilingDonePage;
  return f;
}

VxInstrumentFacts VxCurrentInstrumentFacts() {
  VxInstrumentFacts facts;
  TTarvikDevice* device = VxGetCurrentDevice(true);
  // Without an instrument the facts keep their defaults, all false, so callers need no separate
  // error path.
  if (!device) return facts;
  facts.present = true;
  facts.isDisplayLt = device->IsDisplayLt() != 0;
  facts.isDisplayColorimeter = device->HasShortName("VxDisp") != 0;
  // The answer is a status, not a flag: anything but kQsaOk, a failed query included, counts as no
  // ambient mode.
  facts.hasAmbientMode = device->IsMeasurementModeSupported(kModeSingleAmbientLight) == kQsaOk;
  return facts;
}

void VxRegisterMonitorWizards() {
  // The hooks are set before the wizard types are registered, so a wizard made through the
  // registration finds them in place.
  VxSetDisplayWindows(VxMonitorDisplayWindows());
  VxRegisterWizardKind(kVxMonitorWizardType, MakeMonitorWizard);
  VxRegisterWizardKind(kVxProjectorWizardType, MakeProjectorWizard);
}
