/*
 * Implements the program's main object: it answers the basic commands, opens files from a command
 * line, and owns the two preference trees between Start and Shutdown. A quit asked for inside a
 * nested message loop is only noted in quitPending_ and carried out by CarryOutPendingQuit once
 * the program's own loop is back. Names, version and About text are written into buffers the
 * caller supplies.
 */
#include "framework/core/main_object.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/core/memory.h"
#include "framework/core/menu_update.h"
#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/string_tables.h"
#include "framework/dialogs/gui_settings.h"
#include "framework/platform/text_utils.h"

namespace {
TMainObj* gMainObject;
constexpr const char* kRightsNotice = "\nCopyright (C) Kesa. All rights reserved.";

// Appends piece when the text stays within size - 1 characters.
void AppendIfFits(char* buffer, size_t size, const char* piece) {
  size_t used = std::strlen(buffer);
  size_t length = std::strlen(piece);
  // The piece goes in whole or not at all: with size 10 and 6 characters used, 3 more fit beside
  // the terminator and 4 do not.
  if (used + length < size) std::memcpy(buffer + used, piece, length + 1);
}

constexpr int32_t kTextSettingsNotSaved = 95020;

// The user's preferences that the registry did not take are told, with
// where and the system's error.  The machine's are written back only where
// the user may change them (an administrator), so their failure is not.
void ShowPreferencesFailure(const char* name, QsaStatus status) {
  if (status == kQsaOk) return;
  // Statuses are negative here, so the sign is turned for display: -5 is shown as 5.
  const std::string text = QsaFillInString(QsaGetString(kTextSettingsNotSaved),
                                           {name, QsaUserPreferencePlace(name), std::to_string(-status)});
  QsaMessageBox(text.c_str(), kQsaBoxError, nullptr, nullptr, 0);
}
}  // namespace

// Registers the object both as the main object and as the head of the object list, so constructing
// it is enough to make it reachable.
TMainObj::TMainObj() {
  gMainObject = this;
  QsaSetFirstObject(this);
  SetName("KesaApp");
}

TMainObj::~TMainObj() {
  QsaDisposePropertyTree(userPreferences_, true);
  QsaDisposePropertyTree(machinePreferences_, true);
  // A main object constructed later has taken this place and keeps it.
  if (gMainObject == this) gMainObject = nullptr;
}

TMainObj* TMainObj::GetMainObject() { return gMainObject; }

QsaStatus TMainObj::HandleCommand(TQsaEvent* event, int32_t command) {
  switch (command) {
    case kQsaCommandOpenFile:
      return OpenFile(event ? reinterpret_cast<const char*>(event->GetParam()) : nullptr);
    case kQsaCommandQuit:
      // Quitting at once would close the window while handlers below the nested loop are still
      // running, so the request waits for the outer loop.
      if (!QsaInNestedMessageLoop()) return Quit();
      quitPending_ = true;
      return kQsaOk;
    case kQsaCommandAbout:
      return ShowAbout();
    case kQsaCommandCommandLine:
      return OpenCommandLine(event ? reinterpret_cast<const char*>(event->GetParam()) : nullptr);
    default:
      return kQsaOk;
  }
}

// Asks the objects to close first and closes the window unless one of them cancels; another
// failure does not keep it open. The pending flag is cleared up front, so a cancelled quit is not
// tried again by itself.
QsaStatus TMainObj::Quit() {
  quitPending_ = false;
  QsaStatus status = QsaSendCommand(nullptr, kQsaCommandClose, kQsaCommandQuit);
  if (status != kQsaCancelled) CloseWindow();
  return status;
}

void TMainObj::CloseWindow() {
  // True only while the window is being closed from here, so a close that the program itself began
  // can be told from others.
  closingWindow_ = true;
  QsaCloseProgramWindow();
  closingWindow_ = false;
}

// Follows the same rule as the quit command, waiting inside a nested loop, but has no status to
// give back.
void TMainObj::EndUnasked() {
  if (QsaInNestedMessageLoop()) {
    quitPending_ = true;
  } else {
    Quit();
  }
}

// The session does not wait for the handlers below: an object's refusal
// counts for nothing, the process ends after this.
void TMainObj::EndSession() {
  quitPending_ = false;
  QsaSendCommand(nullptr, kQsaCommandClose, kQsaCommandQuit);
  CloseWindow();
}

bool TMainObj::CarryOutPendingQuit() {
  if (!quitPending_ || QsaInNestedMessageLoop()) return false;
  // True means the quit went through and the message at hand is dropped. After a cancel the
  // message goes on as usual.
  return Quit() != kQsaCancelled;
}

bool QsaIsQuitPending() { return gMainObject && gMainObject->IsQuitPending(); }

bool TMainObj::IsCommandEnabled(TQsaEvent* event) {
  if (!event) return false;
  int32_t command = event->GetCommand();
  // The command-line command is handled above but not reported as enabled here.
  return command == kQsaCommandOpenFile || command == kQsaCommandQuit || command == kQsaCommandAbout;
}

QsaStatus TMainObj::OnTimer(TQsaEvent*) {
  QsaUpdateMenus(false);
  return kQsaOk;
}

QsaStatus TMainObj::DispatchEvent(TQsaEvent* event) {
  QsaStatus status = QsaDispatchEvent(event);
  // Errors are shown at this one point and still returned; a cancel is the user's choice and stays
  // silent.
  if (status != kQsaOk && status != kQsaCancelled) QsaShowError(status, nullptr);
  return status;
}

QsaStatus TMainObj::Start() {
  QsaLoadGuiSettings();
  LoadPreferences();
  return kQsaOk;
}

QsaStatus TMainObj::Shutdown() {
  // The objects go first, while the preference trees still exist; SavePreferences then writes and
  // frees the trees.
  QsaPurgeObjects();
  SavePreferences();
  return kQsaOk;
}

// Trees that exist are reused. When reading the user's tree fails, the machine's tree is still
// created but stays unread, and the first failure is returned.
QsaStatus TMainObj::LoadPreferences() {
  char name[200];
  GetName(name, sizeof name);
  if (!userPreferences_) userPreferences_ = QsaNewPropertyTree();
  if (!userPreferences_) return kQsaOutOfMemory;
  QsaStatus status = QsaReadPreferenceTree(userPreferences_, name, false);
  if (!machinePreferences_) machinePreferences_ = QsaNewPropertyTree();
  if (!machinePreferences_) return kQsaOutOfMemory;
  if (status != kQsaOk) return status;
  return QsaReadPreferenceTree(machinePreferences_, name, true);
}

// Writes each tree, then frees it and sets its pointer to null, so a second call, or the
// destructor, finds nothing left to do.
QsaStatus TMainObj::SavePreferences() {
  char name[200];
  GetName(name, sizeof name);
  if (userPreferences_) {
    ShowPreferencesFailure(name, QsaWritePreferenceTree(userPreferences_, name, false));
    QsaDisposePropertyTree(userPreferences_, true);
    userPreferences_ = nullptr;
  }
  if (machinePreferences_) {
    QsaWritePreferenceTree(machinePreferences_, name, true);
    QsaDisposePropertyTree(machinePreferences_, true);
    machinePreferences_ = nullptr;
  }
  return kQsaOk;
}

// Drops the trees unwritten; a Shutdown after this then saves no preferences.
void TMainObj::DiscardPreferences() {
  QsaDisposePropertyTree(userPreferences_, true);
  QsaDisposePropertyTree(machinePreferences_, true);
  userPreferences_ = machinePreferences_ = nullptr;
}

// Builds name, version and notice in turn. A part that does not fit is left out whole, and a
// shorter one after it may still be added.
char* TMainObj::GetAboutText(char* buffer, size_t size) {
  if (!buffer) return nullptr;
  if (size == 0) return buffer;
  buffer[0] = '\0';
  const char* name = GetElementName() ? GetElementName() : "";
  if (std::strlen(name) < size - 1) std::strcpy(buffer, name);
  char version[16];
  char versionText[32];
  std::snprintf(versionText, sizeof versionText, " Version %s", GetVersionString(version));
  AppendIfFits(buffer, size, versionText);
  AppendIfFits(buffer, size, kRightsNotice);
  return buffer;
}

QsaStatus TMainObj::ShowAbout() {
  char text[256];
  return QsaMessageBox(GetAboutText(text, sizeof text), kQsaBoxInformation, "About", nullptr, 0);
}

char* TMainObj::GetVersionString(char* buffer) {
  uint32_t word = QsaGetVersionWord(nullptr);
  // The top byte is the major number and the next two half-bytes follow: 0x01230000 gives 1.2.3.
  // The longest result, 255.15.15, fits the 16 bytes the caller must provide.
  std::snprintf(buffer, 16, "%u.%u.%u", word >> 24, (word >> 20) & 15u, (word >> 16) & 15u);
  return buffer;
}

char* TMainObj::GetName(char* buffer, size_t size) {
  if (!buffer) return nullptr;
  if (size == 0) return buffer;
  const char* name = GetElementName() ? GetElementName() : "";
  std::strncpy(buffer, name, size - 1);
  // strncpy writes no terminator when it cuts the name.
  buffer[size - 1] = '\0';
  return buffer;
}

char* TMainObj::GetNameAndVersion(char* buffer, size_t size) {
  if (!buffer) return nullptr;
  char name[200];
  char version[16];
  std::snprintf(buffer, size, "%s %s", GetName(name, sizeof name), GetVersionString(version));
  return buffer;
}

// Opens each file named on a full command line. A null line does nothing and counts as success.
QsaStatus TMainObj::OpenCommandLine(const char* commandLine) {
  if (!commandLine) return kQsaOk;
  int count = 0;
  char** arguments = nullptr;
  QsaStatus status = QsaSplitTokens(commandLine, &count, &arguments);
  if (status != kQsaOk) return status;
  // Argument 0 is the program itself. A file that fails does not stop the ones after it.
  for (int i = 1; i < count; ++i) {
    const char* argument = arguments[i];
    if (argument[0] == '/' || argument[0] == '-') continue;
    char path[1024];
    // A copy with room to spare, since QsaGetExactFileName changes the path in place and the token
    // is only as long as its text.
    std::strncpy(path, argument, sizeof path - 1);
    path[sizeof path - 1] = '\0';
    status = QsaGetExactFileName(path);
    if (status == kQsaOk) status = OpenFile(path);
  }
  // The tokens and the array that holds them are separate allocations, freed in this order because
  // the array is needed to find the tokens.
  for (int i = 0; i < count; ++i) QsaFreeMemory(arguments[i]);
  QsaFreeMemory(arguments);
  return status;
}
