/*
 * Answers the folder and program path queries with POSIX calls, most of whose outcomes become a
 * status through QsaLastErrorStatus.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "framework/core/platform_services.h"
#include "framework/core/system_services.h"

QsaStatus QsaGetCurrentDirectory(char* buffer, size_t length) {
  return QsaLastErrorStatus(getcwd(buffer, length) != nullptr);
}

QsaStatus QsaSetCurrentDirectory(const char* path) { return QsaLastErrorStatus(chdir(path) == 0); }

QsaStatus QsaCreateDirectory(const char* path) { return QsaLastErrorStatus(mkdir(path, 0777) == 0); }

QsaStatus QsaGetTempPath(char* buffer) {
  const char* dir = std::getenv("TMPDIR");
  if (!dir || !*dir) dir = "/tmp";
  size_t n = std::strlen(dir);
  // The fallback above also covers an empty variable, so n is at least 1 here.
  bool slash = dir[n - 1] == '/';
  // Separator and ending zero must fit into 256 bytes: 254 characters without a slash just fit,
  // 255 do not.
  if (n + (slash ? 0 : 1) >= 256) return kQsaAnsweredNo;
  std::memcpy(buffer, dir, n);
  if (!slash) buffer[n++] = '/';
  buffer[n] = '\0';
  return kQsaOk;
}

QsaStatus QsaGetProgramPath(char* buffer) {
  // readlink adds no ending zero; the limit of 1023 leaves room for it.
  ssize_t n = readlink("/proc/self/exe", buffer, 1023);
  if (n >= 0) buffer[n] = '\0';
  return QsaLastErrorStatus(n >= 0);
}

QsaStatus QsaGetProgramFolder(char* buffer) {
  if (QsaGetProgramPath(buffer) == kQsaOk) {
    if (char* last = std::strrchr(buffer, '/')) *last = '\0';
  }
  return kQsaOk;
}
