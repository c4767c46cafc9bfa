#pragma once
// The camera wizard's light source page: the user names the light the
// chart was photographed under, either by picking an illuminant (the
// built-in ones and the light sources measured earlier, with its
// correlated colour temperature shown) or by choosing to measure it on the
// following steps.  A picked light becomes the profile's viewing light.
#include <cstdint>
#include <string>

#include "imaging/views/illuminant_chooser_win32.h"
#include "wizard/core/vx_wizard_step.h"
#include "wizard/print/vx_dc_options.h"
#include "wizard/print/vx_dc_wizard_page_win32.h"

constexpr int16_t kVxDCLightSourceTemplate = 951;

// The illuminant chooser that also offers the light-source files kept
// below the program folder.
class TLVxIlluChooser : public TIlluminationChooser {
 public:
  TLVxIlluChooser();
};

class TVxDCSelectLightSourcePage : public TVxDCWizardPage {
 public:
  TVxDCSelectLightSourcePage(TVxProfilingData* data, TQsaObject* owner);
  ~TVxDCSelectLightSourcePage() override = default;

  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  int CanGoNext() override { return choiceValid_; }
  void OnNext() override;

  TLVxIlluChooser& Chooser() { return chooser_; }
  int16_t SelectItem() const { return selectItem_; }
  int16_t ChooserItem() const { return chooserItem_; }
  int16_t MeasureItem() const { return measureItem_; }
  bool IsSelectChecked() const { return select_.IsChecked() != 0; }
  bool IsMeasureChecked() const { return measure_.IsChecked() != 0; }
  bool IsMeasureEnabled() const { return measure_.IsEnabled() != 0; }
  const std::string& ValueText() const { return value_.GetText(); }
  const std::string& BackgroundName() const { return background_; }

 private:
  void ChooseRadio(bool measure);
  void ReadChosenLight();
  void SelectRemembered();

  TVxRadioButton3 select_, measure_;
  TLVxIlluChooser chooser_;
  TVxStaticTextControl value_;
  double chosenSpectrum_[kVxIlluminationBands] = {};
  std::string chosenName_;
  int32_t choiceValid_ = 0;
  int16_t selectItem_ = 0, chooserItem_ = 0, measureItem_ = 0;
  std::string background_;
};

TVxPageStep* VxMakeLightSourcePage(TVxProfilingData* data, TQsaObject* owner);
