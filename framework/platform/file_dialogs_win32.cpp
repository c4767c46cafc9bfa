#include <windows.h>

#include <cderr.h>
#include <commdlg.h>

#include <cstring>

#include "framework/core/window_services.h"
#include "framework/platform/file_dialogs.h"
#include "framework/platform/file_filters.h"
#include "framework/platform/file_kinds.h"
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

bool RunDialog(OPENFILENAMEA* dialog, bool save) {
  return (save ? GetSaveFileNameA(dialog) : GetOpenFileNameA(dialog)) != FALSE;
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
  dialog.Flags = OFN_HIDEREADONLY | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  char current[kQsaPathSize] = {};
  GetCurrentDirectoryA(sizeof current, current);
  bool accepted = RunDialog(&dialog, save);
  if (!accepted && CommDlgExtendedError() == FNERR_INVALIDFILENAME) {
    name[0] = 0;
    accepted = RunDialog(&dialog, save);
  }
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
