#pragma once
// The printer wizard's measuring page (template 932): every patch of the
// printed chart is measured into the wizard data's sample set, hand-held
// strip by strip (or patch by patch) or, when a scanning table is
// connected, by the table after it was shown the chart's reference
// patches.  The chart is shown and measured in parts of at most 17 strips.
//
// Driving it: the page works on its 10 ms timer (WM_TIMER) while busy.  A
// key press of the instrument (OrvixIOSimulationPressKey of the simulated
// SDK, or command 10306 from the main wizard) is picked up by the next
// tick: the swipe is triggered, and the tick after it reads, correlates
// and stores the strip and moves on.  So a test presses the key and pumps
// messages until Measurements() has grown.  Strips, patches, parts and the
// table's start button are chosen by mouse clicks on their items.  On the
// table the key callback records the reference positions (the simulated
// head is moved with MoveTo before each key press); the timer then scans
// one strip per tick.  The simulated instruments read the printed chart
// strip after strip, so its "chart" file lists the patches column by
// column of the reference chart, with "strip" patches (the chart's rows)
// per strip.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "wizard/core/vx_chart_controls_win32.h"
#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/core/vx_wizard_page_win32.h"
#include "wizard/print/vx_measuring_chart_view_win32.h"
#include "wizard/print/vx_measuring_walk.h"
#include "wizard/print/vx_strip_measuring.h"
#include "wizard/print/vx_table_measuring.h"

class TVxPrinterWizardData;
class TOrvixIODevice;
struct QsaColorWorld;
class TTarvikDevice;

constexpr int16_t kVxPrinterMeasuringTemplate = 932;

// The measuring step's page factory (TVxWizardPageFactory) for printer
// data; null for other data or when memory is short.
TVxPageStep* VxNewPrinterMeasuringPage(TVxProfilingData* data, TQsaObject* owner);
// A key press of the instrument acknowledged: the screen flashed (unless
// Caps Lock is on) and a beep.  Runs on the instrument's key thread.
void VxSignalInstrumentKey();

enum : int32_t { kVxMeasureWaiting = 0, kVxMeasurePending = 1, kVxMeasureComplete = 2 };

class TVxPrinterMeasuringPage : public TVxWizardPage {
 public:
  enum : int16_t {
    kChartItem = 1,
    kHeaderHorz = 2,
    kHeaderVert = 3,
    kStepLeft = 4,
    kStepRight = 5,
    kIndexText = 6,
    kStripRadio = 7,
    kPatchRadio = 8,
    kStatusText = 9,
    kErrorText = 10,
    kFirstPart = 11,
    kIndicator = 15,
    kMovieButton = 16,
    kStartButton = 17,
    kTitle = 18,
    kPartText = 19,
    kIndexCaption = 20,  // "Strip" or "Patch" above the counter
    kParts = 4
  };
  TVxPrinterMeasuringPage(TQsaObject* owner, TVxPrinterWizardData* data);
  ~TVxPrinterMeasuringPage() override;

  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override;
  QsaStatus InitPage() override;
  void Close() override;
  QsaStatus OnItemClicked(int16_t item) override;
  int UpdateIdleCursor() override;
  QsaStatus OnEnterPage(int backwards, TQsaObject* mainWindow) override;
  void OnNext() override;
  int CanGoNext() override;
  QsaStatus DoPendingWork() override;
  // The scanning table's own help ("Table"): the strips and patches of
  // the hand-held instrument are not measured there.
  std::string HelpState() const override { return TableMode() ? "Table" : ""; }

  // Strip mode (1) or patch mode (0) on the instrument; string 90048 when
  // the instrument refuses the mode.
  void SetStripMode(bool strip);
  void SelectPart(int32_t part, int32_t index = -1);

  // What the page shows and holds.
  bool TableMode() const { return table_ != nullptr; }
  bool StripMode() const { return stripMode_; }
  int32_t MeasureState() const { return measureState_; }
  int32_t TableState() const { return tableMeasuring_ ? tableMeasuring_->state : kVxTableIdle; }
  int32_t CurrentIndex() const { return index_; }
  int32_t CurrentPart() const { return part_; }
  int32_t CorrelatorStatus() const { return swipe_.correlatorStatus; }
  int32_t Measurements() const { return measurements_; }  // hand-held readings taken
  int32_t ReferenceCount() const { return referenceCount_; }
  const VxChartWalk& Walk() const { return walk_; }
  const std::string& StatusText() const { return status_.GetText(); }
  // The counter between the step buttons and its caption above it.
  const TVxStaticTextControl& IndexCounter() const { return indexText_; }
  const TVxStaticTextControl& IndexCaption() const { return indexCaption_; }
  const std::string& ErrorText() const { return error_.GetText(); }
  const std::string& StartButtonText() const { return startButton_.GetLabel().GetText(); }
  const char* IndicatorName() const { return indicatorName_; }
  const QsaMeasData* DisplayCopy() const { return display_.get(); }
  // The screen colour the chart area paints the patch in.
  QsaRGB PatchColour(int32_t index) const { return colours_.at(index); }
  bool HasScreenTransform() const { return screen_ != nullptr; }
  const TVxMeasuringChartView& ChartView() const { return chart_; }

 private:
  // Hand-held measuring.
  QsaStatus BuildDisplayCopies();
  void BuildScreenTransform();
  QsaRGB ToScreen(const double* lab) const;
  void PaintMeasured(int32_t index, const double* lab);
  void PaintStoredSample(int32_t index);
  void PollInstrumentKey(TTarvikDevice* device);
  QsaStatus MeasureCurrent();
  QsaStatus MeasureStrip();
  QsaStatus MeasurePatch();
  void MeasuredOk(bool hadErrors);
  void MeasureFailed(QsaStatus status);
  bool KeepsNextMeasurement() const;
  bool CurrentInError() const;
  void RefuseMeasurement();
  QsaStatus DeviceGone();
  void Advance();
  void SetIndex(int32_t index);
  void ClearPending();
  void ShowStatus(bool error);
  void ShowIndexText();
  void ShowPart();
  void SetIndicator(const char* name);
  void ForgetRefusal();
  void PlaceItems();
  void ShowChart();
  QsaStatus ClickChart();
  void ClickStripHeader();
  void Choose(int32_t index);

  // The scanning table.
  void SetReferencePatches();
  QsaStatus CalibrateTable();
  void SetTableState(int32_t state);
  void OnStartButton();
  void StartReferencing();
  void TakeRecordedReferences();
  void StartScanning();
  void StopTable();
  void ParkAside();
  void ReleaseTable();
  void IdleTable();
  QsaStatus ScanCurrentStrip();
  void TableStopped(QsaStatus status);
  static void RecordReference(int32_t a, int32_t b, int32_t data);
  void StopRecordingReferences();
  void LetGoOfTable();

  TVxPrinterWizardData* data_;
  TTarvikDevice* device_ = nullptr;
  TOrvixIODevice* table_ = nullptr;
  std::unique_ptr<TVxTableMeasuring> tableMeasuring_;
  int32_t serial_ = -1;
  VxChartWalk walk_{0, 1};
  QsaMeasDataPtr display_;       // what the chart shows; measured patches in their measured colours
  QsaMeasDataPtr labReference_;  // the chart's colours as a typical press prints them, for the correlator
  std::vector<QsaRGB> colours_;
  struct WorldDeleter {
    void operator()(QsaColorWorld* world) const;
  };
  std::unique_ptr<QsaColorWorld, WorldDeleter> screen_;  // Lab to the screen; absent without a display profile
  bool stripMode_ = true;
  int32_t measureState_ = kVxMeasureWaiting;
  int32_t index_ = 0;
  int32_t part_ = 0;
  VxSwipeOutcome swipe_;    // of the last swipe
  int32_t samplesRead_ = 0;  // by the instrument in the last swipe
  int32_t durationMs_ = 0;
  int32_t measurements_ = 0;
  uint32_t keyTime_ = 0;
  bool lastFailed_ = false;
  bool referencesDoubted_ = false;  // the table stopped reading no strip, or another, where the references place them
  uint32_t misplacedReferences_ = 0;  // then those its check found off their marks (bit i: reference i)
  int32_t otherStrip_ = -1;          // the strip read in the place of the current one, else -1
  bool chosen_ = false;  // the user chose the strip or patch since the last measurement
  const char* indicatorName_ = "PrinterMeasuringDefIndi";

  int16_t references_[4][2] = {};
  double referencePositions_[4][2] = {};
  int32_t referenceCount_ = 0;
  std::atomic<int32_t> recorded_{0};  // written by the table's key callback
  int32_t shownReference_ = 0;
  int32_t returnIndex_ = 0;

  TVxMeasuringChartView chart_;
  TVxChartHeader headerHorz_, headerVert_;
  TVxJpegTextButton stepLeft_, stepRight_;
  TVxStaticTextControl indexCaption_, indexText_, status_, error_, partText_;
  TVxRadioButton3 stripRadio_, patchRadio_;
  TVxToggleButton parts_[kParts];
  TVxJpegControl indicator_, title_;
  TVxJpegTextButton movieButton_;
  TVxJpegTextButton3 startButton_;
};
