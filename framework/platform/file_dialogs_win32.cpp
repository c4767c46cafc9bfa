#include <windows.h>

#include <cderr.h>
#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "framework/core/messages.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "framework/platform/file_dialogs.h"
#include "framework/platform/file_filters.h"
#include "framework/platform/file_kinds.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"
#include "framework/platform/save_failure.h"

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
std::string ProposedName(const char* path) {
  if (!path) return "";
  char text[kQsaPathSize] = {};
  std::strncpy(text, path, kQsaPathSize - 1);
  Backslashes(text);
  return QsaGetFileName(text);
}

// The program's 8-bit texts (UTF-8, its ANSI code page) as the system's
// dialog takes them, and back; count bytes of the text, zeros included.
std::wstring Wide(const char* text, int count = -1) {
  if (!text) return L"";
  const int units = MultiByteToWideChar(CP_ACP, 0, text, count, nullptr, 0);
  std::wstring wide(size_t(std::max(units, 0)), L'\0');
  if (units > 0) MultiByteToWideChar(CP_ACP, 0, text, count, wide.data(), units);
  if (count < 0 && !wide.empty()) wide.pop_back();  // the terminating zero
  return wide;
}

std::string Narrow(const wchar_t* text) {
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(size_t(std::max(bytes, 1)), '\0');
  if (bytes > 0) WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), bytes, nullptr, nullptr);
  narrow.pop_back();
  return narrow;
}

// The filter list, its texts separated by zeros and ended by two.
std::wstring WideFilters(const char* filters) {
  size_t length = 0;
  while (filters[length] || filters[length + 1]) ++length;
  return Wide(filters, int(length + 2));
}

constexpr int32_t kTextReplaceFile = 95000;
constexpr int32_t kTextReadOnlyKept = 93509;
// The dialog holds a path of as many characters as the system's long
// paths have, so that it hands back whole whatever is chosen (a name of
// characters that take several bytes each, a path too long to be saved).
constexpr DWORD kChosenPathUnits = 32768;

bool RunDialog(OPENFILENAMEW* dialog, bool save) {
  return (save ? GetSaveFileNameW(dialog) : GetOpenFileNameW(dialog)) != FALSE;
}

// A name the system rejects is dropped and the dialog shown once more.
bool RunOnce(OPENFILENAMEW* dialog, bool save) {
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

// The status of a chosen path the system does not take (too long, or a
// name too long: under Wine also one of more bytes than a name of the
// host's disk holds, as the system answers a new file of it), else 0; one
// longer than the program's path buffers is too long as well.
QsaStatus PathRefusal(const std::string& path) {
  if (path.size() >= kQsaPathSize) return QsaStatus(-ERROR_FILENAME_EXCED_RANGE);
  const QsaStatus status = QsaCheckPathLength(path.c_str());
  if (status != kQsaOk || QsaFileExists(path.c_str())) return status;
  const QsaStatus made = QsaTryNewFile(path.c_str());
  return QsaIsPathTooLongStatus(made) ? made : QsaStatus(kQsaOk);
}

// The dialog until a choice is made.  A save dialog's choice stands only
// once the system takes its path, else the user is told that it is too
// long, and once the user agrees to replace a file of that name; else the
// dialog comes again in that file's folder with its name.
bool RunUntilChosen(OPENFILENAMEW* dialog, bool save, std::string* chosen) {
  std::wstring again;
  for (;;) {
    if (!RunOnce(dialog, save)) return false;
    *chosen = Narrow(dialog->lpstrFile);
    if (!save) return true;
    const QsaStatus refusal = PathRefusal(*chosen);
    if (refusal != kQsaOk) {
      QsaShowSaveFailure(chosen->c_str(), refusal, dialog->hwndOwner);
    } else if (!QsaFileExists(chosen->c_str()) || ReplaceAgreed(chosen->c_str(), dialog->hwndOwner)) {
      return true;
    }
    const std::wstring path = dialog->lpstrFile;
    const size_t cut = path.find_last_of(L"\\/");
    again = cut == std::wstring::npos ? L"" : path.substr(0, cut + 1);
    dialog->lpstrInitialDir = again.empty() ? nullptr : again.c_str();
    std::wcsncpy(dialog->lpstrFile, path.substr(cut == std::wstring::npos ? 0 : cut + 1).c_str(), dialog->nMaxFile - 1);
  }
}

}  // namespace

QsaStatus QsaFileDialog(char* path, const char* title, int32_t count, const int32_t* kinds, int32_t* outKind,
                        QsaOwnerWindow owner, bool save, char* folder) {
  char start[kQsaPathSize], filters[1024] = {};
  StartFolder(folder, start);
  std::vector<wchar_t> file(kChosenPathUnits, L'\0');
  std::wcsncpy(file.data(), Wide(ProposedName(path).c_str()).c_str(), file.size() - 1);
  const bool haveFilters = QsaBuildFileFilters(count, kinds, filters, sizeof filters) == kQsaOk;
  const std::wstring wideFilters = haveFilters ? WideFilters(filters) : L"", wideStart = Wide(start),
                     wideTitle = Wide(title);
  const char* extension = nullptr;
  if (count > 0 && kinds) QsaFindFileKind(QsaFileKind(kinds[0]), &extension);
  const std::wstring wideExtension = Wide(extension);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner ? static_cast<HWND>(owner) : QsaGetOwnerWindow();
  dialog.lpstrFilter = haveFilters ? wideFilters.c_str() : nullptr;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = DWORD(file.size());
  dialog.lpstrInitialDir = start[0] ? wideStart.c_str() : nullptr;
  dialog.lpstrTitle = title ? wideTitle.c_str() : nullptr;
  dialog.lpstrDefExt = extension ? wideExtension.c_str() : nullptr;
  dialog.Flags = OFN_HIDEREADONLY | (save ? 0 : OFN_FILEMUSTEXIST);
  char current[kQsaPathSize] = {};
  GetCurrentDirectoryA(sizeof current, current);
  std::string chosen;
  const bool accepted = RunUntilChosen(&dialog, save, &chosen) && chosen.size() < kQsaPathSize;
  SetCurrentDirectoryA(current);
  if (!accepted) return kQsaCancelled;
  if (path) std::snprintf(path, kQsaPathSize, "%s", chosen.c_str());
  if (folder) QsaGetFolderOfPath(chosen.c_str(), folder);
  if (outKind) {
    int32_t index = int32_t(dialog.nFilterIndex);
    *outKind = index >= 1 && index <= count ? kinds[index - 1] : -1;
  }
  return kQsaOk;
}
