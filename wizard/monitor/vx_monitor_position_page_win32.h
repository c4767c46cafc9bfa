#pragma once
// The positioning page (step 9).  For a monitor it asks the user to place
// the instrument and, in advanced mode, sets up the pre-calibration in
// Vxtune a little after the page is shown, offering a toggle for it when
// the monitor can be adjusted digitally.  For a projector it runs the
// projector positioning dialog, which finds the instrument in the
// projected image and the size of patch that covers its aperture.
#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_positioning_dialog_win32.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/monitor/vx_monitor_wizard_page_win32.h"
#include "wizard/monitor/vx_sensor_steadiness.h"

constexpr int16_t kVxMonitorPositionTemplate = 9216;

class TVxMonitorPositionVxPage;

// The projector positioning dialog over the whole screen: it tracks the
// instrument (pausing while the mouse moves), compares the three primaries'
// readings, and measures white, black and the patch size at the position.
class TVxPilotPosDlg : public TVxPositioningDlg {
 public:
  // result: 0 while running, else why it ended: kFound once the
  // instrument rests (TVxSensorSteadiness), kNotFound when it never did.
  // kGone: the picture or the indicator shows nowhere any more (another
  // program destroyed its window on the screen): a stop that takes no
  // place, as nothing of the picture lies under the instrument.
  enum : int32_t {
    kRunning = 0, kSaturated = 1, kIndistinct = 2, kOutsideInner = 3, kFailed = 4, kFound = 5, kNotFound = 6,
    kGone = 7
  };
  // Borderless over the whole screen, as the colour field.
  TVxPilotPosDlg(TVxMonitorWizardData* data, int32_t screen, TVxMonitorPositionVxPage* page, const QsaRect* rect);

  QsaStatus OnInitDialog() override;
  QsaStatus OnMouseMove(TQsaEvent* event) override;
  // 20109 also cuts the instrument's integration time (option 2009).
  QsaStatus MeasureAtPosition(double* spectrum36) override;
  QsaStatus TrackPosition() override;
  // Keeps each reading's drive values for the steadiness rule.
  void SetReferencePoint(double red, double green, double blue) override;
  // The user's close ends the positioning as the indicator's button does;
  // so does Escape.
  void OnUserClose() override;
  INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  QsaStatus MeasureWhite();
  QsaStatus MeasureBlack();
  // The patch around the sensor's place (the data's patch corners): the
  // disc the instrument's aperture sees found by FindPatchSize; fits tells
  // whether that patch lies on the screen.  20002, nothing kept, when the
  // page's stop came meanwhile.
  QsaStatus ComputePatchArea(bool* fits);
  // Bisects the radius of the black disc at which the instrument sees
  // less than a tenth of the white's light: 20003 for a null size or
  // low > high.
  QsaStatus FindPatchSize(int32_t low, int32_t high, int32_t* size);
  // The place of the last readings (their mean, where the marker then
  // goes) in screen coordinates; false before the gradient was read.
  bool SensorPosition(QsaPoint* screenPoint);
  void StopTracking();

  void SetIndicator(TDialog* indicator) { indicator_ = indicator; }
  TDialog* Indicator() const { return indicator_; }
  int32_t Result() const { return result_; }
  const double* WhiteXYZ() const { return whiteXYZ_; }

 private:
  QsaStatus MeasureReference(QsaRGB colour, double* xyz);
  // One reading of the place in XYZ; 20002 once the page's stop came.
  QsaStatus ReadAtPlace(double* xyz);
  bool ReferencesIndistinct() const;
  QsaPoint SensorInClient() const;
  // Ends the tracking once the instrument rests, or after too many readings.
  void NoteReading();

  TVxMonitorPositionVxPage* page_;
  TVxMonitorWizardData* data_;
  TDialog* indicator_ = nullptr;
  double whiteXYZ_[3] = {}, blackXYZ_[3] = {};
  int32_t tracking_ = 0;
  int32_t referencesChecked_ = 0;
  int32_t result_ = kRunning;
  double reading_[2] = {};  // the last reading's red and blue drive values
  TVxSensorSteadiness steadiness_;
};

class TVxMonitorPositionVxPage : public TVxMonitorWizardPage {
 public:
  enum : int16_t { kPositionItem = 1, kInstructionItem, kStatusItem, kToggleItem };
  TVxMonitorPositionVxPage(TQsaObject* owner, TVxProfilingData* data);
  ~TVxMonitorPositionVxPage() override;

  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override;
  QsaStatus OnDraw(TQsaEvent* event) override;
  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  QsaStatus OnEnterPage(int backwards, TQsaObject* mainWindow) override;
  QsaStatus DoPendingWork() override;
  void OnNext() override;

  // Ends the projector's positioning with the dialog's code (0: the user
  // took the position, kFound: the dialog found it).
  void FinishPositioning(int32_t code);
  // A stop came while the positioning ended (its place read), or the
  // picture or the indicator shows nowhere any more: no further reading is
  // taken.
  bool StopAsked();
  bool PositionKnown() const { return positionKnown_; }

  TVxToggleButton& Toggle() { return toggle_; }
  const std::string& StatusText() const { return status_.GetText(); }
  TVxPilotPosDlg* PositionDialog() const { return dialog_; }
  TDialog* PositionIndicator() const { return indicator_; }

 private:
  bool Projector() const { return data_->kind == kVxProjectorKind; }
  bool WantsSetUp() const;
  void SetUpPrecalibration();
  void ShowToggle();
  QsaStatus StartPositioning();
  void Stop(int32_t code);
  void TakePosition(int32_t* code, bool* patchFits);
  void TellHowPositioningEnded(int32_t code, bool patchFits);
  void CloseIndicator();
  void CloseDialog();

  TVxJpegTextButton3 position_;
  TVxStaticTextControl instruction_, status_;
  TVxToggleButton toggle_;
  TVxPilotPosDlg* dialog_ = nullptr;
  TDialog* indicator_ = nullptr;
  int32_t enteredBackwards_ = 0;
  bool positionKnown_ = false;
  bool finishing_ = false;  // FinishPositioning under way (the place read, its boxes up)
  bool stopAsked_ = false;  // a stop came meanwhile
  uint32_t startTicks_ = 0;
};
