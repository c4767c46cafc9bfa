#pragma once
// The printer wizard's separation page: eight picture buttons, one per
// printing technology; a click chooses the technology (its separation and
// description), a double click also goes on to the next page.
#include <string>

#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/core/vx_wizard_page_win32.h"

class TVxPrinterWizardData;

constexpr int16_t kVxPrinterSeparationTemplate = 930;

class TVxPrinterSeparationPage : public TVxWizardPage {
 public:
  enum : int16_t { kFirstButton = 1, kFirstLabel = 9, kNoteItem = 17, kTechnologies = 8 };
  TVxPrinterSeparationPage(TQsaObject* owner, TVxPrinterWizardData* data);

  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  QsaStatus OnItemDoubleClicked(int16_t item) override;
  // Button i is checked exactly for printer type i.
  void UpdateButtons();

 private:
  TVxPrinterWizardData* data_;
  TVxJpegTextButton buttons_[kTechnologies];
  TVxStaticTextControl labels_[kTechnologies];
  TVxStaticTextControl note_;
};
