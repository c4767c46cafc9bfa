// POSIX form of the file-system operations: "read-only" is a file without
// its owner's write permission, and a move across file systems copies.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "framework/core/platform_services.h"
#include "framework/core/system_services.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"

namespace {

void ClearReadOnly(const char* path) {
  struct stat info;
  if (stat(path, &info) == 0 && !(info.st_mode & S_IWUSR)) chmod(path, info.st_mode | S_IWUSR);
}

bool CopyFile(const char* from, const char* to) {
  int in = open(from, O_RDONLY);
  if (in < 0) return false;
  int out = open(to, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  bool ok = out >= 0;
  char chunk[65536];
  while (ok) {
    ssize_t got = read(in, chunk, sizeof chunk);
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    for (ssize_t put = 0; ok && put < got;) {
      ssize_t n = write(out, chunk + put, static_cast<size_t>(got - put));
      ok = n > 0;
      if (ok) put += n;
    }
  }
  int saved = errno;
  if (out >= 0 && close(out) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  close(in);
  errno = saved;
  return ok;
}

}  // namespace

bool QsaFileExists(const char* path) {
  struct stat info;
  return path && stat(path, &info) == 0;
}

QsaStatus QsaDeleteFile(const char* path) {
  ClearReadOnly(path);
  if (unlink(path) == 0) return kQsaOk;
  return QsaLastErrorStatus(unlink(path) == 0);
}

QsaStatus QsaMoveFile(const char* from, const char* to) {
  ClearReadOnly(from);
  ClearReadOnly(to);
  if (rename(from, to) == 0) return kQsaOk;
  QsaStatus status = QsaLastErrorStatus(CopyFile(from, to));
  if (status != kQsaOk) return status;
  return QsaLastErrorStatus(unlink(from) == 0);
}

bool QsaIsDiskFullStatus(QsaStatus status) { return status == -ENOSPC || status == -EDQUOT; }

QsaStatus QsaMakeTempFilePath(char* buffer) {
  char folder[256];
  if (QsaGetTempPath(folder) != kQsaOk) return kQsaSizeFailed;
  char path[kQsaPathSize];
  if (std::strlen(folder) + 10 >= sizeof path) return kQsaSizeFailed;
  std::strcpy(path, folder);
  std::strcat(path, "qsaXXXXXX");
  int fd = mkstemp(path);
  if (fd < 0) return kQsaSizeFailed;
  close(fd);
  std::strcpy(buffer, path);
  return kQsaOk;
}
