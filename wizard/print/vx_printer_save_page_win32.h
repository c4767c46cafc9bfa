#pragma once
// The page after measuring: the measured chart, and saving the measured
// values with the chart's device values as a measurement file.  Saving is
// optional.  Once a profile was computed from a saved measurement, the
// page passes itself by, writing the file again on the way forward.  The
// scanner's save page shares it.
#include <cstdint>
#include <string>

#include "colorlib/measure/meas_data.h"
#include "wizard/core/vx_chart_controls_win32.h"
#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/core/vx_wizard_page_win32.h"

class TVxPrinterWizardData;

constexpr int16_t kVxPrinterMeasuringSaveTemplate = 933;

class TVxPrinterMeasuringSavePage : public TVxWizardPage {
 public:
  enum : int16_t { kFirstPreview = 1, kSaveButton = 5, kStatusText = 6 };
  // dialogId: the scanner's save page has its own template.
  TVxPrinterMeasuringSavePage(TQsaObject* owner, TVxPrinterWizardData* data,
                              int16_t dialogId = kVxPrinterMeasuringSaveTemplate);

  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  QsaStatus OnEnterPage(int backwards, TQsaObject* mainWindow) override;

  // The save dialog proposes the dated name; the file gets the device and
  // the measured values of every patch.  20002 when cancelled.
  QsaStatus SaveMeasurement();
  const std::string& StatusText() const { return status_.GetText(); }

 private:
  void ShowPreviews();

  TVxPrinterWizardData* data_;
  std::string programFolder_;
  TVxTestChartControl previews_[4];
  QsaMeasDataPtr partData_[4];
  TVxJpegTextButton3 save_;
  TVxStaticTextControl status_;
};
