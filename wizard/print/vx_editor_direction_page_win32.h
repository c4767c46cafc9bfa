#pragma once
// The editor's direction page: corrections for the printed output
// ("Printer") or only for the soft proof ("Proof").
#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/core/vx_wizard_page_win32.h"

class TVxEditorWizardData;

constexpr int16_t kVxEditorDirectionTemplate = 981;

class TVxEditorChooseDirection : public TVxWizardPage {
 public:
  enum : int16_t { kExplanation = 1, kProofItem = 2, kPrinterItem = 3, kBothItem = 4 };
  TVxEditorChooseDirection(TQsaObject* owner, TVxEditorWizardData* data);

  // Layout, "EditDirection" normalised, the "Both" button hidden.
  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  // Buttons checked by the direction; background "EditorChooseDirPage" + direction.
  void ShowDirection();
  const char* BackgroundName() const { return background_.c_str(); }

 private:
  TVxEditorWizardData* data_;
  TVxRadioButton3 proof_, printer_, both_;
  TVxStaticTextControl explanation_;
  std::string background_;
};
