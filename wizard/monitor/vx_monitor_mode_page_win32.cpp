/*
 * Lets the user choose the display kind and keeps that choice as two flags in the shared profiling
 * data, not in the page. InitPage builds the controls and shows the stored flags. A click rewrites
 * the flags, and ShowChoice then derives the radio buttons and the picture from them, so both
 * match the data.
 */
#include "wizard/monitor/vx_monitor_mode_page_win32.h"

#include "framework/core/object_list.h"
#include "framework/core/string_tables.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_text_layout.h"

TVxMonitorModeSelectPage::TVxMonitorModeSelectPage(TQsaObject* owner, TVxProfilingData* data)
    : TVxMonitorWizardPage(owner, data, kVxMonitorModeTemplate) {}

QsaStatus TVxMonitorModeSelectPage::InitPage() {
  const QsaStatus status = TVxWizardPage::InitPage();
  if (status) return status;
  // Checked before any control is made, since ShowChoice and the click handlers use data_
  // unchecked.
  if (!data_) return kQsaBadArgument;
  const QsaRect margins{};
  const int32_t labelLayout = kVxTextLeft | kVxTextMiddle;
  // The controls take their rectangles from their items: place first.
  PlaceItem(kLCDItem, 480, 490, 155, 18);
  PlaceItem(kCRTItem, 480, 521, 155, 18);
  PlaceItem(kLaptopItem, 480, 552, 155, 18);
  PlaceItem(kSeparatorItem, 0, 474, 655, 5);
  PlaceItem(kTextItem, 34, 492, 380, 37);
  lcd_.CreateWithLayout(this, kLCDItem, QsaGetString(90426), labelLayout, margins);
  crt_.CreateWithLayout(this, kCRTItem, QsaGetString(90427), labelLayout, margins);
  laptop_.CreateWithLayout(this, kLaptopItem, QsaGetString(90925), labelLayout, margins);
  separator_.Create(this, kSeparatorItem, "", kVxTextLeft, 0, "Separator");  // opaque: the picture is drawn
  text_.Create(this, kTextItem, QsaGetString(90428), kVxTextLeft | kVxTextTop | kVxTextWrap, 1, "");
  text_.SetBold(1);
  // Each time the page is set up, the patch area counts as unknown again.
  data_->patchAreaKnown = 0;
  ShowChoice();
  UpdateNavigation();
  return kQsaOk;
}

void TVxMonitorModeSelectPage::ShowChoice() {
  // The laptop flag counts only together with the LCD flag, so exactly one button is checked.
  const bool laptop = data_->isLCDDisplay && data_->isLaptopDisplay;
  lcd_.SetChecked(data_->isLCDDisplay && !laptop);
  crt_.SetChecked(!data_->isLCDDisplay);
  laptop_.SetChecked(laptop);
  background_ = !data_->isLCDDisplay ? "CRTModeSelection" : laptop ? "LapModeSelection" : "LCDModeSelection";
  // With both flags and isDisplayLt set, the name becomes "VxDLtLapModeSelection".
  if (data_->isDisplayLt) background_ = "VxDLt" + background_;
  SetBackgroundImage(background_.c_str());
}

QsaStatus TVxMonitorModeSelectPage::OnItemClicked(int16_t item) {
  if (item != kLCDItem && item != kCRTItem && item != kLaptopItem) return TVxWizardPage::OnItemClicked(item);
  // A laptop sets both flags, a CRT clears both.
  data_->isLCDDisplay = item != kCRTItem;
  data_->isLaptopDisplay = item == kLaptopItem;
  ShowChoice();
  // Sent after the flags are stored, so that whoever handles it finds the new choice.
  if (GetOwnerWindow()) QsaSendCommand(GetOwnerWindow(), kVxCmdRepublishSteps, 0);
  return kQsaOk;
}

QsaStatus TVxMonitorModeSelectPage::OnItemDoubleClicked(int16_t item) {
  if (item != kLCDItem && item != kCRTItem && item != kLaptopItem) return kQsaOk;
  // No flag is written here: OnNext goes on with the choice already stored.
  OnNext();
  return 1;
}

void TVxMonitorModeSelectPage::OnNext() {
  if (!data_->advancedMode) {
    data_->ApplyEasyModeTargets();
    data_->ApplyStoredCalibration();
  }
  TVxWizardPage::OnNext();
}
