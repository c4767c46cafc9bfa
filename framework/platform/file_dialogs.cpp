/*
 * Turns the open and save requests for a single file kind into calls of QsaFileDialog, which shows
 * the dialog. The kind is paired with -1, the all-files filter, hence the count of 2.
 */
#include "framework/platform/file_dialogs.h"

#include <cstring>

#include "framework/platform/c_files.h"
#include "framework/platform/paths.h"

QsaStatus QsaAskOpenFile(char* path, int32_t kind, QsaOwnerWindow owner, const char* title, char* folder) {
  const int32_t kinds[] = {kind, -1};
  return QsaFileDialog(path, title, 2, kinds, nullptr, owner, false, folder);
}

QsaStatus QsaAskOpenFileTitled(char* path, const char* title, int32_t kind, QsaOwnerWindow owner, char* folder) {
  return QsaAskOpenFile(path, kind, owner, title, folder);
}

QsaStatus QsaAskSaveFile(char* path, const char* title, int32_t kind, QsaOwnerWindow owner, char* folder) {
  const int32_t kinds[] = {kind, -1};
  return QsaFileDialog(path, title, 2, kinds, nullptr, owner, true, folder);
}

QsaStatus QsaAskSaveFileAndOpen(FILE** out, char* path, const char* title, int32_t kind, QsaOwnerWindow owner,
                                char* folder) {
  if (!out) return kQsaBadArgument;
  char chosen[kQsaPathSize] = {};
  // The zeroed buffer and the limit one byte short keep chosen terminated, since strncpy adds no
  // zero to a text that fills it.
  if (path) std::strncpy(chosen, path, kQsaPathSize - 1);
  QsaStatus status = QsaAskSaveFile(chosen, title, kind, owner, folder);
  if (status == kQsaOk) status = QsaOpenFile(chosen, kQsaFileWriteAlso, out);
  if (status == kQsaOk && path) std::memcpy(path, chosen, kQsaPathSize);
  return status;
}
