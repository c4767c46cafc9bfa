#pragma once
// The device configuration page: tells the user how to prepare the
// instrument for a measuring purpose and calibrates it when the button or
// the instrument's key is pressed.
#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/core/vx_wizard_page_win32.h"
#include "wizard/monitor/vx_device_configuration.h"

constexpr int16_t kVxDeviceConfigurationTemplate = 960;

class TVxDeviceConfigurationPage : public TVxWizardPage {
 public:
  enum : int16_t { kStatusItem = 1, kCalibrateItem = 2, kMessageItem = 3 };
  TVxDeviceConfigurationPage(TQsaObject* owner, TVxDeviceData* data, int32_t purpose, bool allowNext);

  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  // 10306 (the instrument's key) calibrates, 10305 follows the connection.
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override;
  int CanGoNext() override { return configuration_.CanGoNext() ? 1 : 0; }

  int32_t State() const { return configuration_.State(); }
  const std::string& MessageText() const { return message_.GetText(); }
  const char* BackgroundName() const { return background_; }

 private:
  void CalibrateInstrument();
  void UpdateTexts();
  const char* Background() const;

  TVxStaticTextControl status_;
  TVxJpegTextButton3 calibrate_;
  TVxStaticTextControl message_;
  TVxDeviceData* data_;
  int32_t purpose_;
  TVxDeviceConfiguration configuration_;
  const char* background_ = "";
};
