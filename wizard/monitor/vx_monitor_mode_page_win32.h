#pragma once
// The display kind page: LCD, CRT or a laptop's built-in panel.  The
// choice switches the adjustment steps of the wizard on and off.
#include <string>

#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/monitor/vx_monitor_wizard_page_win32.h"

constexpr int16_t kVxMonitorModeTemplate = 9201;

class TVxMonitorModeSelectPage : public TVxMonitorWizardPage {
 public:
  enum : int16_t { kLCDItem = 1, kCRTItem = 2, kSeparatorItem = 3, kTextItem = 4, kLaptopItem = 5 };
  TVxMonitorModeSelectPage(TQsaObject* owner, TVxProfilingData* data);

  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  QsaStatus OnItemDoubleClicked(int16_t item) override;
  // In easy mode the targets become native white and gamma 2.2 and the
  // stored calibration is previewed.
  void OnNext() override;
  const std::string& BackgroundName() const { return background_; }

 private:
  void ShowChoice();

  TVxRadioButton3 lcd_, crt_, laptop_;
  TVxStaticTextControl separator_, text_;
  std::string background_;
};
