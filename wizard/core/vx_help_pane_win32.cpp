/*
 * Drives the help pane's controls from a sub folder and a page index. Attach makes the controls;
 * SetFolder then settles the language, counts the pages and shows the first one; the two page
 * methods move currentPage_ and let ShowPage refresh picture, buttons, number and text from it.
 * currentPage_ counts from 0, while the files, the pictures and the number shown count from 1.
 */
#include "wizard/core/vx_help_pane_win32.h"

#include <string>

#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "framework/dialogs/dialog_win32.h"
#include "wizard/core/vx_help_files.h"
#include "wizard/core/vx_jpeg_image_win32.h"
#include "wizard/core/vx_multi_screen_handler.h"

namespace {
constexpr const char* kPagePrefix = "Step";
constexpr const char* kFallbackLanguage = "English";
constexpr QsaRGB kTextBackground{221, 221, 221};
constexpr QsaRGB kPageNumberColor{255, 255, 255};
}  // namespace

TVxHelpPane::TVxHelpPane() : language_(QsaGetStringProperty(VxGetPreferences(), "Language", "English")) {}

QsaStatus TVxHelpPane::Attach(TDialog* dialog, int16_t pictureItem, int16_t textItem, int16_t scrollBarItem,
                              int16_t previousItem, int16_t pageNumberItem, int16_t nextItem, int16_t titleItem,
                              int16_t stepTitleItem) {
  dialog_ = dialog;
  picture_.Create(dialog, pictureItem, "", kVxTextCentred | kVxTextMiddle, 0, "");
  text_.Create(dialog, textItem, "", kVxTextLeft | kVxTextTop | kVxTextWrap, 0, "");
  text_.SetBackColor(kTextBackground);
  text_.SetScrollBarItems(scrollBarItem, 0);
  previous_.Create(dialog, previousItem, "HelpBackButton", "", 0, QsaRect{});
  next_.Create(dialog, nextItem, "HelpNextButton", "", 0, QsaRect{});
  pageNumber_.Create(dialog, pageNumberItem, "0", kVxTextCentred | kVxTextMiddle, 1, "");
  pageNumber_.SetTextStyle(0);
  pageNumber_.SetTextColor(kPageNumberColor);
  title_.Create(dialog, titleItem, QsaGetString(90030), kVxTextMiddle, 1, "");
  title_.SetTextStyle(5);
  stepTitle_.Create(dialog, stepTitleItem, "", kVxTextLeft | kVxTextTop, 1, "");
  stepTitle_.SetTextStyle(4);
  return kQsaOk;
}

// The result ends in a backslash because the step folder does, so callers append a file name
// directly. For the sub folder "Help\Monitor\White\" and "English" it is the base followed by
// "\Screens\English\Help\Monitor\White\".
std::string TVxHelpPane::FolderOf(const std::string& language) const {
  return VxGetScreensFolderBase() + "\\Screens\\" + language + "\\" + subFolder_;
}

std::string TVxHelpPane::HelpFolder() const { return FolderOf(helpLanguage_); }

void TVxHelpPane::SetFolder(const char* stepFolder, const char* deviceFolder) {
  subFolder_ = std::string("Help\\") + deviceFolder + "\\" + stepFolder;
  if (dialog_) dialog_->SetTitle(stepFolder);
  pageCount_ = VxCountHelpPages(FolderOf(language_));
  // Set anew for each step, so that one step's fall back to English does not carry over to the
  // next.
  helpLanguage_ = language_;
  // If English has no pages either, the count stays 0 and both buttons are disabled.
  if (pageCount_ == 0 && language_ != kFallbackLanguage) {
    helpLanguage_ = kFallbackLanguage;
    pageCount_ = VxCountHelpPages(HelpFolder());
  }
  currentPage_ = 0;
  ShowPage();
  // Read only now, since HelpFolder depends on the language settled above.
  stepTitle_.SetText(VxReadHelpText(HelpFolder() + "StepTitle.txt").c_str(), 0);
}

void TVxHelpPane::ShowPage() {
  ShowPicture();
  UpdateButtons();
  pageNumber_.SetText(std::to_string(currentPage_ + 1).c_str(), 0);
  const std::string page = HelpFolder() + kPagePrefix + std::to_string(currentPage_ + 1) + ".txt";
  text_.SetText(VxReadHelpText(page).c_str(), 0);
}

void TVxHelpPane::ShowPicture() {
  // The name holds neither the language nor an extension, as in "Help\Monitor\White\Step1".
  picture_.SetBackgroundImage((subFolder_ + kPagePrefix + std::to_string(currentPage_ + 1)).c_str());
  if (!picture_.HasBackgroundImage()) picture_.SetBackgroundImage("DefaultHelp");
  picture_.Redraw();
}

void TVxHelpPane::UpdateButtons() {
  previous_.SetEnabled(pageCount_ > 0 && currentPage_ > 0);
  // With 3 pages the next button is enabled at the indexes 0 and 1 and disabled at 2.
  next_.SetEnabled(pageCount_ > 0 && currentPage_ < pageCount_ - 1);
  previous_.Redraw();
  next_.Redraw();
}

void TVxHelpPane::PreviousPage() {
  if (!previous_.IsMouseOver()) return;
  --currentPage_;
  ShowPage();
}

void TVxHelpPane::NextPage() {
  if (!next_.IsMouseOver()) return;
  ++currentPage_;
  ShowPage();
}

// The item is ignored, as text_ is the one control here that was given a scroll bar.
void TVxHelpPane::OnScroll(int16_t) { text_.OnScroll(); }
