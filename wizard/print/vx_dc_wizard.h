#pragma once
// The digital camera wizard (wizard type 5): start, [lighting equipment],
// chart photograph, cropping, comparison, then in advanced mode the light
// source, [its measurement], the profile, a test image and three picture
// pages each followed by a recalculation when its choice moved, and the done
// page.  The page factories are handed in, so the sequence is portable.
#include <cstdint>

#include "wizard/core/vx_wizard.h"
#include "wizard/print/vx_dc_wizard_data.h"

constexpr int32_t kVxCameraWizardType = 5;

// Step numbers (5 and 8 do not exist).
enum : int32_t {
  kVxDCStartStep = 2,
  kVxDCEquipmentCalibrationStep = 3,
  kVxDCLightingCheckStep = 4,
  kVxDCLoadChartStep = 6,
  kVxDCCroppingStep = 7,
  kVxDCCompareStep = 9,
  kVxDCCompareEasyStep = 10,
  kVxDCLightSourceStep = 11,
  kVxDCLightCalibrationStep = 12,
  kVxDCMeasureLightStep = 13,
  kVxDCCalculateStep = 14,
  kVxDCTestImageStep = 15,
  kVxDCExposureContrastStep = 16,
  kVxDCRecalculateExposureStep = 17,
  kVxDCSaturationStep = 18,
  kVxDCRecalculateSaturationStep = 19,
  kVxDCShadowsHighlightsStep = 20,
  kVxDCRecalculateShadowsStep = 21,
  kVxDCCalculateEasyStep = 22,
  kVxDCDoneEasyStep = 23,
  kVxDCDoneStep = 24,
};

struct TVxDCPageFactories {
  TVxWizardPageFactory start, deviceCalibration, lightingCheck, chartImage, cropping, comparison, lightSource,
      lightMeasurement, calculation, testImage, exposureContrast, saturation, shadowsHighlights, done;
};

class TVxDCWizard : public TVxWizard {
 public:
  // Builds the data (advanced or easy, whether the device measures ambient
  // light), the steps, and tells the owner the wizard's name.
  TVxDCWizard(TQsaObject* owner, const TVxDCPageFactories& factories, int32_t advancedMode, int32_t ambientLight);
  ~TVxDCWizard() override;

  TVxProfilingData* GetWizardData() override { return data_; }
  TVxDCWizardData* CameraData() const { return data_; }

 private:
  struct Row;
  void AddCameraStep(const Row& row);

  TVxDCWizardData* data_;
};
