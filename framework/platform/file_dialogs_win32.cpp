#include <windows.h>

#include <cderr.h>
#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/core/messages.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "framework/platform/file_dialogs.h"
#include "framework/platform/file_filters.h"
#include "framework/platform/file_kinds.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"

namespace {

void Backslashes(char* text) {
  for (char* c = text; *c; ++c)
    if (*c == '/') *c = '\\';
}

// Drive and folder of the given folder, with a trailing backslash; empty for none.
void StartFolder(const char* folder, char* out) {
  out[0] = 0;
  if (!folder || !*folder) return;
  char text[kQsaPathSize] = {};
  std::strncpy(text, folder, kQsaPathSize - 2);
  Backslashes(text);
  size_t length = std::strlen(text);
  if (text[length - 1] != '\\') std::strcat(text, "\\");
  QsaGetFolderOfPath(text, out);
}

// The file name of the path (its folder is not used).
void ProposedName(const char* path, char* name) {
  name[0] = 0;
  if (!path) return;
  char text[kQsaPathSize] = {};
  std::strncpy(text, path, kQsaPathSize - 1);
  Backslashes(text);
  std::strncpy(name, QsaGetFileName(text), MAX_PATH - 1);
}

constexpr int32_t kTextReplaceFile = 95000;
constexpr int32_t kTextReadOnlyKept = 93509;

bool RunDialog(OPENFILENAMEA* dialog, bool save) {
  return (save ? GetSaveFileNameA(dialog) : GetOpenFileNameA(dialog)) != FALSE;
}

// A name the system rejects is dropped and the dialog shown once more.
bool RunOnce(OPENFILENAMEA* dialog, bool save) {
  if (RunDialog(dialog, save)) return true;
  if (CommDlgExtendedError() != FNERR_INVALIDFILENAME) return false;
  dialog->lpstrFile[0] = 0;
  return RunDialog(dialog, save);
}

void ReplaceAll(std::string* text, const char* key, const std::string& value) {
  for (size_t at = text->find(key); at != std::string::npos; at = text->find(key, at + value.size()))
    text->replace(at, std::strlen(key), value);
}

// The text about the file, its name as "%1" and its folder as "%2".
std::string AboutFile(int32_t textId, const char* path) {
  std::string text = QsaGetString(textId);
  char folder[kQsaPathSize] = {};
  QsaGetShownFolderOfPath(path, folder);
  ReplaceAll(&text, "%1", QsaGetFileName(path));
  ReplaceAll(&text, "%2", folder);
  return text;
}

// Whether the user agrees, in the program's own words, to replace the file.
// A read-only file is not offered for replacing: the user is told why, and
// its mark is never taken off behind the user's back.
bool ReplaceAgreed(const char* path, HWND owner) {
  if (QsaFindWriteRefusal(path) == QsaWriteRefusal::kReadOnly) {
    QsaMessageBox(AboutFile(kTextReadOnlyKept, path).c_str(), kQsaBoxInformation, nullptr, owner, 0);
    return false;
  }
  return QsaMessageBox(AboutFile(kTextReplaceFile, path).c_str(), kQsaBoxYesNo, nullptr, owner, 2) == kQsaOk;
}

// The dialog until a choice is made; a save dialog's choice of an existing
// file stands only once the user agrees to replace it, else the dialog
// comes again in that file's folder.
bool RunUntilChosen(OPENFILENAMEA* dialog, bool save) {
  char again[kQsaPathSize] = {};
  for (;;) {
    if (!RunOnce(dialog, save)) return false;
    if (!save || !QsaFileExists(dialog->lpstrFile) || ReplaceAgreed(dialog->lpstrFile, dialog->hwndOwner)) return true;
    QsaGetFolderOfPath(dialog->lpstrFile, again);
    dialog->lpstrInitialDir = again;
    const std::string name = QsaGetFileName(dialog->lpstrFile);
    std::snprintf(dialog->lpstrFile, dialog->nMaxFile, "%s", name.c_str());
  }
}

}  // namespace

QsaStatus QsaFileDialog(char* path, const char* title, int32_t count, const int32_t* kinds, int32_t* outKind,
                        QsaOwnerWindow owner, bool save, char* folder) {
  char start[kQsaPathSize], name[MAX_PATH] = {}, filters[1024] = {};
  StartFolder(folder, start);
  ProposedName(path, name);
  bool haveFilters = QsaBuildFileFilters(count, kinds, filters, sizeof filters) == kQsaOk;
  const char* extension = nullptr;
  if (count > 0 && kinds) QsaFindFileKind(QsaFileKind(kinds[0]), &extension);
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner ? static_cast<HWND>(owner) : QsaGetOwnerWindow();
  dialog.lpstrFilter = haveFilters ? filters : nullptr;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = name;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrInitialDir = start[0] ? start : nullptr;
  dialog.lpstrTitle = title;
  dialog.lpstrDefExt = extension;
  dialog.Flags = OFN_HIDEREADONLY | (save ? 0 : OFN_FILEMUSTEXIST);
  char current[kQsaPathSize] = {};
  GetCurrentDirectoryA(sizeof current, current);
  const bool accepted = RunUntilChosen(&dialog, save);
  SetCurrentDirectoryA(current);
  if (!accepted) return kQsaCancelled;
  if (path) std::strncpy(path, name, kQsaPathSize - 1);
  if (folder) QsaGetFolderOfPath(name, folder);
  if (outKind) {
    int32_t index = int32_t(dialog.nFilterIndex);
    *outKind = index >= 1 && index <= count ? kinds[index - 1] : -1;
  }
  return kQsaOk;
}
