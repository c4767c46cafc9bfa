/*
 * Lets the user pick which side of a profile the corrections go to, with the "EditDirection" text
 * of the wizard data as the one state. InitPage normalises that text and a click overwrites it;
 * both then call ShowDirection, which reads it back to set the buttons and the background.
 */
#include "wizard/print/vx_editor_direction_page_win32.h"

#include "framework/core/string_tables.h"
#include "wizard/core/vx_text_layout.h"
#include "wizard/print/vx_editor_wizard_data.h"

TVxEditorChooseDirection::TVxEditorChooseDirection(TQsaObject* owner, TVxEditorWizardData* data)
    : TVxWizardPage(owner, kVxEditorDirectionTemplate), data_(data) {}

QsaStatus TVxEditorChooseDirection::InitPage() {
  const QsaStatus status = TVxWizardPage::InitPage();
  if (status) return status;
  explanation_.Create(this, kExplanation, QsaGetString(92023), kVxTextLeft | kVxTextWrap, 1, "");
  explanation_.SetTextStyle(2);
  PlaceItem(kExplanation, 10, 510, 290, 18);
  const QsaRect margins{};
  proof_.CreateWithLayout(this, kProofItem, QsaGetString(92020), kVxTextLeft | kVxTextMiddle, margins);
  printer_.CreateWithLayout(this, kPrinterItem, QsaGetString(92021), kVxTextLeft | kVxTextMiddle, margins);
  both_.CreateWithLayout(this, kBothItem, QsaGetString(92022), kVxTextLeft | kVxTextMiddle, margins);
  PlaceItem(kProofItem, 315, 510, 300, 18);
  PlaceItem(kPrinterItem, 315, 540, 300, 18);
  PlaceItem(kBothItem, 315, 570, 300, 18);
  // Normalised before ShowDirection, which compares with the exact words "Printer" and "Proof" and
  // would check neither button for another spelling.
  data_->Text("EditDirection") = VxNormalisedDirection(data_->Text("EditDirection"));
  both_.SetVisible(0);
  ShowDirection();
  return kQsaOk;
}

QsaStatus TVxEditorChooseDirection::OnItemClicked(int16_t item) {
  // The hidden "Both" item goes to the base page as well, so a click here stores only "Proof" or
  // "Printer".
  if (item != kProofItem && item != kPrinterItem) return TVxWizardPage::OnItemClicked(item);
  data_->Text("EditDirection") = item == kProofItem ? "Proof" : "Printer";
  ShowDirection();
  return kQsaOk;
}

void TVxEditorChooseDirection::ShowDirection() {
  const std::string& direction = data_->Text("EditDirection");
  printer_.SetChecked(direction == "Printer");
  proof_.SetChecked(direction == "Proof");
  background_ = "EditorChooseDirPage" + direction;
  SetBackgroundImage(background_.c_str());
}
