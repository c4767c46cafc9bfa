#pragma once
// The ambient light pages: measuring the room light against fixed
// references, and asking for the ambient light head to come off.
#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_quality_indicator_win32.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/monitor/vx_monitor_wizard_page_win32.h"

constexpr int16_t kVxAmbientLightTemplate = 9217;
constexpr int16_t kVxRemoveAmbientHeadTemplate = 9219;

class TVxMonitorAmbientLight : public TVxMonitorWizardPage {
 public:
  enum : int16_t {
    kMeasureItem = 1, kTemperatureCaption = 2, kTemperatureValue = 3, kTemperatureIndicator = 4,
    kIlluminanceCaption = 5, kIlluminanceValue = 6, kIlluminanceIndicator = 7
  };
  TVxMonitorAmbientLight(TQsaObject* owner, TVxProfilingData* data);

  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  // 10306 (the instrument's key) measures like the button.
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override;
  // Without an instrument: a message and back to the device page.
  QsaStatus MeasureAmbient();

  const std::string& TemperatureText() const { return temperatureValue_.GetText(); }
  const std::string& IlluminanceText() const { return illuminanceValue_.GetText(); }
  double TemperatureIndicator() const { return temperature_.GetValue(); }
  double IlluminanceIndicator() const { return illuminance_.GetValue(); }

 private:
  TVxQualityIndicatorControl temperature_, illuminance_;
  TVxStaticTextControl temperatureCaption_, temperatureValue_, illuminanceCaption_, illuminanceValue_;
  TVxJpegTextButton3 measure_;
  double referenceTemperature_ = 5000.0;
};

class TVxMonitorRemoveAmbientLightHead : public TVxMonitorWizardPage {
 public:
  TVxMonitorRemoveAmbientLightHead(TQsaObject* owner, TVxProfilingData* data);
  QsaStatus InitPage() override;

 private:
  TVxStaticTextControl text_;
};
