#pragma once
// The camera wizard's chart pages after the photograph was loaded: marking
// the chart's corners as the scanner wizard does and checking the
// photograph on Next, and the reference chart beside the colours read from
// the photograph with the checks' messages.
#include <cstdint>
#include <string>

#include "wizard/core/vx_chart_controls_win32.h"
#include "wizard/core/vx_wizard_step.h"
#include "wizard/print/vx_dc_wizard_page_win32.h"
#include "wizard/print/vx_scanner_cropping_page_win32.h"

class TVxDCWizardData;

// The scanner's cropping step on the chart photograph; leaving it with Next
// runs the chart checks, which may make the comparison step available.
class TVxDCCroppingPage : public TVxScannerCroppingPage {
 public:
  // preferences: the corners' "CroppingResults" and the checks' thresholds.
  TVxDCCroppingPage(TVxProfilingData* data, TQsaObject* owner, QsaPropertyTree* preferences);
  ~TVxDCCroppingPage() override = default;

 protected:
  void AfterCrop() override;
  // The camera's chart checks judge the photograph (AfterCrop), its
  // reference is the camera chart's own.
  bool TakesTheScannedWhite() override { return true; }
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

TVxPageStep* VxMakeCameraCroppingPage(TVxProfilingData* data, TQsaObject* owner);
TVxPageStep* VxMakeChartComparisonPage(TVxProfilingData* data, TQsaObject* owner);
