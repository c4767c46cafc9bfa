/*
 * Wraps the ANSI Win32 calls for the current directory, the temp folder and the program's own
 * path, writing into buffers the caller owns. Most functions reduce the Win32 result to a success
 * test and pass it to QsaLastErrorStatus.
 */
#include <windows.h>

#include <cstring>

#include "framework/core/platform_services.h"
#include "framework/core/system_services.h"

QsaStatus QsaGetCurrentDirectory(char* buffer, size_t length) {
  DWORD n = GetCurrentDirectoryA(static_cast<DWORD>(length), buffer);
  // When the buffer is too small the call returns the size it needs, which is not below length, so
  // truncation counts as failure.
  return QsaLastErrorStatus(n != 0 && n < length);
}

QsaStatus QsaSetCurrentDirectory(const char* path) {
  return QsaLastErrorStatus(SetCurrentDirectoryA(path) != 0);
}

QsaStatus QsaCreateDirectory(const char* path) {
  return QsaLastErrorStatus(CreateDirectoryA(path, nullptr) != 0);
}

QsaStatus QsaGetTempPath(char* buffer) {
  char temp[MAX_PATH * 4 + 1] = {};
  // The length comes from the text: with a multi-byte code page some
  // systems answer the count of characters instead of bytes.
  if (GetTempPathA(sizeof temp, temp) == 0) return kQsaAnsweredNo;
  const size_t n = std::strlen(temp);
  // Up to 255 characters plus the terminator are copied, so a 256-byte buffer is enough.
  if (n >= 256) return kQsaAnsweredNo;
  std::memcpy(buffer, temp, n + 1);
  return kQsaOk;
}

QsaStatus QsaGetProgramPath(char* buffer) {
  DWORD n = GetModuleFileNameA(nullptr, buffer, 1024);
  // A path that does not fit returns the full 1024.
  return QsaLastErrorStatus(n != 0 && n < 1024);
}

QsaStatus QsaGetProgramFolder(char* buffer) {
  if (GetModuleFileNameA(nullptr, buffer, 1024) != 0) {
    // "C:\Apps\a.exe" becomes "C:\Apps", without a trailing backslash.
    if (char* last = std::strrchr(buffer, '\\')) *last = '\0';
  }
  return kQsaOk;
}
