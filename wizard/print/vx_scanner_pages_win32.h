#pragma once
// Three pages of the scanner wizard: where the chart's reference values
// come from (the standard reference, shipped with the program or the
// user's own, a file, or the printed chart measured with the instrument), loading the scanned chart image, and both charts
// side by side before the calculation.  Tests call the operations behind
// the file dialogs (LoadReferenceFile, LoadScannedImage) with a path.
#include <cstdint>
#include <string>

#include "colorlib/measure/meas_data.h"
#include "wizard/core/vx_chart_controls_win32.h"
#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/core/vx_wizard_page_win32.h"
#include "wizard/print/vx_scanner_wizard_data.h"

constexpr int16_t kVxScannerReferenceTemplate = 940;
constexpr int16_t kVxScannedChartTemplate = 942;
constexpr int16_t kVxScannerBothChartsTemplate = 944;

// The scanner pages' own: the data as scanner data and the folders they
// read from.
class TVxScannerWizardPage : public TVxWizardPage {
 public:
  TVxScannerWizardPage(TQsaObject* owner, int16_t dialogId, TVxProfilingData* data, const VxScannerFolders& folders);

 protected:
  // An error box with the text.
  void ShowText(const std::string& text);

  TVxScannerWizardData* data_;
  VxScannerFolders folders_;
};

class TVxGetScannerReferenceDataPage : public TVxScannerWizardPage {
 public:
  enum : int16_t { kStandardItem = 1, kLoadItem = 2, kMeasureItem = 3, kPreviewItem = 4, kReasonItem = 5 };
  enum : int32_t { kStandardChoice = 0, kLoadChoice = 1, kMeasureChoice = 2 };
  TVxGetScannerReferenceDataPage(TQsaObject* owner, TVxProfilingData* data, const VxScannerFolders& folders);

  // The target's layout and the standard reference, read afresh.
  QsaStatus OnEnterPage(int backwards, TQsaObject* mainWindow) override;
  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  void OnNext() override;
  // The help of the choices offered: the step's own while the reference
  // shipped with the program is offered, that of the user's own reference
  // values while they are, else the help of a transparent chart or of a
  // program without the standard values.
  std::string HelpState() const override;

  void ApplyChoice(int32_t choice);
  // What Next does before the next page is asked for; -1 (the page stays)
  // when the reference file is to be loaded and is not, or when the user
  // keeps the readings taken of the target that another reference leaves.
  QsaStatus PrepareNext();
  // The file as the reference set; on failure the preview is cleared and
  // string 90809 is shown.
  QsaStatus LoadReferenceFile(const char* path);
  int32_t Choice() const { return choice_; }
  const char* BackgroundName() const { return background_; }
  const TVxJpegTextButton& ChoiceButton(int32_t choice) const { return buttons_[choice]; }
  // Why the greyed choices cannot be taken; empty when all can.
  const std::string& Reason() const { return reason_.GetText(); }

 private:
  QsaStatus ChooseReferenceFile();
  // Greys what the chart kind and the installed files do not allow and
  // says why; the choice to start with (measuring, once the target's
  // readings are taken).
  int32_t OfferChoices();

  TVxRadioButton3 buttons_[3];
  TVxTestChartControl preview_;
  TVxStaticTextControl reason_;
  QsaMeasDataPtr layout_;
  VxScannerReferenceOrigin origin_ = VxScannerReferenceOrigin::kNone;  // of the standard reference
  int32_t choice_ = kStandardChoice;
  const char* background_ = "";
};

class TVxLoadScannedChartPage : public TVxScannerWizardPage {
 public:
  enum : int16_t { kLoadItem = 1 };
  TVxLoadScannedChartPage(TQsaObject* owner, TVxProfilingData* data, const VxScannerFolders& folders);

  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  // A readable RGB image becomes the scanned chart and the page goes on;
  // otherwise string 90809 or 20704 is shown and the page stays.
  QsaStatus LoadScannedImage(const char* path);

 private:
  TVxJpegTextButton3 load_;
};

class TVxScannerBothChartsPage : public TVxScannerWizardPage {
 public:
  enum : int16_t {
    kReferenceItem = 1,
    kSampleItem = 2,
    kReferenceLabel = 3,
    kSampleLabel = 4,
    kNoteItem = 5,
    kColoursNoteItem = 6,  // why the scan looks paler than the reference
  };
  TVxScannerBothChartsPage(TQsaObject* owner, TVxProfilingData* data, const VxScannerFolders& folders);

  QsaStatus InitPage() override;
  void OnNext() override;
  int CanGoNext() override { return data_->referenceData ? 1 : 0; }
  // The control enabled as far as reference data is present, redrawn.
  void UpdateControlState(TVxControl* control);

 private:
  TVxTestChartControl reference_, sample_;
  TVxStaticTextControl texts_[4];
};
