#pragma once
// The adjustment pages on which the user turns the display's own controls
// while the instrument measures: the common base (a start button, the
// colour field over the screen, the on-screen indicator and a loop that
// measures from the page timer), and the contrast and brightness pages.
// Next and Back wait until the loop is stopped.  User-interface thread
// only.
#include <cstdint>
#include <map>

#include "colorlib/spaces/color_convert.h"
#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/monitor/vx_adjustment_needles.h"
#include "wizard/monitor/vx_monitor_indicator_dlg_win32.h"
#include "wizard/monitor/vx_monitor_wizard_page_win32.h"

class TVxMonitorColorFieldPage;

constexpr int16_t kVxContrastTemplate = 9212;
constexpr int16_t kVxBrightnessTemplate = 9213;

// Values for the indicator: key to number.
using VxIndicatorValues = std::map<int32_t, double>;

class TVxMonitorCalibQualityPage : public TVxMonitorWizardPage {
 public:
  enum : int16_t { kStartItem = 1, kTextItem = 2 };
  TVxMonitorCalibQualityPage(TQsaObject* owner, TVxProfilingData* data, int16_t dialogId, int32_t indicatorKind);
  ~TVxMonitorCalibQualityPage() override;

  QsaStatus InitPage() override;
  int CanGoNext() override { return !IsBusy(); }
  int CanGoBack() override { return !IsBusy(); }
  QsaStatus OnItemClicked(int16_t item) override;
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override;
  QsaStatus OnTimer(TQsaEvent* event) override;
  int UpdateIdleCursor() override;
  // The indicator and the colour field closed first.
  void Close() override;

  // Stops the loop; with the argument, or after the instrument went away,
  // the wizard goes back to the first instrument step.
  virtual void StopAdjustment(int32_t goToDeviceStep);
  // The indicator's second button.
  virtual void RequestMeasurement() {}
  // Starts the loop showing the colour (may be null) when idle, stops it
  // when running.
  virtual void ToggleAdjustment(const QsaRGB* colour);
  virtual void CreateIndicator();
  // Shows the colour and reads it in the space; a failure is shown and
  // gives 20002, as does a stop meanwhile (not shown).
  QsaStatus MeasurePatch(QsaRGB colour, QsaColorRec* out, icColorSpaceSignature space);

  TVxMonitorColorFieldPage* ColorField() const { return field_; }
  TVxMonitorIndicatorDlg* Indicator() const { return indicator_; }
  const TVxJpegTextButton3& StartButton() const { return start_; }
  int32_t DeviceLost() const { return deviceLost_; }
  int32_t IndicatorKind() const { return indicatorKind_; }
  // Every value sent to the indicator, the latest of each key.
  const VxIndicatorValues& SentValues() const { return sent_; }

 protected:
  // The page's text (at the design top) and the background picture of the
  // display kind with the name.
  void SetUpPage(int32_t text, int32_t textTop, const char* picture);
  void ShowIndicator();
  void HideIndicator();
  void SendToIndicator(const VxIndicatorValues& values);
  void SendToIndicator(int32_t command);
  // Hides the cursor over the field unless it is near the indicator.
  void HideCursorOverField();
  // One reading in the space, the colour (when given) shown first; the
  // instrument's own status (20304 without one), 20002 when the loop was
  // stopped meanwhile.
  QsaStatus ReadPatch(const QsaRGB* colour, icColorSpaceSignature space, double out[3]);
  // Red, green and blue read into the display model (tone curves of gamma
  // 1), then white shown.  0 without an instrument; a reading's failure
  // (told); 20002 (after message 90180) when the model takes no such
  // primaries, or when the loop was stopped meanwhile (nothing kept).
  // With reuse, primaries measured earlier in the wizard are kept.
  QsaStatus MeasurePrimaries(bool reuse);
  // A failed reading told: the sensor saturated, or no reading.
  void TellReadingFailed(QsaStatus status);
  // The loop's run, a new one at each start and stop.  A stop can be
  // handled while a step of the loop waits for its patch (the box's or the
  // patch's messages); the step then finds its run ended and leaves
  // everything as the stop left it: no more readings, nothing kept.
  uint32_t Run() const { return run_; }
  bool RunEnded(uint32_t run) const { return run != run_; }
  // Shows the failure, the indicator hidden meanwhile.
  void ShowMessage(int32_t text);
  void SetIndicatorKind(int32_t kind) { indicatorKind_ = kind; }
  TVxStaticTextControl& Text() { return text_; }

 private:
  bool StartLoop(const QsaRGB* colour);
  int32_t OpenColorField(const QsaRGB* colour);
  void CloseWindows();
  void PutAwayWindows();
  void CloseWindowsPutAway();
  bool ConfirmWithoutArea();

  TVxJpegTextButton3 start_;
  TVxStaticTextControl text_;
  TVxMonitorColorFieldPage* field_ = nullptr;
  TVxMonitorIndicatorDlg* indicator_ = nullptr;
  TDialog* putAway_[2] = {};  // the indicator and the field a stop hid, closed at the next tick
  int32_t indicatorKind_;
  int32_t deviceLost_ = 0;
  VxIndicatorValues sent_;
  uint32_t run_ = 0;
  bool working_ = false;     // the loop starting, or a step of it under way
  bool startAsked_ = false;  // Start clicked meanwhile: taken at the next tick
};

class TVxMonitorCalibContrastPage : public TVxMonitorCalibQualityPage {
 public:
  TVxMonitorCalibContrastPage(TQsaObject* owner, TVxProfilingData* data);
  QsaStatus InitPage() override;
  void OnNext() override { RequestNext(); }
  void ToggleAdjustment(const QsaRGB* colour) override;
  // One reading of black (and of white when the black rose); the needle.
  QsaStatus DoPendingWork() override;

  const QsaColorRec& WhiteRef() const { return whiteRef_; }
  const QsaColorRec& BlackRef() const { return blackRef_; }

 private:
  QsaColorRec whiteRef_{}, blackRef_{};
};

// The brightness page's loop states.
enum : int32_t {
  kVxBrightnessIdle = 0,
  kVxBrightnessMeasure = 1,
  kVxBrightnessWaiting = 2,
  kVxBrightnessStop = 3,
};

class TVxMonitorCalibBrightnessPage : public TVxMonitorCalibQualityPage {
 public:
  TVxMonitorCalibBrightnessPage(TQsaObject* owner, TVxProfilingData* data);
  QsaStatus InitPage() override;
  void ToggleAdjustment(const QsaRGB* colour) override;
  void RequestMeasurement() override { state_ = kVxBrightnessMeasure; }
  // Black read at the instrument's dimmed patch intensity.
  QsaStatus MeasureDimmedBlack(QsaColorRec* out);
  QsaStatus DoPendingWork() override;

  int32_t State() const { return state_; }
  const VxBrightnessGuess& Guess() const { return guess_; }
  const QsaColorRec& DarkestBlack() const { return darkestBlack_; }

 private:
  QsaColorRec darkestBlack_{};
  int32_t state_ = kVxBrightnessIdle;
  VxBrightnessGuess guess_;
};
