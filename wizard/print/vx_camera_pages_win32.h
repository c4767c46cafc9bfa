#pragma once
// The camera wizard's own pages: the three picture pages that adjust the
// profile (exposure and contrast, saturation, shadows and highlights), the
// check of the lighting equipment, and the measurement of the light source
// with its optional saving as a light-source file.
#include <cstdint>
#include <string>

#include "wizard/core/vx_options_by_pictures_page_win32.h"
#include "wizard/core/vx_wizard_step.h"
#include "wizard/print/vx_dc_wizard_page_win32.h"

class TVxDCWizardData;

// A camera picture page: the shared picture page over the camera data.
class TVxDCSetOptionsByPicturesPage : public TVxSetOptionsByPicturesPage {
 public:
  using Apply = void (*)(TVxDCWizardData& data, int16_t x, int16_t y);
  TVxDCSetOptionsByPicturesPage(TQsaObject* owner, TVxDCWizardData* data, int16_t profileSlot, Apply apply);
  ~TVxDCSetOptionsByPicturesPage() override = default;

 private:
  static void OnApply(TVxSetOptionsByPicturesPage* page);
  TVxDCWizardData* data_;
  Apply applyToData_;
};

TVxPageStep* VxMakeExposureContrastPage(TVxProfilingData* data, TQsaObject* owner);
TVxPageStep* VxMakeSaturationPage(TVxProfilingData* data, TQsaObject* owner);
TVxPageStep* VxMakeShadowsHighlightsPage(TVxProfilingData* data, TQsaObject* owner);

// Measures both lamps of the chart's lighting with the instrument's key
// and shows how far their colour temperatures and luminances differ.
class TVxDCCheckLightingEquipmentPage : public TVxDCWizardPage {
 public:
  TVxDCCheckLightingEquipmentPage(TVxProfilingData* data, TQsaObject* owner);
  ~TVxDCCheckLightingEquipmentPage() override = default;

  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override;
  void OnNext() override;

  const std::string& BackgroundName() const { return background_; }
  double TemperatureBalance() const { return temperatureBalance_.GetValue(); }
  double LuminanceBalance() const { return luminanceBalance_.GetValue(); }
  const std::string& ValueText(int lamp, int luminance) const { return values_[lamp][luminance].GetText(); }
  bool IsFlash() const { return flash_.IsChecked() != 0; }
  bool IsLamp1() const { return lamp1_.IsChecked() != 0; }
  int16_t FlashItem() const { return flashItem_; }
  int16_t ContinuousItem() const { return continuousItem_; }
  int16_t LampItem(int lamp) const { return lampItems_[lamp]; }

 private:
  QsaStatus Measure();
  void ShowLamp();

  TVxRadioButton3 flash_, continuous_;
  TVxQualityIndicatorControl temperatureBalance_, luminanceBalance_;
  TVxStaticTextControl information_;
  TVxJpegTextButton lamp1_, lamp2_;
  TVxStaticTextControl values_[2][2];  // [lamp][temperature, luminance]
  double luminance_[2] = {};
  int32_t temperature_[2] = {};
  int16_t flashItem_ = 0, continuousItem_ = 0, lampItems_[2] = {};
  std::string background_;
};

// Measures the light of the set, keeps its spectrum as the profile's light
// source, and can save it under a name as a light-source file.
class TVxDCMeasureLightPage : public TVxDCWizardPage {
 public:
  enum : int16_t { kNameItem = 50 };
  TVxDCMeasureLightPage(TVxProfilingData* data, TQsaObject* owner);
  ~TVxDCMeasureLightPage() override = default;

  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override;
  int CanGoNext() override;
  void OnNext() override;

  const std::string& BackgroundName() const { return background_; }
  const std::string& TemperatureText() const { return temperatureValue_.GetText(); }
  const std::string& LuminanceText() const { return luminanceValue_.GetText(); }
  int32_t IsMeasured() const { return measured_; }
  int16_t FlashItem() const { return flashItem_; }
  int16_t ContinuousItem() const { return continuousItem_; }
  int16_t SaveItem() const { return saveItem_; }
  // The status of the last Next (0 when the page went on).
  QsaStatus LastNextStatus() const { return lastNextStatus_; }

 private:
  QsaStatus Measure();
  void Refresh();
  std::string Name();
  QsaStatus SaveLight();

  TVxRadioButton3 flash_, continuous_;
  TVxStaticTextControl temperatureLabel_, temperatureValue_, luminanceLabel_, luminanceValue_, hint_, nameLabel_;
  TVxJpegTextButton save_;
  double spectrum_[36] = {};
  int32_t flashMode_ = 0, measured_ = 0;
  int16_t flashItem_ = 0, continuousItem_ = 0, saveItem_ = 0;
  QsaStatus lastNextStatus_ = 0;
  std::string background_;
};

TVxPageStep* VxMakeLightingCheckPage(TVxProfilingData* data, TQsaObject* owner);
TVxPageStep* VxMakeLightMeasurementPage(TVxProfilingData* data, TQsaObject* owner);
