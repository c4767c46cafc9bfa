/*
 * Lays out the camera wizard as one table of steps that serves both the advanced and the easy
 * mode. The constructor creates the wizard's data first and then turns each row into a step tied
 * to flags in that data, so the flags' values decide which steps apply. The row order is the order
 * of the steps, and several rows share a page factory under different step numbers.
 */
#include "wizard/print/vx_dc_wizard.h"

#include "framework/core/object_list.h"

// One step: its page, title, whether Back passes over it, whether it is
// listed, the flags it requires and the flags that skip it.
struct TVxDCWizard::Row {
  TVxWizardPageFactory factory;
  int32_t number;
  const char* name;
  int32_t title;
  bool skipOnBack;
  bool listed;
  // Unused places are null and are passed over by AddCameraStep. A step needing a third flag
  // requires a larger array.
  const char* required[2];
  const char* skippedBy;
};

// The data has to exist before the first row is added, because the steps take addresses of its
// values.
TVxDCWizard::TVxDCWizard(TQsaObject* owner, const TVxDCPageFactories& f, int32_t advancedMode, int32_t ambientLight)
    : TVxWizard(owner), data_(new TVxDCWizardData(advancedMode, ambientLight)) {
  const char* const equipment = "CheckEquipment";
  const char* const advanced = "AdvancedMode";
  const char* const measure = "MeasureIllumination";
  const char* const pictures = "ShowOptionPages";
  const char* const recalculate = "RecalculateProfile";
  // With AdvancedMode 0 the rows left are 2, 6, 7, 10, 22 and 23. The device calibration page
  // appears twice: step 3 belongs to the equipment check and step 12 is skipped when that check is
  // on, so the device is not calibrated twice. The three recalculation rows are unlisted and must
  // stay directly behind their picture pages.
  const Row rows[] = {
      {f.start, kVxDCStartStep, "DCStartPage", 91200, false, true, {}, nullptr},
      {f.deviceCalibration, kVxDCEquipmentCalibrationStep, "DCCalibrateLightPage", 90487, true, true,
       {equipment, advanced}, nullptr},
      {f.lightingCheck, kVxDCLightingCheckStep, "DCCheckLightingEquipment", 91201, false, true, {equipment, advanced},
       nullptr},
      {f.chartImage, kVxDCLoadChartStep, "DCLoadChartPage", 91202, false, true, {}, nullptr},
      {f.cropping, kVxDCCroppingStep, "DCCroppingPage", 91203, false, true, {}, nullptr},
      {f.comparison, kVxDCCompareStep, "DCCompareAnalyzeChartPage", 91204, false, true,
       {"CheckErrorsExist", advanced}, nullptr},
      {f.comparison, kVxDCCompareEasyStep, "DCCompareAnalyzeChartEasyPage", 91205, false, true, {}, advanced},
      {f.lightSource, kVxDCLightSourceStep, "DCSelectLightSourcePage", 91206, false, true, {advanced}, nullptr},
      {f.deviceCalibration, kVxDCLightCalibrationStep, "DCCalibrateLightPage", 90487, true, true, {advanced, measure},
       equipment},
      {f.lightMeasurement, kVxDCMeasureLightStep, "DCMeasureLightPage", 91207, false, true, {measure, advanced},
       nullptr},
      {f.calculation, kVxDCCalculateStep, "DCCalculateProfilePage", 90746, true, true, {advanced}, nullptr},
      {f.testImage, kVxDCTestImageStep, "DCLoadTestImagePage", 91208, false, true, {advanced}, nullptr},
      {f.exposureContrast, kVxDCExposureContrastStep, "DCAdjustExposureContrastPage", 91209, false, true,
       {pictures, advanced}, nullptr},
      {f.calculation, kVxDCRecalculateExposureStep, "DCCalculateProfilePage", 90746, true, false,
       {recalculate, advanced}, nullptr},
      {f.saturation, kVxDCSaturationStep, "DCAdjustSaturationPage", 91210, false, true, {pictures, advanced},
       nullptr},
      {f.calculation, kVxDCRecalculateSaturationStep, "DCCalculateProfilePage", 90746, true, false,
       {recalculate, advanced}, nullptr},
      {f.shadowsHighlights, kVxDCShadowsHighlightsStep, "DCAdjustShadowsHighlightsPage", 91211, false, true,
       {pictures, advanced}, nullptr},
      {f.calculation, kVxDCRecalculateShadowsStep, "DCCalculateProfilePage", 90746, true, false,
       {recalculate, advanced}, nullptr},
      {f.calculation, kVxDCCalculateEasyStep, "DCCalculateProfilePage", 90746, false, true, {}, advanced},
      {f.done, kVxDCDoneEasyStep, "DCProfilingDoneEasyPage", 90494, false, true, {}, advanced},
      {f.done, kVxDCDoneStep, "DCProfilingDonePage", 90494, false, true, {advanced}, nullptr},
  };
  for (const Row& row : rows) AddCameraStep(row);
  // Sent after the steps are in place. The name is a string literal, so the pointer passed stays
  // valid.
  if (owner) QsaSendCommand(owner, kVxCmdWizardName, reinterpret_cast<uintptr_t>("CameraWizard"));
}

// The data goes before the base class destructor runs, so nothing there may follow the steps' flag
// addresses.
TVxDCWizard::~TVxDCWizard() { delete data_; }

void TVxDCWizard::AddCameraStep(const Row& row) {
  TVxWizardStep step;
  step.Init(this, row.factory, row.number, row.skipOnBack, row.title, row.name, row.listed);
  // The step is handed the flag's address and not its value, so a later change, such as
  // RunChartChecks setting CheckErrorsExist, can open it. The names must match those added in
  // TVxDCWizardData's constructor.
  for (const char* flag : row.required)
    if (flag) step.AddRequirement(&data_->Int(flag));
  if (row.skippedBy) step.AddSkipCondition(&data_->Int(row.skippedBy));
  AddStep(step);
}
