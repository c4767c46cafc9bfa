#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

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

// The longest name the file systems take, in UTF-16 units.
constexpr size_t kLongestName = 255;

// A new file at path, removed again when closed; false with the system's
// last error.
bool MakeAndDrop(const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// Whether the folder takes a new file of a short name that no file has.
bool TakesAShortName(const std::string& folder) {
  for (int counter = 0; counter < 100; ++counter) {
    const std::string probe = folder + "qsa~" + std::to_string(counter);
    if (!QsaFileExists(probe.c_str())) return MakeAndDrop(probe.c_str());
  }
  return false;
}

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

// The system counts a path's length in UTF-16 units, as it holds the path
// (the 8-bit text, UTF-8, takes up to three bytes for one of them).
QsaStatus QsaCheckPathLength(const char* path) {
  const int units = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);  // with the terminating zero
  if (units <= 0 || units > MAX_PATH) return QsaStatus(-ERROR_FILENAME_EXCED_RANGE);
  std::wstring wide(size_t(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), units);
  for (const wchar_t* name = wide.c_str(); *name;) {
    const size_t length = std::wcscspn(name, L"\\/");
    if (length > kLongestName) return QsaStatus(-ERROR_FILENAME_EXCED_RANGE);
    name += length + (name[length] ? 1 : 0);
  }
  return kQsaOk;
}

bool QsaIsPathTooLongStatus(QsaStatus status) {
  return status == -ERROR_FILENAME_EXCED_RANGE || status == -ERROR_BUFFER_OVERFLOW;
}

// Wine answers a name longer than the host's disk holds as not found: in a
// folder that is there and takes a file of a short name, that is the name
// too long.
QsaStatus QsaTryNewFile(const char* path) {
  if (MakeAndDrop(path)) return QsaFileExists(path) ? kQsaReplaceRefused : kQsaOk;
  const DWORD error = GetLastError();
  char folder[kQsaPathSize] = {};
  QsaGetFolderOfPath(path, folder);
  if ((error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) && *folder && QsaFileExists(folder) &&
      TakesAShortName(folder))
    return QsaStatus(-ERROR_FILENAME_EXCED_RANGE);
  SetLastError(error);
  return QsaLastErrorStatus(false);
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

// The rights to add a file to the folder and to delete the file, asked by
// opening them for that alone.  Wine grants both wherever the file is.
bool QsaFolderKeepsFile(const char* path) {
  if (QsaFindWriteRefusal(path) != QsaWriteRefusal::kNone) return false;
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  char folder[kQsaPathSize] = {};
  QsaGetFolderOfPath(path, folder);
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE opened = CreateFileA(*folder ? folder : ".", FILE_ADD_FILE, share, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return false;  // a folder that takes no new file
  CloseHandle(opened);
  opened = CreateFileA(path, DELETE, share, nullptr, OPEN_EXISTING, 0, nullptr);
  if (opened != INVALID_HANDLE_VALUE) {
    CloseHandle(opened);
    return false;
  }
  return GetLastError() == ERROR_ACCESS_DENIED;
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
