#pragma once
// The camera wizard's chart pages: loading the photograph of the chart (and,
// after the first profile, a test image shown through it, turned by quarter
// turns), marking the chart's corners as the scanner wizard does and
// checking the photograph on Next, and the reference chart beside the
// colours read from the photograph with the checks' messages.  Tests call
// the operations behind the file dialogs (LoadChart, LoadImage) with a path.
#include <cstdint>
#include <string>

#include "framework/dialogs/picture_control_win32.h"
#include "wizard/core/vx_chart_controls_win32.h"
#include "wizard/core/vx_wizard_step.h"
#include "wizard/print/vx_dc_wizard_page_win32.h"
#include "wizard/print/vx_scanner_cropping_page_win32.h"
#include "wizard/print/vx_test_image.h"

class TVxDCWizardData;

// The chart photograph (chart role) or the test image (camera image role).
class TVxDCLoadTestImagePage : public TVxDCWizardPage {
 public:
  TVxDCLoadTestImagePage(TVxProfilingData* data, TQsaObject* owner, bool chartRole);
  ~TVxDCLoadTestImagePage() override = default;

  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  // Releases the picture pages' saved profiles, then goes back.
  void OnBack() override;
  int CanGoNext() override { return imageShown_; }

  // Chart role: a readable RGB picture becomes the chart photograph and the
  // page goes on; otherwise string 90809 or 20704 is shown and it stays.
  QsaStatus LoadChart(const char* path);
  // Camera image role: the picture (null: the stored test image) read at
  // most 800 x 600 at 8 bits, kept as the test image and shown through the
  // profile just made; refused with string 90809 or 700114.
  QsaStatus LoadImage(const char* path);
  // The test image turned by a quarter, then shown.
  QsaStatus Rotate(bool clockwise);

  int16_t LoadItem() const { return loadItem_; }
  int16_t RotateItem(bool clockwise) const { return clockwise ? rotateRightItem_ : rotateLeftItem_; }
  int16_t PreviewItem() const { return previewItem_; }
  const TVxJpegTextButton& RotateButton(bool clockwise) const { return clockwise ? rotateRight_ : rotateLeft_; }
  const VxPreviewSize& Shown() const { return shown_; }
  const std::string& BackgroundName() const { return background_; }

 private:
  QsaStatus Choose();
  QsaStatus ShowImage();
  void Fail(int32_t text);
  void SetBackground(const char* name);

  TVxDCWizardData* camera_;
  VxTestImageRole role_;
  TDisplayDataPictureCntrl preview_;
  TVxJpegTextButton3 load_;
  TVxJpegTextButton rotateLeft_, rotateRight_;
  int16_t previewItem_ = 0, loadItem_ = 0, rotateLeftItem_ = 0, rotateRightItem_ = 0;
  int32_t imageShown_ = 0;
  VxPreviewSize shown_{};
  std::string background_;
};

// The scanner's cropping step on the chart photograph; leaving it with Next
// runs the chart checks, which may make the comparison step available.
class TVxDCCroppingPage : public TVxScannerCroppingPage {
 public:
  // preferences: the corners' "CroppingResults" and the checks' thresholds.
  TVxDCCroppingPage(TVxProfilingData* data, TQsaObject* owner, QsaPropertyTree* preferences);
  ~TVxDCCroppingPage() override = default;

 protected:
  void AfterCrop() override;
};

// Both charts side by side; in advanced mode with the checks' messages,
// one at a time, and a question before going on past a failed check.
class TVxDCCompareAnalyzeChartPage : public TVxDCWizardPage {
 public:
  TVxDCCompareAnalyzeChartPage(TVxProfilingData* data, TQsaObject* owner);
  ~TVxDCCompareAnalyzeChartPage() override = default;

  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  // Only after checks that passed or found something (not after 20704).
  int CanGoNext() override;
  void OnNext() override;

  int16_t PreviousItem() const { return previousItem_; }
  int16_t NextItem() const { return nextItem_; }
  const TVxJpegTextButton& PreviousButton() const { return previous_; }
  const TVxJpegTextButton& NextButton() const { return next_; }
  const TVxStaticTextControl& Counter() const { return counter_; }
  const TVxStaticTextControl& Message() const { return message_; }
  const std::string& BackgroundName() const { return background_; }

 private:
  void Refresh();
  bool Advanced() const;

  TVxDCWizardData* camera_;
  TVxTestChartControl reference_, sample_;
  TVxStaticTextControl counter_, message_;
  TVxJpegTextButton previous_, next_;
  int16_t previousItem_ = 0, nextItem_ = 0;
  int32_t shown_ = 0;
  std::string background_;
};

TVxPageStep* VxMakeChartImagePage(TVxProfilingData* data, TQsaObject* owner);
TVxPageStep* VxMakeCameraCroppingPage(TVxProfilingData* data, TQsaObject* owner);
TVxPageStep* VxMakeChartComparisonPage(TVxProfilingData* data, TQsaObject* owner);
TVxPageStep* VxMakeTestImagePage(TVxProfilingData* data, TQsaObject* owner);
