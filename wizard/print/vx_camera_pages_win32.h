#pragma once
// The camera wizard's own pages: the three picture pages that adjust the
// profile (exposure and contrast, saturation, shadows and highlights), the
// check of the lighting equipment, and the measurement of the light source
// with its optional saving as a light-source file.
#include <cstdint>
#include <string>

#include "wizard/core/vx_options_by_pictures_page_win32.h"
#include "wizard/core/vx_wizard_step.h"
#include "wizard/print/vx_dc_options.h"
#include "wizard/print/vx_dc_wizard_page_win32.h"

class TTarvikDevice;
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

// A camera page that reads the light with the instrument's key, with the
// flash light or the continuous light, the choice kept in the preferences.
// Without an instrument the key shows the message in a box of the page's
// kind and goes back a page.
class TVxDCLightReadingPage : public TVxDCWizardPage {
 public:
  ~TVxDCLightReadingPage() override = default;

  QsaStatus InitPage() override;
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override;

  const std::string& BackgroundName() const { return background_; }
  bool IsFlash() const { return flash_.IsChecked() != 0; }
  int16_t FlashItem() const { return flashItem_; }
  int16_t ContinuousItem() const { return continuousItem_; }

 protected:
  TVxDCLightReadingPage(TVxProfilingData* data, TQsaObject* owner, int16_t dialogId, const char* modePreference,
                        int32_t missingBoxKind);

  // The two radios of the kind of light, set as the preferences keep it.
  void AddModeRadios(const TVxDesignRect& flash, int32_t flashText, const TVxDesignRect& continuous,
                     int32_t continuousText);
  // False for an item that is not one of the two radios; else that radio
  // is the checked one.
  bool ChooseMode(int16_t item);
  void KeepMode() const;
  // One reading of the light with the kind chosen: its XYZ and, when asked,
  // its spectrum.  The instrument's status on failure.
  QsaStatus ReadLight(TTarvikDevice* device, double* xyz, double* spectrum) const;
  void SetBackground(const char* name);

 private:
  // The instrument's key pressed with an instrument present.
  virtual QsaStatus Measure(TTarvikDevice* device) = 0;
  void ShowMode(bool flash);

  const char* modePreference_;
  int32_t missingBoxKind_;
  TVxRadioButton3 flash_, continuous_;
  int16_t flashItem_ = 0, continuousItem_ = 0;
  std::string background_;
};

// Measures both lamps of the chart's lighting with the instrument's key
// and shows how far their colour temperatures and luminances differ.
class TVxDCCheckLightingEquipmentPage : public TVxDCLightReadingPage {
 public:
  TVxDCCheckLightingEquipmentPage(TVxProfilingData* data, TQsaObject* owner);
  ~TVxDCCheckLightingEquipmentPage() override = default;

  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  void OnNext() override;

  double TemperatureBalance() const { return temperatureBalance_.GetValue(); }
  double LuminanceBalance() const { return luminanceBalance_.GetValue(); }
  const std::string& ValueText(int lamp, int luminance) const { return values_[lamp][luminance].GetText(); }
  bool IsLamp1() const { return lamp1_.IsChecked() != 0; }
  int16_t LampItem(int lamp) const { return lampItems_[lamp]; }

 private:
  QsaStatus Measure(TTarvikDevice* device) override;
  void ShowLamp();

  TVxQualityIndicatorControl temperatureBalance_, luminanceBalance_;
  TVxStaticTextControl information_;
  TVxJpegTextButton lamp1_, lamp2_;
  TVxStaticTextControl values_[2][2];  // [lamp][temperature, luminance]
  double luminance_[2] = {};
  int32_t temperature_[2] = {};
  int16_t lampItems_[2] = {};
};

// Measures the light of the set, keeps its spectrum as the profile's light
// source, and can save it under a name as a light-source file.
class TVxDCMeasureLightPage : public TVxDCLightReadingPage {
 public:
  enum : int16_t { kNameItem = 50 };
  TVxDCMeasureLightPage(TVxProfilingData* data, TQsaObject* owner);
  ~TVxDCMeasureLightPage() override = default;

  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  int CanGoNext() override;
  void OnNext() override;

  const std::string& TemperatureText() const { return temperatureValue_.GetText(); }
  const std::string& LuminanceText() const { return luminanceValue_.GetText(); }
  int32_t IsMeasured() const { return measured_; }
  int16_t SaveItem() const { return saveItem_; }
  // The status of the last Next (0 when the page went on).
  QsaStatus LastNextStatus() const { return lastNextStatus_; }

 private:
  QsaStatus Measure(TTarvikDevice* device) override;
  void Refresh();
  std::string Name();
  QsaStatus SaveLight();
  // The folder of the light-source files below the program folder.
  static std::string LightFolder();
  // The last Next's failure in an error box.
  void ShowSaveFailure();

  TVxStaticTextControl temperatureLabel_, temperatureValue_, luminanceLabel_, luminanceValue_, hint_, nameLabel_;
  TVxToggleButton save_;
  double spectrum_[kVxIlluminationBands] = {};
  int32_t measured_ = 0;
  int16_t saveItem_ = 0;
  QsaStatus lastNextStatus_ = 0;
};

TVxPageStep* VxMakeLightingCheckPage(TVxProfilingData* data, TQsaObject* owner);
TVxPageStep* VxMakeLightMeasurementPage(TVxProfilingData* data, TQsaObject* owner);
