#pragma once
// The last page of every profiling wizard: it proposes a dated name for
// the new profile and saves it, into the system colour folder with
// installation and association (printers with a printer name, monitors)
// or to a file the user chooses.  A profile already installed under the
// name is replaced only once the new one is in.
#include <cstddef>
#include <cstdint>
#include <string>

#include "imaging/views/indicator_controls_win32.h"
#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_profile_namer.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/core/vx_wizard_page_win32.h"

class TVxProfilingData;
class TVxDisplayFacts;
class TVxCameraFacts;
struct QsaVideoLut;

constexpr int16_t kVxProfilingDonePageTemplate = 971;
constexpr int16_t kVxProfileNameItem = 2;
constexpr int16_t kVxProfileSaveAsItem = 4;  // the "Save as" button
constexpr int16_t kVxOptionPagesItem = 12;    // a camera's toggle: the picture pages again
// A monitor's summary: the heading row, white point, white and black
// luminance, gamma and contrast; caption, target and value reached each.
constexpr size_t kVxSummaryRows = 6;
constexpr int16_t kVxFirstReachedItem = 26;  // the value reached of each row in turn

class TVxProfilingDonePage : public TVxWizardPage {
 public:
  TVxProfilingDonePage(TQsaObject* owner, TVxProfilingData* data);
  ~TVxProfilingDonePage() override;

  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  void OnNext() override;
  // A camera's picture pages are behind the page in advanced mode.
  int CanGoBack() override;

  // Saves into the colour folder, installs and associates; confirms with
  // an information box.  flag: the monitor's save-and-quit.
  QsaStatus SaveAndInstallProfile(int32_t flag);
  // The export, install and associate core; throws a QsaStatus.
  void InstallProfile(char* destination);
  QsaStatus SaveProfileAs();
  void ProposeProfileName();
  void UpdateInstallToggle();
  // Monitors that kept the screen's start ramp: the start ramp (on) or the
  // new calibration (off) in the video card.
  void ShowStartCalibration(int32_t on);
  void SetCompareMode(int32_t on);

  int32_t InSummaryMode() const { return summaryMode_; }
  // Where the profile went (a scanner's: also the patch taken as white);
  // below a printer's install toggle.
  const TVxStaticTextControl& StatusText() const { return status_; }
  const TVxToggleButton& InstallToggle() const { return installToggle_; }
  int32_t IsComparing() const { return compareMode_; }
  int32_t IsShowingStartRamp() const { return showingStartLut_; }
  const TVxToggleButton& ReminderToggle() const { return reminderToggle_; }
  TChooser& ReminderChooser() { return reminderChooser_; }
  const TVxJpegTextButton3& BeforeAfterButton() const { return beforeAfter_; }
  const TVxToggleButton& CompareToggle() const { return compareToggle_; }
  // A display's summary: the triangle of its primaries on the chromaticity diagram.
  const TMntGammutPictureCntrl& Gamut() const { return gamut_; }

  const TVxProfileNamer& GetNamer() const { return namer_; }
  // A camera in advanced mode: Next goes to the picture pages again.
  const TVxToggleButton& OptionPagesToggle() const { return optionPagesToggle_; }
  int32_t OffersOptionPagesAgain() const { return optionPagesAgain_; }
  const TVxStaticTextControl& AdjustmentsHeading() const { return adjustmentsHeading_; }
  // Caption (2 r) and value (2 r + 1) of row r.
  const TVxStaticTextControl& AdjustmentText(int i) const { return adjustmentTexts_[i]; }
  // A monitor's summary: column 0 the caption, 1 the target, 2 the value reached.
  const TVxStaticTextControl& SummaryText(size_t row, int column) const { return summaryTexts_[row][column]; }

 private:
  // A scanner's: the patch the profile took as the chart's white.
  void ShowWhitePatch();
  void GiveStatusTheDisplayRows(int16_t statusItem);
  void PlaceStatusBelowToggle();
  // The name of the saved measurement file, where it names the profile.
  bool ProposeMeasurementFileName();
  // Where the folder of this wizard's profiles is remembered.
  std::string SaveLocationKey() const;
  // One character a file name cannot hold removed from the name field.
  void CheckNameField();
  void SetDescriptionFromName(const char* name);
  // A projector's profile carries the display stamp (kind 1).
  void StampProjectorProfile();
  // installedBefore: a profile of the name was installed before this one.
  void InstallForPrinter(const char* exported, const char* colorFolder, const char* installed, bool installedBefore);
  void InstallForMonitor(const char* exported, const char* installed);
  void ShowConfirmation(int32_t flag, const char* destination);
  bool HasInstallToggle() const;
  // The display facts of monitor data; null for every other device.
  TVxDisplayFacts* MonitorFacts() const;
  // The display items: summary pictures, reminder, comparison.
  void SetUpDisplayItems(TVxDisplayFacts* facts);
  void SayTheDisplayClips();
  void SetUpSummary(const TVxDisplayFacts& facts);
  void MakeItemSquare(int16_t item);
  bool OffersReminder(const TVxDisplayFacts& facts) const;
  void SetUpReminder(TVxDisplayFacts* facts);
  bool OnDisplayItemClicked(int16_t item);
  // The camera's: the picture pages' toggle and the adjustments they left.
  void SetUpCameraItems(const TVxCameraFacts& camera);
  TVxCameraFacts* AdvancedCamera() const;
  void ShowBackground();

  TVxProfilingData* data_;
  TVxProfileNamer namer_{};
  TVxStaticTextControl status_;
  TVxToggleButton installToggle_;
  TVxJpegTextButton3 saveAs_, saveAndQuit_;
  int16_t summaryMode_ = 0;
  int32_t compareMode_ = 0;
  int32_t showingStartLut_ = 0;
  QsaVideoLut* newCalibrationLut_ = nullptr;  // owned; the screen's ramp once a start ramp is kept
  int32_t hasReminder_ = 0;
  TVxToggleButton reminderToggle_, compareToggle_;
  TChooser reminderChooser_;
  TVxJpegTextButton3 beforeAfter_;
  TGammaCurveControl gammaCurve_;
  TMntGammutPictureCntrl gamut_;
  TVxToggleButton optionPagesToggle_;
  int32_t optionPagesAgain_ = 0;
  TVxStaticTextControl adjustmentsHeading_;
  TVxStaticTextControl adjustmentTexts_[12];  // caption, value; six rows
  TVxStaticTextControl summaryHeading_;
  TVxStaticTextControl summaryTexts_[kVxSummaryRows][3];
};

// A wizard's page factory for the done page (null without memory).
TVxPageStep* VxNewProfilingDonePage(TVxProfilingData* data, TQsaObject* owner);
