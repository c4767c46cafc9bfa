#pragma once
// The small window that floats over the colour field on the monitor under
// calibration while the user works at the monitor's own controls or the
// wizard measures there: a title, needles, numbers or a progress bar by
// kind, a button that ends the work and, for brightness, one that asks
// for a measurement.  Its place is remembered under "Dialogs"\"9251".
// User-interface thread only.
#include <cstdint>
#include <map>

#include "framework/dialogs/controls_win32.h"
#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_quality_indicator_win32.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/monitor/vx_monitor_wizard_page_win32.h"

constexpr int16_t kVxIndicatorTemplate = 9251;
// The flags with which a page creates the window over the colour field.
constexpr uint32_t kVxIndicatorCreateFlags = 0x4801;

enum : int32_t {
  kVxCmdIndicatorStop = 5012,     // to the owning page: the stop button was clicked
  kVxCmdIndicatorMeasure = 5013,  // to the owning page: the brightness kind's second button
  kVxCmdDisableStop = 10303,
  kVxCmdEnableStop = 10304,
};

// The kinds: the page that shows the indicator.
enum : int32_t {
  kVxIndicatorContrast = 0,
  kVxIndicatorBrightness = 1,
  kVxIndicatorRgbLcd = 2,
  kVxIndicatorPresetLcd = 3,
  kVxIndicatorMeasuring = 4,
  kVxIndicatorPositioning = 5,
  kVxIndicatorRgb = 6,
  kVxIndicatorRgbLuminance = 7,
  kVxIndicatorPreset = 8,
  kVxIndicatorPresetLuminance = 9,
  kVxIndicatorLuminance = 10,
};

// The keys of the values a page shows.
enum : int32_t {
  kVxValueRed = 0,
  kVxValueGreen = 1,
  kVxValueBlue = 2,
  kVxValueTargetKelvin = 3,
  kVxValueKelvin = 4,
  kVxValueContrastNeedle = 5,
  kVxValueBrightnessNeedle = 6,
  kVxValueBrightnessControl = 7,
  kVxValueProgress = 8,
  kVxValueTargetLuminance = 9,
  kVxValueLuminance = 10,
  kVxValueLuminanceNeedle = 11,
};

class TVxMonitorIndicatorDlg : public TVxMonitorWizardPage {
 public:
  enum : int16_t {
    kStopItem = 101,
    kTitleItem = 102,
    kTextItem = 103,
    kNeedle1Item = 104,
    kNeedle2Item = 105,
    kNeedle3Item = 106,
    kProgressItem = 107,
    kTargetLuminanceLabel = 108,
    kTargetLuminanceValue = 109,
    kLuminanceLabel = 110,
    kLuminanceValue = 111,
    kHeadingItem = 112,
    kTargetKelvinLabel = 113,
    kTargetKelvinValue = 114,
    kKelvinLabel = 115,
    kKelvinValue = 116,
    kLastItem = 118,
  };
  static constexpr int16_t kBrightnessTextItem = kNeedle2Item;
  static constexpr int16_t kMeasureButtonItem = kNeedle3Item;

  // The owning page receives the indicator's commands.
  TVxMonitorIndicatorDlg(TVxProfilingData* data, TQsaObject* owningPage, const int32_t* kind);

  // Size, place and the kind's layout; 20001 for a kind above 10.
  QsaStatus OnInitDialog() override;
  // Shows the values of the map that the kind shows; missing keys leave
  // their items unchanged.
  void UpdateValues(const std::map<int32_t, double>& values);
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override;
  QsaStatus OnItemClicked(int16_t item) override;
  QsaStatus OnMouseMove(TQsaEvent* event) override { return TVxDialog::OnMouseMove(event); }
  void OnMouseActivity(int kind) override;
  int UpdateIdleCursor() override { return 0; }
  // Moves off the located measuring area first (remembering the place).
  void Show() override;
  // Remembers the place, then closes.
  void Close() override;
  // The user's close is the stop button's click (nothing while the button
  // is disabled): the owning page ends its work and closes this window.
  // So is Escape.
  void OnUserClose() override;
  INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  int32_t Kind() const { return kind_; }
  int32_t PlacesAtDefault() const { return placeAtDefault_; }
  const TVxStaticTextControl& Text(int16_t item) const;
  double NeedleValue(int16_t item) const;
  uint32_t ProgressPosition() const { return progress_.GetPosition(); }
  const TVxJpegTextButton3& StopButton() const { return stop_; }
  const TVxJpegTextButton3& MeasureButton() const { return measure_; }

 private:
  QsaRect ScreenOfMonitor() const;
  void SizeClientArea(int32_t width, int32_t height);
  void Place();
  void HideTemplateItems();
  void Grow(int32_t dy, int32_t stopDy);
  void PlaceText(int16_t item, int32_t textId, int32_t left, int32_t top, int32_t right, int32_t bottom, int bold,
                 int32_t style);
  void PlaceButton(TVxJpegTextButton3* button, int16_t item, int32_t textId, int32_t left, int32_t top,
                   int32_t right, int32_t bottom);
  void PlaceNeedle(int16_t item, QsaRGB marker, int32_t left, int32_t top);
  // A label and its value on one row: label 10..160, value 160..220.
  void PlaceRow(int16_t label, int32_t textId, int16_t value, int32_t top, int32_t height);
  int32_t PlaceLuminanceRows(int32_t top, bool withTarget);
  QsaStatus LayOutKind();
  void LayOutContrastOrBrightness(int32_t titleId, int32_t textId);
  void LayOutMeasuring();
  void LayOutPositioning();
  void LayOutLuminance();
  void LayOutRgb();
  void LayOutPreset();
  void SetNumber(int16_t item, const std::map<int32_t, double>& values, int32_t key, int decimals);
  void SetNeedle(int16_t item, const std::map<int32_t, double>& values, int32_t key);
  void ShowBrightness(const std::map<int32_t, double>& values);
  void Stop();

  int32_t kind_;
  int32_t placeAtDefault_ = 0;
  TVxJpegTextButton3 stop_, measure_;
  std::map<int16_t, TVxStaticTextControl> texts_;
  std::map<int16_t, TVxQualityIndicatorControl> needles_;
  TProgressBar progress_;
};
