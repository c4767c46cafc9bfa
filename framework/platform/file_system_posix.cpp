// POSIX form of the file-system operations: "read-only" is a file without
// its owner's write permission, and a move across file systems copies.
#include <fcntl.h>
#include <limits.h>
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

bool IsReadOnly(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && !S_ISDIR(info.st_mode) && !(info.st_mode & S_IWUSR);
}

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

// A move on one file system renames; only across file systems is anything
// copied, and then into a new file beside the target, which replaces it
// once whole.
QsaStatus QsaMoveFile(const char* from, const char* to) {
  ClearReadOnly(from);
  if (IsReadOnly(to)) return QsaStatus(-EACCES);
  if (rename(from, to) == 0) return kQsaOk;
  if (errno != EXDEV) return QsaLastErrorStatus(false);
  const QsaStatus status =
      QsaSaveFileWholeAt(to, [from](const char* fresh) { return QsaLastErrorStatus(CopyFile(from, fresh)); });
  if (status != kQsaOk) return status;
  return QsaLastErrorStatus(unlink(from) == 0);
}

bool QsaIsDiskFullStatus(QsaStatus status) { return status == -ENOSPC || status == -EDQUOT; }

QsaStatus QsaCheckPathLength(const char* path) {
  if (std::strlen(path) >= PATH_MAX) return QsaStatus(-ENAMETOOLONG);
  for (const char* name = path; *name;) {
    const size_t length = std::strcspn(name, "/");
    if (length > NAME_MAX) return QsaStatus(-ENAMETOOLONG);
    name += length + (name[length] ? 1 : 0);
  }
  return kQsaOk;
}

bool QsaIsPathTooLongStatus(QsaStatus status) { return status == -ENAMETOOLONG; }

QsaStatus QsaTryNewFile(const char* path) {
  const int file = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (file < 0) return QsaStatus(-errno);
  close(file);
  return unlink(path) == 0 ? kQsaOk : kQsaReplaceRefused;
}

// rmdir asks the folder's leave to remove the entry before it looks at the
// entry's kind: on a file it removes nothing, and answers ENOTDIR where the
// file could be removed.
bool QsaFolderKeepsFile(const char* path) {
  struct stat info;
  if (stat(path, &info) != 0 || !S_ISREG(info.st_mode) || QsaFindWriteRefusal(path) != QsaWriteRefusal::kNone)
    return false;
  char folder[kQsaPathSize] = {};
  QsaGetFolderOfPath(path, folder);
  if (access(*folder ? folder : ".", W_OK | X_OK) != 0) return false;  // a folder that takes no new file
  return rmdir(path) != 0 && (errno == EPERM || errno == EACCES);
}

QsaWriteRefusal QsaFindWriteRefusal(const char* path) {
  struct stat info;
  if (stat(path, &info) != 0 || S_ISDIR(info.st_mode)) return QsaWriteRefusal::kNone;
  if (!(info.st_mode & S_IWUSR)) return QsaWriteRefusal::kReadOnly;
  const int file = open(path, O_WRONLY | O_CLOEXEC);
  if (file >= 0) {
    close(file);
    return QsaWriteRefusal::kNone;
  }
  if (errno == ETXTBSY) return QsaWriteRefusal::kInUse;
  return errno == EPERM || errno == EACCES ? QsaWriteRefusal::kRefused : QsaWriteRefusal::kNone;
}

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
