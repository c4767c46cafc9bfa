#include <windows.h>

#include <cstring>

#include "framework/core/platform_services.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"

namespace {

void ClearReadOnly(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY);
}

}  // namespace

bool QsaFileExists(const char* path) { return path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

QsaStatus QsaDeleteFile(const char* path) {
  ClearReadOnly(path);
  if (DeleteFileA(path)) return kQsaOk;
  return QsaLastErrorStatus(DeleteFileA(path) != 0);
}

QsaStatus QsaMoveFile(const char* from, const char* to) {
  ClearReadOnly(from);
  ClearReadOnly(to);
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH))
    return kQsaOk;
  QsaStatus status = QsaLastErrorStatus(CopyFileA(from, to, FALSE) != 0);
  if (status != kQsaOk) return status;
  return QsaLastErrorStatus(DeleteFileA(from) != 0);
}

bool QsaIsDiskFullStatus(QsaStatus status) {
  return status == -ERROR_DISK_FULL || status == -ERROR_HANDLE_DISK_FULL;
}

QsaStatus QsaMakeTempFilePath(char* buffer) {
  char folder[MAX_PATH + 1];
  char path[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof folder, folder);
  if (n == 0 || n > MAX_PATH || GetTempFileNameA(folder, "qsa", 0, path) == 0) return kQsaSizeFailed;
  if (std::strlen(path) >= kQsaPathSize) return kQsaSizeFailed;
  std::strcpy(buffer, path);
  return kQsaOk;
}
