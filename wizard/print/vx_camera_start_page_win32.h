#pragma once
// The camera wizard's first page: it loads the camera chart's reference
// and makes sure it is that chart, warns in advanced mode when the screen
// has no current display profile of this program (the later previews are
// shown through it), and offers the check of the lighting equipment.
#include <cstdint>
#include <string>

#include "wizard/core/vx_monitor_profile_status.h"
#include "wizard/core/vx_wizard_step.h"
#include "wizard/print/vx_dc_wizard_page_win32.h"

class TVxDCStartPage : public TVxDCWizardPage {
 public:
  // referencePath: the chart's reference file; empty means the one below
  // the program folder.
  TVxDCStartPage(TVxProfilingData* data, TQsaObject* owner, std::string referencePath = "");
  ~TVxDCStartPage() override = default;

  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  int CanGoNext() override;
  void OnNext() override;

  // Shows or hides the warning for the display status as it stands now.
  void ShowDisplayWarning();
  TVxMonitorProfileStatus& DisplayStatus() { return displayStatus_; }
  int32_t IsReferenceLoaded() const { return referenceLoaded_; }
  const std::string& BackgroundName() const { return background_; }
  const TVxStaticTextControl& Warning() const { return warning_; }
  const TVxJpegTextButton& EquipmentToggle() const { return equipment_; }
  int16_t EquipmentItem() const { return equipmentItem_; }

 private:
  void LoadReference();
  bool IsAdvanced() const;
  bool DisplayIsCurrent() const;

  std::string referencePath_;
  TVxMonitorProfileStatus displayStatus_{30};
  int32_t referenceLoaded_ = 1;
  TVxStaticTextControl warning_;
  TVxToggleButton equipment_;
  int16_t equipmentItem_ = 0;
  std::string background_;
};

TVxPageStep* VxMakeCameraStartPage(TVxProfilingData* data, TQsaObject* owner);
