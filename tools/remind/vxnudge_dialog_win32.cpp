/*
 * Fills the reminder dialog with its texts, entry list and picture, and acts on its two buttons.
 * For the start button, the program name is read from the configuration, joined to the program
 * folder and handed to the installed starter, or to QsaOpenDocument when none is installed. A
 * successful start closes the main window; a failed one shows a message box and leaves the dialog
 * up. The starter is one variable for the whole process, so a replacement stays in force until
 * VxnudgeInstallStarter is called again.
 */
#include "tools/remind/vxnudge_dialog_win32.h"

#include "framework/core/config_file.h"
#include "framework/core/messages.h"
#include "framework/core/string_tables.h"
#include "framework/core/system_services.h"
#include "framework/core/window_services.h"
#include "framework/platform/paths.h"
#include "tools/remind/reminder_list.h"

namespace {

enum : int32_t { kStartItem = 1, kLaterItem = 2, kListItem = 3, kHintItem = 4, kPictureItem = 5, kHeadingItem = 6 };
constexpr QsaRGB kGrey{88, 88, 88};
constexpr const char* kDefaultProgram = "Vxpilot.exe";
constexpr int32_t kTitleText = 90216, kNotStartedText = 90217;

VxProgramStarter installedStarter = nullptr;

// Text of nothing but blanks gives an empty string, which makes VxnudgeProgramName fall back to
// its default.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The message is posted, not sent, so the button's handler returns before the main window deals
// with it.
void CloseMainWindow() { PostMessageA(QsaGetMainWindow(), WM_CLOSE, 0, 0); }

}  // namespace

VxProgramStarter VxnudgeInstallStarter(VxProgramStarter starter) {
  VxProgramStarter previous = installedStarter;
  installedStarter = starter;
  return previous;
}

std::string VxnudgeProgramName(const char* configPath) {
  const TVxConfigFile::Entries entries = TVxConfigFile::ReadEntriesFrom(configPath, "AppFileNamePC");
  // The first entry counts when the name is given more than once; a missing or blank value ends up
  // empty here and so gives the default.
  const std::string name = entries.empty() ? std::string() : Trimmed(entries.front().second);
  return name.empty() ? kDefaultProgram : name;
}

void TVxnudgeDialog::SetItemString(int32_t item, int32_t stringId) {
  const std::string text = QsaGetString(stringId);
  SetItemText(item, text.c_str(), 0);
}

QsaStatus TVxnudgeDialog::OnInitDialog() {
  if (QsaStatus status = TDialog::OnInitDialog()) return status;
  const std::string title = QsaGetString(kTitleText);
  SetTitle(title.c_str());
  SetBackColor(kGrey);
  for (int32_t item : {kListItem, kHintItem, kHeadingItem}) SetItemBackColor(item, kGrey);
  for (int32_t item : {kHeadingItem, kListItem, kHintItem}) SetItemTextColor(item, kQsaWhite);
  SetControlFontSize(kHeadingItem, 18);
  SetControlBold(kListItem, 1);
  SetItemString(kHintItem, 90210);
  SetItemString(kStartItem, 90215);
  SetItemString(kLaterItem, 11058);
  SetItemString(kHeadingItem, 90883);
  const std::string list = entries_ ? BuildReminderList(*entries_) : std::string();
  SetItemText(kListItem, list.c_str(), 0);
  ShowPicture();
  return kQsaOk;
}

void TVxnudgeDialog::ShowPicture() {
  char folder[kQsaPathSize] = {}, screens[kQsaPathSize] = {}, path[kQsaPathSize] = {};
  if (picture_.Attach(this, kPictureItem) != kQsaOk || QsaGetProgramFolder(folder) != kQsaOk) return;
  QsaAppendPathComponent(screens, folder, "Screens");
  QsaAppendPathComponent(path, screens, "RememberImage.jpg");
  picture_.LoadPicture(path);
}

QsaStatus TVxnudgeDialog::StartProfilingProgram() {
  char folder[kQsaPathSize] = {};
  char config[kQsaPathSize] = {};
  const bool inFolder = QsaGetProgramFolder(folder) == kQsaOk;
  if (inFolder) QsaAppendPathComponent(config, folder, "Config");
  const std::string name = VxnudgeProgramName(config);
  char path[kQsaPathSize] = {};
  // Without a program folder, or when the joined path cannot be built, the bare name is passed on,
  // cut to kQsaPathSize - 1 characters if it is longer.
  if (!inFolder || QsaAppendPathComponent(path, folder, name.c_str()) != kQsaOk)
    std::snprintf(path, sizeof path, "%s", name.c_str());
  const VxProgramStarter start = installedStarter ? installedStarter : QsaOpenDocument;
  if (start(path) == kQsaOk) {
    CloseMainWindow();
    return kQsaOk;
  }
  // The reminder stays; the user learns which program did not start.
  const std::string text = QsaFillInString(QsaGetString(kNotStartedText), {path});
  const std::string title = QsaGetString(kTitleText);
  QsaMessageBox(text.c_str(), kQsaBoxError, title.c_str(), GetHWND(), 0);
  // The box has already reported the failure, so the command counts as handled.
  return kQsaOk;
}

QsaStatus TVxnudgeDialog::OnCommand(TQsaEvent* event, int32_t item) {
  switch (item) {
    case kStartItem: return StartProfilingProgram();
    case kLaterItem: CloseMainWindow(); return kQsaOk;
    default: return TDialog::OnCommand(event, item);
  }
}
