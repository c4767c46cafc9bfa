#include <windows.h>

#include <cstring>

#include "framework/core/platform_services.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"

namespace {

bool IsReadOnly(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

void ClearReadOnly(const char* path) {
  if (IsReadOnly(path)) SetFileAttributesA(path, GetFileAttributesA(path) & ~FILE_ATTRIBUTE_READONLY);
}

// The longest name the file systems take, in characters.
constexpr size_t kLongestName = 255;

}  // namespace

bool QsaFileExists(const char* path) { return path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

QsaStatus QsaDeleteFile(const char* path) {
  ClearReadOnly(path);
  if (DeleteFileA(path)) return kQsaOk;
  return QsaLastErrorStatus(DeleteFileA(path) != 0);
}

// A move on one disk renames; only across disks is anything copied, and
// then into a new file beside the target, which replaces it once whole:
// the system's own copy would write over the target in place.
QsaStatus QsaMoveFile(const char* from, const char* to) {
  ClearReadOnly(from);
  if (IsReadOnly(to)) return QsaStatus(-ERROR_ACCESS_DENIED);
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return kQsaOk;
  if (GetLastError() != ERROR_NOT_SAME_DEVICE) return QsaLastErrorStatus(false);
  const QsaStatus status = QsaSaveFileWholeAt(
      to, [from](const char* fresh) { return QsaLastErrorStatus(CopyFileA(from, fresh, FALSE) != 0); });
  if (status != kQsaOk) return status;
  return QsaLastErrorStatus(DeleteFileA(from) != 0);
}

bool QsaIsDiskFullStatus(QsaStatus status) {
  return status == -ERROR_DISK_FULL || status == -ERROR_HANDLE_DISK_FULL;
}

QsaStatus QsaCheckPathLength(const char* path) {
  if (std::strlen(path) >= MAX_PATH) return QsaStatus(-ERROR_FILENAME_EXCED_RANGE);
  for (const char* name = path; *name;) {
    const size_t length = std::strcspn(name, "\\/");
    if (length > kLongestName) return QsaStatus(-ERROR_FILENAME_EXCED_RANGE);
    name += length + (name[length] ? 1 : 0);
  }
  return kQsaOk;
}

bool QsaIsPathTooLongStatus(QsaStatus status) {
  return status == -ERROR_FILENAME_EXCED_RANGE || status == -ERROR_BUFFER_OVERFLOW;
}

QsaWriteRefusal QsaFindWriteRefusal(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return QsaWriteRefusal::kNone;
  if (attributes & FILE_ATTRIBUTE_READONLY) return QsaWriteRefusal::kReadOnly;
  HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return QsaWriteRefusal::kNone;
  }
  switch (GetLastError()) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return QsaWriteRefusal::kInUse;
    case ERROR_ACCESS_DENIED: return QsaWriteRefusal::kRefused;
    default: return QsaWriteRefusal::kNone;
  }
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
