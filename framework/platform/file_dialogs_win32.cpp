#include <windows.h>

#include <cderr.h>
#include <commctrl.h>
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
#include "framework/platform/text_utils.h"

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
// paths have, so that it hands back whole whatever it takes (a name of
// characters that take several bytes each).
constexpr DWORD kChosenPathUnits = 32768;

// A save dialog's watch over its OK.  The dialog cannot hand back a path
// longer than the system takes: Wine's copies the path it makes of the
// text typed into a buffer of the system's longest path, past the
// buffer's end (the dialog stays without a word, hangs or takes the
// program down).  Such a path is taken from the dialog before it tries:
// the dialog is closed as cancelled, and the path kept to be refused.
struct SaveGuard {
  const OPENFILENAMEW* dialog;
  std::string refused;
};

// The extension the dialog adds to a name without one: that of the chosen
// filter's first pattern unless it has wildcards, else the default one.
std::wstring AddedExtension(const OPENFILENAMEW& dialog) {
  if (!dialog.lpstrDefExt) return L"";
  const wchar_t* entry = dialog.lpstrFilter;
  for (DWORD skipped = 0; entry && *entry && dialog.nFilterIndex >= 1 && skipped < 2 * dialog.nFilterIndex - 1;
       ++skipped)
    entry += std::wcslen(entry) + 1;
  const std::wstring pattern = entry && dialog.nFilterIndex >= 1 ? entry : L"";
  const std::wstring first = pattern.substr(0, pattern.find(L';'));
  const size_t dot = first.find(L'.');
  if (dot != std::wstring::npos && first.find_first_of(L"*?", dot) == std::wstring::npos) return first.substr(dot + 1);
  return dialog.lpstrDefExt;
}

// The path the save dialog makes of the text in its file name box: a name
// or a relative path in its folder, a path from the root of the folder's
// drive, or a whole path; with the extension it adds to a name without one.
std::wstring TypedPath(HWND window, const OPENFILENAMEW& dialog) {
  std::wstring text(size_t(std::max<LRESULT>(SendMessageW(window, CDM_GETSPEC, 0, 0), 1)), L'\0');
  SendMessageW(window, CDM_GETSPEC, WPARAM(text.size()), LPARAM(text.data()));
  text.resize(std::wcslen(text.c_str()));
  if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') text = text.substr(1, text.size() - 2);
  wchar_t folder[MAX_PATH] = {};
  SendMessageW(window, CDM_GETFOLDERPATH, MAX_PATH, LPARAM(folder));
  const auto separator = [&text](size_t at) { return text.size() > at && (text[at] == L'\\' || text[at] == L'/'); };
  std::wstring path;
  if ((text.size() >= 2 && text[1] == L':') || (separator(0) && separator(1))) {
    path = text;
  } else if (separator(0)) {
    path = std::wstring(folder).substr(0, 2) + text;
  } else {
    path = folder;
    if (path.empty() || path.back() != L'\\') path += L'\\';
    path += text;
  }
  const DWORD units = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  std::wstring full(units, L'\0');
  const DWORD length = units ? GetFullPathNameW(path.c_str(), units, full.data(), nullptr) : 0;
  if (length > 0 && length < units) path = full.substr(0, length);
  const size_t mark = path.find_last_of(L"\\ .");
  const std::wstring extension = AddedExtension(dialog);
  if ((mark == std::wstring::npos || path[mark] != L'.') && !extension.empty()) path += L"." + extension;
  return path;
}

// The dialog's window as the guard sees it: OK with a path too long ends it.
LRESULT CALLBACK GuardOk(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    auto* guard = reinterpret_cast<SaveGuard*>(data);
    const std::wstring path = TypedPath(window, *guard->dialog);
    if (path.size() >= MAX_PATH) {
      guard->refused = Narrow(path.c_str());
      return DefSubclassProc(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
  } else if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, GuardOk, 0);
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

// The dialog's hook: on its start, sets the guard over the dialog's OK.
UINT_PTR CALLBACK StartGuard(HWND hook, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* dialog = reinterpret_cast<const OPENFILENAMEW*>(lParam);
    SetWindowSubclass(GetParent(hook), GuardOk, 0, DWORD_PTR(dialog->lCustData));
  }
  return 0;
}

bool RunDialog(OPENFILENAMEW* dialog, bool save) {
  const QsaNestedLoop dialogLoop;
  QsaNoteWindowInFront();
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

// The status of a chosen path the system does not take (a device's name,
// which the system shows as a file that is there; too long, or a name too
// long: under Wine also one of more bytes than a name of the host's disk
// holds, as the system answers a new file of it), else 0; one longer than
// the program's path buffers is too long as well.  Only a name of that many
// bytes is tried as a new file: a folder that lets no file be deleted
// would keep the file tried, which would then pass for one that was there.
QsaStatus PathRefusal(const std::string& path) {
  const char* name = QsaGetFileName(path.c_str());
  if (QsaIsDeviceFileName(name)) return kQsaWriteFailed;
  if (path.size() >= kQsaPathSize) return QsaStatus(-ERROR_FILENAME_EXCED_RANGE);
  const QsaStatus status = QsaCheckPathLength(path.c_str());
  if (status != kQsaOk || QsaFileExists(path.c_str()) || std::strlen(name) <= kQsaLongestNameBytes) return status;
  const QsaStatus made = QsaTryNewFile(path.c_str());
  return QsaIsPathTooLongStatus(made) ? made : QsaStatus(kQsaOk);
}

// The dialog until a choice is made.  A save dialog's choice stands only
// once the system takes its path, else the user is told that it is too
// long, and once the user agrees to replace a file of that name; else the
// dialog comes again with its name, in its folder where that is there.
bool RunUntilChosen(OPENFILENAMEW* dialog, bool save, std::string* chosen) {
  SaveGuard guard{dialog, {}};
  if (save) {
    dialog->Flags |= OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING;
    dialog->lpfnHook = StartGuard;
    dialog->lCustData = LPARAM(&guard);
  }
  std::wstring again;
  for (;;) {
    guard.refused.clear();
    if (RunOnce(dialog, save))
      *chosen = Narrow(dialog->lpstrFile);
    else if (guard.refused.empty())
      return false;
    else
      *chosen = guard.refused;
    if (!save) return true;
    const QsaStatus refusal = PathRefusal(*chosen);
    if (refusal != kQsaOk) {
      QsaShowSaveFailure(chosen->c_str(), refusal, dialog->hwndOwner);
    } else if (!QsaFileExists(chosen->c_str()) || ReplaceAgreed(chosen->c_str(), dialog->hwndOwner)) {
      return true;
    }
    const std::wstring path = Wide(chosen->c_str());
    const size_t cut = path.find_last_of(L"\\/");
    const std::wstring folder = cut == std::wstring::npos ? L"" : path.substr(0, cut + 1);
    // The dialog reads its start folder into a buffer of the longest path.
    if (!folder.empty() && folder.size() < MAX_PATH && GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES) {
      again = folder;
      dialog->lpstrInitialDir = again.c_str();
    }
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
  dialog.hwndOwner = QsaBoxOwner(owner ? static_cast<HWND>(owner) : QsaGetOwnerWindow());
  dialog.lpstrFilter = haveFilters ? wideFilters.c_str() : nullptr;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = DWORD(file.size());
  dialog.lpstrInitialDir = start[0] ? wideStart.c_str() : nullptr;
  dialog.lpstrTitle = title ? wideTitle.c_str() : nullptr;
  dialog.lpstrDefExt = extension ? wideExtension.c_str() : nullptr;
  // Windows's save dialog tries the name chosen by making a file of it and
  // deleting it again, unless told not to: a folder that lets no file be
  // deleted would keep that file (PathRefusal).
  dialog.Flags = OFN_HIDEREADONLY | (save ? OFN_NOTESTFILECREATE : OFN_FILEMUSTEXIST);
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
