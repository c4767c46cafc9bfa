/*
 * Shows the adjustments made and writes either the edited profile or only the adjustments to disk.
 * Clicks arrive in OnItemClicked. Both profile buttons end in SaveTo: save-over brings the edited
 * file's path and the typed name, Save as a chosen path and a name derived from that file. SaveTo
 * leaves the writing to VxSaveEditedProfile and then brings the name field and the saved-place
 * text into line with the result. SaveVariationSet writes the adjustments as a property tree and
 * leaves the name field and the saved-place text alone.
 */
#include "wizard/print/vx_editor_done_page_win32.h"

#include <windows.h>

#include <cstdio>
#include <memory>

#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/property_text.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "framework/platform/color_folder.h"
#include "framework/platform/file_kinds.h"
#include "framework/platform/file_selection.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"
#include "framework/platform/save_failure.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_profile_install.h"
#include "wizard/core/vx_profile_namer.h"
#include "wizard/core/vx_text_layout.h"
#include "wizard/print/vx_editor_save.h"
#include "wizard/print/vx_editor_wizard_data.h"

namespace {

constexpr int32_t kTextReplaceFile = 92040;
constexpr int32_t kTextSaveAsTitle = 95001;  // the caption of every wizard's Save as
constexpr int32_t kTextSavedToFile = 90748;  // where the profile went, as every wizard says it

// Label string, label rectangle (left, top, width) and value rectangle of
// each adjustment, in the order of "Variations".
struct ValueLayout {
  int32_t label, left, top, labelWidth, valueLeft;
};
// Row i shows variation i, so the rows keep the order of the values even though the string numbers
// do not: the fourth row is 92038 and the sixth 92036. The first three rows form the left column,
// the other four the right one.
constexpr ValueLayout kValues[kVxVariationCount] = {
    {92033, 77, 315, 130, 207}, {92034, 77, 333, 130, 207}, {92035, 77, 351, 130, 207},
    {92038, 310, 315, 240, 550}, {92039, 310, 333, 240, 550}, {92036, 310, 351, 240, 550},
    {92037, 310, 369, 240, 550}};

}  // namespace

TVxEditorProfilingDonePage::TVxEditorProfilingDonePage(TQsaObject* owner, TVxEditorWizardData* data)
    : TVxWizardPage(owner, kVxEditorDoneTemplate), data_(data) {}

QsaStatus TVxEditorProfilingDonePage::InitPage() {
  const QsaStatus status = TVxWizardPage::InitPage();
  if (status) return status;
  PlaceItem(kNameItem, 77, 455, 350, 19);
  texts_[0].Create(this, kNameLabel, QsaGetString(92024), kVxTextLeft, 1, "");
  texts_[0].SetTextStyle(9);
  PlaceItem(kNameLabel, 77, 432, 350, 18);
  texts_[1].Create(this, kSummaryTitle, QsaGetString(91120), kVxTextLeft, 1, "");
  texts_[1].SetBold(1);
  PlaceItem(kSummaryTitle, 77, 231, 175, 18);
  savedPlace_.Create(this, kSavedPlaceItem, "", kVxTextLeft | kVxTextWrap, 1, "");
  // Below the name field down to the buttons' end: eight lines, for a long
  // name whole with its folder.
  PlaceItem(kSavedPlaceItem, 77, 481, 350, 135);
  LayoutValues();
  const QsaRect margins{2, 2, 2, 2};
  saveOver_.CreateButton3(this, kSaveOverItem, QsaGetString(92031), margins);
  saveAs_.CreateButton3(this, kSaveAsItem, QsaGetString(92032), margins);
  saveAdjustments_.CreateButton3(this, kSaveAdjustmentsItem, QsaGetString(92030), margins);
  PlaceItem(kSaveOverItem, 445, 479, 190, 44);
  PlaceItem(kSaveAsItem, 445, 525, 190, 44);  // below the save-over button
  PlaceItem(kSaveAdjustmentsItem, 445, 572, 190, 44);
  saveAdjustments_.SetVisible(data_->Int("EditedProfileIsOutputProfile") != 0);
  SetBackgroundImage("EditorDonePage");
  // Tested once, as the page is set up. Save as is not tied to this test, so a write-protected
  // file can still be saved elsewhere.
  saveOver_.SetEnabled(QsaCanWriteFile(data_->EditedPath().path));
  UpdateNavigation();
  if (GetOwnerWindow()) QsaSendCommand(GetOwnerWindow(), kVxCmdResumePolling, 0);
  SetItemText(kNameItem, data_->Text("EditedProfileInternalName").c_str(), 0);
  return kQsaOk;
}

// Pair i takes items 4 + 2i and 5 + 2i and the controls texts_[2 + 2i] and texts_[3 + 2i]; the
// first two controls are the name label and the summary title. For the last pair, i = 6, that
// gives items 16 and 17 and controls 14 and 15, which ends just below kSaveOverItem (18) and fills
// the array of 16. Another variation needs room in both.
void TVxEditorProfilingDonePage::LayoutValues() {
  for (int i = 0; i < kVxVariationCount; ++i) {
    const ValueLayout& v = kValues[i];
    const int16_t label = int16_t(kFirstValueItem + 2 * i), value = int16_t(label + 1);
    char number[16];
    std::snprintf(number, sizeof number, "%d", int(data_->Variations()[i]));
    texts_[2 + 2 * i].Create(this, label, QsaGetString(v.label), kVxTextLeft, 1, "");
    texts_[3 + 2 * i].Create(this, value, number, kVxTextLeft, 1, "");
    texts_[3 + 2 * i].SetBold(1);
    PlaceItem(label, v.left, v.top, v.labelWidth, 18);
    PlaceItem(value, v.valueLeft, v.top, 50, 18);
  }
}

std::string TVxEditorProfilingDonePage::NameText() {
  char name[2048] = {};
  GetItemText(kNameItem, name, sizeof name);
  return name;
}

void TVxEditorProfilingDonePage::CheckNameField() {
  std::string name = NameText();
  DWORD start = 0, end = 0;
  SendDlgItemMessageA(GetHWND(), kNameItem, EM_GETSEL, WPARAM(&start), LPARAM(&end));
  size_t caret = end;
  // A clean name ends the call here. This also ends the chain of notifications that setting the
  // text below starts, one forbidden character for each round.
  if (!VxRemoveForbiddenNameCharacter(&name, &caret)) return;
  // Put back through the window, which notifies again for the next one.
  SetDlgItemTextA(GetHWND(), kNameItem, name.c_str());
  // Replacing the text of an edit control puts its caret at the start, so the caret, handed to the
  // removal by address, is set again for the user to type on.
  SendDlgItemMessageA(GetHWND(), kNameItem, EM_SETSEL, caret, caret);
  QsaBeep(1);
}

QsaStatus TVxEditorProfilingDonePage::OnItemClicked(int16_t item) {
  QsaStatus status = kQsaOk;
  if (item == kSaveAdjustmentsItem) {
    SaveVariationSet();
    return kQsaOk;
  }
  // A change of the name field arrives here like a click, which is how typed and pasted text gets
  // checked.
  if (item == kNameItem) {
    CheckNameField();
    return kQsaOk;
  }
  if (item == kSaveOverItem) return SaveOver();
  if (item != kSaveAsItem) return TVxWizardPage::OnItemClicked(item);
  std::string destination;
  // Without a chosen file the dialog's status goes back to the caller, and nothing is written or
  // renamed.
  status = ChooseSaveLocation(&destination);
  if (status) return status;
  // Named as the file chosen, as every wizard's Save as names its profile.
  char name[kQsaPathSize] = {};
  VxProfileDescription(QsaGetFileName(destination.c_str()), name, sizeof name);
  return SaveTo(destination.c_str(), name);
}

QsaStatus TVxEditorProfilingDonePage::SaveOver() {
  const char* path = data_->EditedPath().path;
  // The string is used as a format with the bare file name as its one argument, so every
  // translation must keep exactly one %s and no other conversion.
  std::string question = QsaGetString(kTextReplaceFile);
  char text[2048];
  std::snprintf(text, sizeof text, question.c_str(), QsaGetFileName(path));
  // The second button is the default, so pressing Enter by reflex does not replace the file.
  if (QsaMessageBox(text, kQsaBoxYesNo, nullptr, GetHWND(), kQsaSecondButtonDefault) != kQsaOk) return kQsaAnsweredNo;
  return SaveTo(path, NameText());
}

QsaStatus TVxEditorProfilingDonePage::SaveTo(const char* destination, const std::string& name) {
  const QsaStatus status = VxSaveEditedProfile(data_, name.c_str(), destination);
  if (status) {
    // Cleared before the error box opens, so the page behind the box does not name the place of an
    // earlier save.
    savedPlace_.SetText("", 1);
    return QsaShowSaveFailure(destination, status, GetHWND());
  }
  // After a save-over the field already holds this name and is left alone; writing it again would
  // only notify and move the caret. After Save as the name comes from the file and usually
  // differs.
  if (name != NameText()) SetItemText(kNameItem, name.c_str(), 0);
  // The measure is that of the control itself, so the text is judged by the room it really has on
  // the page.
  const auto shownWhole = [this](const std::string& text) { return savedPlace_.ShowsWhole(text); };
  savedPlace_.SetText(VxSavedProfileText(kTextSavedToFile, destination, "", shownWhole).c_str(), 1);
  return kQsaOk;
}

// Writes *destination only when a file was chosen; on any other status it keeps what the caller
// had in it.
QsaStatus TVxEditorProfilingDonePage::ChooseSaveLocation(std::string* destination) {
  const std::string proposed = VxProposedProfileFileName(NameText());
  TSelectDstSrcFileDialog dialog;
  dialog.Init(proposed.c_str(), QsaGetString(kTextSaveAsTitle), kQsaKindProfile, GetHWND(), QsaGetColorFolderPath(),
              "TVxEditProfileLocation", VxGetPreferences());
  const QsaStatus status = dialog.SelectDestination(GetHWND());
  if (status) return status;
  char path[kQsaPathSize] = {};
  dialog.GetFile(path);
  *destination = path;
  return kQsaOk;
}

QsaStatus TVxEditorProfilingDonePage::SaveVariationSet() {
  // The deleter frees the whole tree on each way out, the cancelled dialog included.
  std::unique_ptr<QsaPropertyTree, void (*)(QsaPropertyTree*)> tree(
      VxVariationSetTree(data_->Variations()), [](QsaPropertyTree* t) { QsaDisposePropertyTree(t, true); });
  if (!tree) return kQsaOutOfMemory;
  const std::string edits = VxVariationSetFolder();
  TSelectDstSrcFileDialog dialog;
  dialog.Init("", QsaGetString(92030), kQsaKindText, GetHWND(), edits.c_str(), "EditorVariationSetLocation",
              VxGetPreferences());
  QsaStatus status = dialog.SelectDestination(GetHWND());
  if (status) return status;
  char path[kQsaPathSize] = {};
  dialog.GetFile(path);
  // The file is written first, as an argument, and its status passes through the failure box. Only
  // kQsaOk coming out of both marks the edits as saved.
  status = QsaShowSaveFailure(path, QsaWritePropertyTreeToFile(tree.get(), path), GetHWND());
  if (status == kQsaOk) data_->NoteEditsSaved();  // the adjustments make the profile again
  return status;
}
