/*
 * Offers eight printing technologies as picture buttons with labels and keeps the choice in the
 * wizard data. The button index, the label index and the stored printer type are the same number,
 * so the order of the tables matters. A click stores the type, refreshes the buttons and applies
 * the separation that goes with it.
 */
#include "wizard/print/vx_printer_separation_page_win32.h"

#include <string>

#include "framework/core/string_tables.h"
#include "wizard/core/vx_text_layout.h"
#include "wizard/print/vx_printer_wizard_data.h"

namespace {

constexpr int32_t kColumns[] = {33, 182, 331, 480};
// The grid has four columns and two rows, and each label starts where its button ends: 92 + 154 =
// 246. Button 6 falls in column 6 % 4 = 2 and row 6 / 4 = 1, at 331, 271.
constexpr int32_t kButtonTop[] = {92, 271}, kLabelTop[] = {246, 425};
constexpr int32_t kButtonWidth = 149, kButtonHeight = 154, kLabelHeight = 20;
constexpr int32_t kLabelStrings[] = {90602, 90601, 90600, 90598, 90597, 90595, 90596, 90599};

}  // namespace

TVxPrinterSeparationPage::TVxPrinterSeparationPage(TQsaObject* owner, TVxPrinterWizardData* data)
    : TVxWizardPage(owner, kVxPrinterSeparationTemplate), data_(data) {}

QsaStatus TVxPrinterSeparationPage::InitPage() {
  const QsaStatus status = TVxWizardPage::InitPage();
  if (status) return status;
  for (int16_t i = 0; i < kTechnologies; ++i) {
    const std::string label = QsaGetString(kLabelStrings[i]);
    labels_[i].Create(this, kFirstLabel + i, label.c_str(), kVxTextCentred | kVxTextMiddle, 1, "");
    labels_[i].SetTextStyle(2);
    PlaceItem(kFirstLabel + i, kColumns[i % 4], kLabelTop[i / 4], kButtonWidth, kLabelHeight);
  }
  const QsaRect margins{};
  for (int16_t i = 0; i < kTechnologies; ++i) {
    buttons_[i].Create(this, kFirstButton + i, VxPrinterTechnologyOf(i)->buttonPicture, "", 1, margins);
    PlaceItem(kFirstButton + i, kColumns[i % 4], kButtonTop[i / 4], kButtonWidth, kButtonHeight);
  }
  note_.Create(this, kNoteItem, "", kVxTextLeft, 1, "");
  PlaceItem(kNoteItem, 20, 510, 500, 16);
  SetBackgroundImage("SeparationPage");
  UpdateNavigation();
  UpdateButtons();
  return kQsaOk;
}

void TVxPrinterSeparationPage::UpdateButtons() {
  // A stored type outside 0 to 7 leaves all the buttons unchecked.
  for (int16_t i = 0; i < kTechnologies; ++i) buttons_[i].SetChecked(data_->printerType == i);
}

QsaStatus TVxPrinterSeparationPage::OnItemClicked(int16_t item) {
  if (item < kFirstButton || item >= kFirstButton + kTechnologies) return TVxWizardPage::OnItemClicked(item);
  // Item 4 gives type 3. The type must be stored first, because UpdateButtons and ApplyPrinterType
  // both read it from the data.
  data_->printerType = item - kFirstButton;
  UpdateButtons();
  data_->ApplyPrinterType();
  return kQsaOk;
}

// Sets no type itself; the page is left with the type OnItemClicked stored.
QsaStatus TVxPrinterSeparationPage::OnItemDoubleClicked(int16_t item) {
  if (item < kFirstButton || item >= kFirstButton + kTechnologies) return TVxWizardPage::OnItemDoubleClicked(item);
  RequestNext();
  return kQsaOk;
}
