/*
 * Chooses the profile to edit and shows its facts above the state of the display profile. A pick
 * in the list and a file from the dialog both end in ChooseFile, which checks, lists, remembers
 * and loads the file. LoadEditedProfile fills the wizard data and facts_, and UpdateProfileDisplay
 * turns them into texts. The "EditedProfileLoaded" value ties the parts together: it decides
 * whether the facts are visible, whether the list returns to the loaded entry and whether Next is
 * open. OnEnterPage loads the earlier choice again and leaves a refusal for OnTimer to show.
 */
#include "wizard/print/vx_editor_load_page_win32.h"

#include <cstdio>
#include <utility>

#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/platform_services.h"
#include "framework/core/string_tables.h"
#include "framework/platform/color_folder.h"
#include "framework/platform/file_kinds.h"
#include "framework/platform/file_selection.h"
#include "framework/platform/paths.h"
#include "wizard/core/vx_file_messages.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_text_layout.h"
#include "wizard/print/vx_editor_wizard_data.h"

namespace {

enum : int32_t {
  kTextTitle = 91050,
  kTextChooseFile = 91081,
  kTextChooserCaption = 91083,
  kTextFile = 91087,
  kTextNoDisplayProfile = 91026,
  kTextForeignDisplay = 91027,
  kTextDisplayUpToDate = 91019,
  kTextDisplayOld = 91028,
};
// The preferences subtree of the recent list: FillProfiles reads it and Close writes it back.
constexpr char kRecentProfiles[] = "RecentEditorProfiles";

// Each text: item, top, left, height, width, string (0: a value).
struct TextLayout {
  int16_t item;
  int32_t top, left, height, width, text;
};
// Item n uses the control texts_[n - 1], so the numbers run from 1 without a gap. Items below 20,
// apart from the title, are the facts of the loaded profile, which UpdateProfileDisplay hides and
// clears; items from 20 on stay visible without one.
constexpr TextLayout kTexts[] = {
    {1, 231, 50, 18, 175, kTextTitle}, {2, 290, 50, 18, 110, 91084},  {3, 290, 160, 18, 220, 0},
    {4, 310, 50, 18, 110, 91085},      {5, 310, 160, 18, 220, 0},     {6, 330, 50, 18, 110, 91086},
    {7, 330, 160, 18, 220, 0},         {8, 290, 390, 18, 110, 91088}, {9, 290, 500, 18, 150, 0},
    {10, 310, 390, 18, 110, 91089},    {11, 310, 500, 18, 150, 0},    {12, 330, 390, 18, 110, 91040},
    {13, 330, 500, 18, 150, 0},        {14, 350, 50, 18, 110, 91042}, {15, 350, 160, 18, 220, 0},
    {16, 370, 50, 18, 110, 91043},     {17, 370, 160, 18, 450, 0},    {18, 515, 50, 18, 175, kTextFile},
    {19, 533, 50, 18, 500, 0},         {20, 495, 50, 18, 260, kTextChooserCaption},
    {21, 570, 120, 18, 400, 0},        {22, 590, 120, 36, 500, 0}};

std::string UnitText(int32_t id) { return QsaGetString(id); }

std::string SignatureText(uint32_t signature) {
  // Four characters and the terminator. The result is a string of its own, so nothing refers to
  // this buffer after the return.
  char text[5] = {};
  return QsaSignatureToString(signature, text);
}

// A profile of another kind is told what can be edited; a file that does
// not read as a profile is named with its fault.
std::string RefusalOf(QsaStatus status, const char* path) {
  if (status == kVxNotEditableProfile) return VxNotEditableRefusal(path);
  return VxProfileRefusal(status, path, kVxTextChooseAnotherProfile);
}

}  // namespace

TVxEditorLoadProfilePage::TVxEditorLoadProfilePage(TQsaObject* owner, TVxEditorWizardData* data)
    : TVxWizardPage(owner, kVxEditorLoadTemplate), data_(data) {}

QsaStatus TVxEditorLoadProfilePage::InitPage() {
  const QsaStatus status = TVxWizardPage::InitPage();
  if (status) return status;
  // The texts come first, because the status and profile displays below write into these controls.
  LayoutTexts();
  displayPicture_.Create(this, kDisplayPicture, "MonitorProfileFailure");
  PlaceItem(kDisplayPicture, 50, 560, 60, 47);
  PlaceItem(kChooserItem, 327, 489, 300, 30);
  FillProfiles();
  // ShowDisplayProfileStatus only reads the result of this check, so the check has to run before
  // it.
  displayStatus_.CheckScreen(-1);
  ShowDisplayProfileStatus();
  SetBackgroundImage("DCLoadProfilePageLoaded");
  UpdateProfileDisplay();
  return kQsaOk;
}

// The editable printer profiles of the colour folder, then the recently
// edited ones (newest first), and the loaded one selected.
void TVxEditorLoadProfilePage::FillProfiles() {
  // Set before the list gets the collector, so the list never works with an unfiltered one.
  collector_.SetFilter(IsEditablePrinterProfileHeader);
  profiles_.Attach(this, kChooserItem);
  profiles_.SetCollector(&collector_);
  if (QsaPropertyTree* preferences = VxGetPreferences())
    recent_.Load(QsaGetOrAddSubTree(preferences, kRecentProfiles));
  for (int32_t i = recent_.GetCount() - 1; i >= 0; --i) profiles_.AddFile(recent_.Get(i), nullptr, nullptr);
  if (data_->Int("EditedProfileLoaded") == 1) SelectLoadedProfile();
}

// A loaded file that the list does not hold, such as one from another folder, is added and then
// selected. If it cannot be added, the loaded flag drops to 0, which closes Next. InitPage
// therefore fills the list before UpdateProfileDisplay reads the flag.
void TVxEditorLoadProfilePage::SelectLoadedProfile() {
  const char* path = data_->EditedPath().path;
  if (profiles_.SelectFile(path) == kQsaOk) return;
  int32_t entry = 0;
  if (profiles_.AddFile(path, &entry, nullptr) == kQsaOk)
    profiles_.Select(entry);
  else
    data_->Int("EditedProfileLoaded") = 0;
}

// Files chosen on this page reach the preferences only here; without preferences the recent list
// is not kept.
void TVxEditorLoadProfilePage::Close() {
  if (QsaPropertyTree* preferences = VxGetPreferences())
    recent_.Save(QsaGetOrAddSubTree(preferences, kRecentProfiles));
  TVxWizardPage::Close();
}

void TVxEditorLoadProfilePage::LayoutTexts() {
  for (const TextLayout& t : kTexts) {
    TVxStaticTextControl& control = texts_[t.item - 1];
    control.Create(this, t.item, t.text ? QsaGetString(t.text) : "", kVxTextLeft, 1, "");
    if (!t.text || t.item == kTitle) control.SetBold(1);
    // The table gives top before left and height before width, while PlaceItem takes left, top,
    // width, height. The first row, 231, 50, 18, 175, becomes 50, 231, 175, 18.
    PlaceItem(t.item, t.left, t.top, t.width, t.height);
  }
  // A long path keeps its drive and its file name on the one line.
  texts_[kPath - 1].SetLayoutFlags(kVxTextLeft | kVxTextElideMiddle);
  // What the display profile's state means and what to do: two lines.
  texts_[kDisplayMessage - 1].SetLayoutFlags(kVxTextLeft | kVxTextTop | kVxTextWrap);
}

void TVxEditorLoadProfilePage::SetValue(int16_t item, const std::string& text) {
  texts_[item - 1].SetText(text.c_str(), 1);
}

std::string TVxEditorLoadProfilePage::TextOf(int16_t item) { return texts_[item - 1].GetText(); }

void TVxEditorLoadProfilePage::ShowDisplayProfileStatus() {
  // The good picture needs all three conditions, while the message below names the first one that
  // fails. A readable, current profile from another maker thus gets the failure picture and the
  // text for a foreign profile.
  const bool good = displayStatus_.readable && displayStatus_.madeByUs && displayStatus_.IsUpToDate();
  displayPicture_.SetImage(good ? "MonitorProfileGood" : "MonitorProfileFailure");
  SetValue(kDisplayDescription, displayStatus_.readable ? displayStatus_.GetDescription()
                                                        : VxDamagedDisplayProfileName(displayStatus_));
  const int32_t message = !displayStatus_.readable  ? kTextNoDisplayProfile
                          : !displayStatus_.madeByUs ? kTextForeignDisplay
                          : displayStatus_.IsUpToDate() ? kTextDisplayUpToDate
                                                        : kTextDisplayOld;
  SetValue(kDisplayMessage, VxDisplayProfileText(displayStatus_, message));
  texts_[kDisplayMessage - 1].SetBold(1);
}

void TVxEditorLoadProfilePage::UpdateProfileDisplay() {
  const bool loaded = data_->Int("EditedProfileLoaded") != 0;
  for (const TextLayout& t : kTexts)
    if (t.item != kTitle && t.item < 20) texts_[t.item - 1].SetVisible(loaded);
  // The values are emptied even when nothing is loaded, so no fact of an earlier profile lingers
  // in the hidden controls.
  for (const TextLayout& t : kTexts)
    if (!t.text && t.item < 20) SetValue(t.item, "");
  if (!loaded) return;
  const QsaICCHeader& h = facts_.header;
  SetValue(kPath, data_->EditedPath().path);
  SetValue(kDescription, facts_.description);
  QsaDateTime date{h.date[0], h.date[1], h.date[2], h.date[3], h.date[4], h.date[5]};
  char dateText[128] = {};
  QsaFormatDate(&date, dateText);
  SetValue(kDate, dateText);
  const int32_t type = data_->Int("EditedProfileDeviceType");
  const int32_t kind = VxProfileKindString(type, data_->Int("EditedProfileMultiColor"));
  // A kind of 0 means there is no string for it, and the signature of the device class stands in,
  // for example "prtr" for a printer profile.
  SetValue(kKind, kind ? QsaGetString(kind) : SignatureText(h.deviceClass));
  SetValue(kSpace, SignatureText(h.colorSpace));
  SetValue(kSize, VxProfileSizeText(h.size, UnitText));
  // A creator of 0 is shown as an empty text instead of four zero bytes.
  SetValue(kCreator, h.creator ? SignatureText(h.creator) : "");
  SetValue(kVersion, VxProfileVersionText(h.version));
  SetValue(kCopyright, facts_.copyright);
}

// One call fills both the wizard data and facts_, which UpdateProfileDisplay reads side by side.
// The owner window, if there is one, is asked to list the steps again whatever the status.
QsaStatus TVxEditorLoadProfilePage::LoadEditedProfile(const QsaProfileLocation* location) {
  const QsaStatus status = VxLoadEditedProfile(location, data_, &facts_);
  if (GetOwnerWindow()) QsaSendCommand(GetOwnerWindow(), kVxCmdRepublishSteps, 0);
  return status;
}

// Takes the choice from path to loaded profile. The file is checked before it enters the list, so
// one refused by the check is neither listed nor remembered.
QsaStatus TVxEditorLoadProfilePage::ChooseFile(const char* path) {
  QsaStatus status = VxCheckChosenProfileFile(path);
  if (!status) {
    int32_t entry = 0;
    if (profiles_.AddFile(path, &entry, nullptr) == kQsaOk) profiles_.Select(entry);
    recent_.Add(path);
    QsaProfileLocation location{};
    // A location made of the path alone, its other fields zero; snprintf cuts a longer path to the
    // field and terminates it.
    std::snprintf(location.path, sizeof location.path, "%s", path);
    status = LoadEditedProfile(&location);
  }
  if (!status) {
    UpdateProfileDisplay();
    // The held test image goes with each newly chosen profile. Its slot is set to null right
    // after, so later code does not reach the disposed pixmap.
    QsaDisposePixmap(data_->Pixmap("TestImage"));
    data_->Pixmap("TestImage") = nullptr;
  } else if (status != kQsaCancelled) {
    // A cancelled load is the user's own doing and gets no box.
    QsaMessageBox(RefusalOf(status, path).c_str(), kQsaBoxError, nullptr, GetHWND(), 1);
  }
  // The list may still point at the refused file, so after a failure the selection goes back to
  // the profile that is loaded.
  if (status && data_->Int("EditedProfileLoaded")) SelectLoadedProfile();
  UpdateNavigation();
  return status;
}

// The leading entry asks for another file; any other is a listed profile.
QsaStatus TVxEditorLoadProfilePage::ChooseListedProfile() {
  char path[kQsaPathSize] = {};
  if (profiles_.GetSelectedPath(path) == kQsaOk) return ChooseFile(path);
  TSelectDstSrcFileDialog dialog;
  dialog.Init("", QsaGetString(kTextChooseFile), kQsaKindProfile, GetHWND(), QsaGetColorFolderPath(),
              "TVxEditorLoadProfilePage", VxGetPreferences());
  if (dialog.SelectSource(GetHWND()) != kQsaOk) {  // cancelled: nothing changes, nothing is shown
    // The click left the list on its leading entry, so the selection returns to the loaded
    // profile.
    if (data_->Int("EditedProfileLoaded")) SelectLoadedProfile();
    return kQsaCancelled;
  }
  dialog.GetFile(path);
  return ChooseFile(path);
}

QsaStatus TVxEditorLoadProfilePage::OnItemClicked(int16_t item) {
  if (item != kChooserItem) return TVxWizardPage::OnItemClicked(item);
  // The status is dropped on purpose: ChooseFile has already told the user of a failure, and the
  // click itself was handled.
  ChooseListedProfile();
  return kQsaOk;
}

// The profile chosen last time loads again; the steps it opens are listed.
// A file damaged since is refused by its name over the page once it is
// shown (OnTimer), and nothing stays loaded.
QsaStatus TVxEditorLoadProfilePage::OnEnterPage(int, TQsaObject*) {
  // An empty path means no profile was chosen before, so there is nothing to load again.
  if (!data_->EditedPath().path[0]) return kQsaOk;
  const QsaStatus status = LoadEditedProfile(&data_->EditedPath());
  // Only a damaged file leaves a refusal to be shown; the page is entered with kQsaOk in each
  // case.
  if (!VxProfileFileDamaged(status)) return kQsaOk;
  data_->Int("EditedProfileLoaded") = 0;
  reopenRefusal_ = RefusalOf(status, data_->EditedPath().path);
  return kQsaOk;
}

QsaStatus TVxEditorLoadProfilePage::OnTimer(TQsaEvent* event) {
  if (!reopenRefusal_.empty()) {
    const std::string refusal = std::move(reopenRefusal_);  // told once: the box's loop ticks again
    // A moved-from string has no specified content, so it is cleared to make the test above fail
    // at the next tick.
    reopenRefusal_.clear();
    QsaMessageBox(refusal.c_str(), kQsaBoxError, nullptr, GetHWND(), 1);
  }
  return TVxWizardPage::OnTimer(event);
}

// Without a usable display profile the previews fall back to plain RGB:
// Next asks before going on (OnNext).
int TVxEditorLoadProfilePage::CanGoNext() { return data_->Int("EditedProfileLoaded") ? 1 : 0; }

void TVxEditorLoadProfilePage::OnNext() {
  // Leaving without the base call keeps the wizard on this page. The flag for having told the user
  // is in the wizard data and passed by address, so it does not depend on the life of this page.
  if (!VxGoOnWithDisplayProfile(displayStatus_, GetHWND(), &data_->toldDamagedDisplayProfile)) return;
  TVxWizardPage::OnNext();
}
