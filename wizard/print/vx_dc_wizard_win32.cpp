/*
 * Builds the camera wizard for the main wizard window. Registration stores a maker function under
 * the camera's wizard type; when that maker is called with a selection, it creates the wizard with
 * a table of page factories, the mode and the ambient light ability of the measuring device. The
 * pages themselves are created later through the table.
 */
#include "wizard/print/vx_dc_wizard_win32.h"

#include <new>

#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_profiling_done_page_win32.h"
#include "wizard/core/vx_profiling_page_win32.h"
#include "wizard/monitor/vx_device_configuration.h"
#include "wizard/monitor/vx_device_data.h"
#include "wizard/monitor/vx_device_configuration_page_win32.h"
#include "wizard/print/vx_camera_light_source_page_win32.h"
#include "wizard/print/vx_camera_pages_win32.h"
#include "wizard/print/vx_camera_start_page_win32.h"
#include "wizard/print/vx_dc_chart_pages_win32.h"
#include "wizard/print/vx_test_image_page_win32.h"

namespace {

// The instrument set-up for measuring the light source; the camera data is
// no monitor data, so the page gets none.
TVxPageStep* DeviceCalibrationPage(TVxProfilingData* data, TQsaObject* owner) {
  // A failed allocation gives null instead of an exception, so whoever calls the factory has to
  // expect a null page.
  return new (std::nothrow)
      TVxDeviceConfigurationPage(owner, dynamic_cast<TVxDeviceData*>(data), kVxPurposeCameraLight, false);
}

TVxWizard* MakeCameraWizard(TQsaObject* owner, const TVxWizardSelection& selection) {
  // The device is asked here, each time a wizard is made, and not at registration.
  return new (std::nothrow)
      TVxDCWizard(owner, VxCameraPageFactories(), selection.advancedMode ? 1 : 0, VxDeviceSupportsAmbientLight());
}

}  // namespace

TVxDCPageFactories VxCameraPageFactories() {
  // The braces set the whole table to null first, so a factory that is not assigned below reads as
  // null rather than as a stray pointer.
  TVxDCPageFactories factories{};
  factories.start = VxMakeCameraStartPage;
  factories.deviceCalibration = DeviceCalibrationPage;
  factories.lightingCheck = VxMakeLightingCheckPage;
  factories.lightSource = VxMakeLightSourcePage;
  factories.chartImage = VxMakeChartImagePage;
  factories.cropping = VxMakeCameraCroppingPage;
  factories.comparison = VxMakeChartComparisonPage;
  factories.lightMeasurement = VxMakeLightMeasurementPage;
  factories.exposureContrast = VxMakeExposureContrastPage;
  factories.saturation = VxMakeSaturationPage;
  factories.shadowsHighlights = VxMakeShadowsHighlightsPage;
  factories.calculation = VxNewProfilingPage;
  factories.testImage = VxMakeTestImagePage;
  factories.done = VxNewProfilingDonePage;
  return factories;
}

void VxRegisterCameraWizard() { VxRegisterWizardKind(kVxCameraWizardType, MakeCameraWizard); }
