#pragma once
// The measuring page (step 14): on the user-interface thread, in slices of
// its timer, it runs the pre-calibration through Vxtune (serving the
// worker's requests), measures the 14 calibration patches and lets the
// calibration optimiser correct the ramp, measures every patch of the
// monitor test chart and computes the profile.  Patches are shown in the
// colour field, progress and the stop button in the on-screen indicator.
// Leaving the page in any way ends a pre-calibration that still runs, so
// that Vxtune's worker never waits for a page that is gone.
#include "wizard/core/vx_calibrator.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/monitor/vx_color_field_page_win32.h"
#include "wizard/monitor/vx_monitor_indicator_dlg_win32.h"
#include "wizard/monitor/vx_monitor_measuring.h"
#include "wizard/monitor/vx_monitor_wizard_page_win32.h"
#include "wizard/monitor/vx_precalibration_run.h"

constexpr int16_t kVxMeasuringTemplate = 9220;
constexpr int32_t kVxCmdCalibratorProgress = 10308;  // parameter: step
constexpr int32_t kVxCmdCalibratorMeasure = 10309;   // parameter: TVxCalibratorMeasureRequest*
// How long leaving the page waits for Vxtune's worker to end its run.
constexpr uint32_t kVxPrecalibrationEndTimeout = 20000;

// The parameter of command 10309: the device values to show (0..255), the
// X, Y, Z the page measured.
struct TVxCalibratorMeasureRequest {
  double rgb[3];
  double xyz[3];
};

class TVxMonitorMeasuringPage;

// The calibration optimiser's host: measures through the page (10309),
// reports progress (10308) and keeps the windows alive between
// measurements so that the stop button can cancel.
class TVxCalibratorUI : public CalibratorUI {
 public:
  TVxCalibratorUI(TVxMonitorMeasuringPage* owner, int32_t progressOffset) : owner_(owner), offset_(progressOffset) {}
  QsaStatus MeasureColor(const CalibrationColor& request, icColorSpaceSignature space,
                         CalibrationColor* measured) override;
  void ShowStatusText(const char*) override {}
  QsaStatus ReportProgress(int32_t step, int32_t total) override;
  void Cancel() override { cancelled_ = 1; }
  void Init() override {}
  // A measurement the optimiser asked for failed (not cancelled).
  bool MeasurementFailed() const { return measureFailed_ != 0; }

 private:
  bool Cancelled() const;

  TVxMonitorMeasuringPage* owner_;
  int32_t offset_;
  int32_t cancelled_ = 0;
  int32_t measureFailed_ = 0;
};

class TVxMonitorMeasuringPage : public TVxMonitorWizardPage, public TVxPrecalibrationHost {
 public:
  enum : int16_t { kMessageItem = 1 };
  TVxMonitorMeasuringPage(TQsaObject* owner, TVxProfilingData* data);
  ~TVxMonitorMeasuringPage() override;

  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override;
  QsaStatus OnTimer(TQsaEvent* event) override;
  QsaStatus InitPage() override;
  void Close() override;
  QsaStatus OnEnterPage(int backwards, TQsaObject* mainWindow) override;
  void OnNext() override;
  void OnBack() override;
  QsaStatus DoPendingWork() override;
  // Its measuring once begun, until it ends (kVxMeasuringUnderWay); Back
  // asks first, and Next is not offered meanwhile.
  int32_t UnsavedWork() const override;
  int CanGoNext() override { return IsBusy() ? 0 : 1; }
  // Back while measuring: true when the user agrees to drop the readings.
  bool BackAgreed();

  // Hides the windows and ends the work: back one page, to the instrument
  // step or to the positioning.  A pre-calibration the user stopped ends
  // through Vxtune's finished report instead.
  enum : int32_t { kBackOnePage = 0, kToInstrumentStep = 1, kToPositioning = 2 };
  QsaStatus StopMeasuring(int32_t restart);

  // The pre-calibration's callbacks.
  bool ShowPrecalibrationPatch(QsaRGB colour) override;
  void PrepareMeasurement() override;
  void PrecalibrationMeasured() override;
  void PrecalibrationFinished(int32_t result) override;

  int32_t State() const { return state_; }
  int16_t PatchIndex() const { return patchIndex_; }
  int16_t ProgressValue() const { return progressValue_; }
  TDialog* PatchWindow() const { return patchWindow_; }
  TDialog* Indicator() const { return indicator_; }
  const CalibrationColor& CalibrationMeasurement(int32_t i) const { return calibration_[i]; }
  // Start measuring at once rather than a second after the page opened.
  void SetStartDelay(uint32_t milliseconds) { startDelay_ = milliseconds; }

 private:
  QsaStatus OpenWindows(bool* measuring);
  void SetUpState();
  bool ProfileFromTestFile();
  void AskToMeasureWithoutPosition();
  QsaStatus MeasureCalibrationPatch();
  QsaStatus MeasureRequestedColor(TVxCalibratorMeasureRequest* request);
  // The colour shown in the colour field, settled there (10301).
  void ShowColour(QsaRGB colour);
  // A box, dialog or menu of the program came in front since the patch was
  // shown: it may have lain over the patch, or the screen may still show it
  // where the instrument reads.  Such a reading is taken again.
  bool CoveredSinceShown() const;
  void HideCursorOverField();
  bool StoppedAsWindowGone();
  QsaStatus ShowAndTriggerTestChartPatch();
  QsaStatus ReadTestChartPatch();
  QsaStatus StoreCalibrationAndOptimise();
  // The optimiser's status; measurementFailed: a measurement it asked for failed.
  QsaStatus RunOptimiser(bool* measurementFailed);
  QsaStatus OptimiserFailed(QsaStatus status, bool measuring);
  QsaStatus FinishChart();
  QsaStatus WorkFailed(QsaStatus status);
  void ReportSaturation();
  void ReportPrecalibrationStopped(int32_t result, const std::string& notGivenBack);
  void SwitchPrecalibrationOff(const std::string& notGivenBack);
  void ShowProgress();
  void HideWindows();
  void CloseWindows();
  void LeavePrecalibration();
  bool DelayPassed() const;

  int32_t state_ = 0;
  int16_t patchIndex_ = 0;
  int32_t patchKind_ = kVxOtherPatch;
  int16_t testChartCount_ = 0;
  int32_t cancelRequested_ = 0;
  int32_t stopAsked_ = 0;  // the user pressed the indicator's stop button
  int16_t progressTotal_ = 0, progressValue_ = 0;
  CalibrationColor calibration_[kVxCalibrationPatchCount] = {};
  uint32_t startTime_ = 0;
  QsaRGB shownColour_{};
  uint32_t shownMark_ = 0;  // QsaWindowsInFrontSoFar as the patch was shown
  uint32_t startDelay_ = 1000;
  TDialog* patchWindow_ = nullptr;
  TDialog* indicator_ = nullptr;
  TVxCalibratorUI* calibratorUI_ = nullptr;
  TVxStaticTextControl message_;
};
