/*
 * Walks a folder with readdir while that folder is the process's current directory. Opening
 * remembers the old directory, changes into the folder and reads its path back with getcwd, so
 * entry paths are absolute even for a relative argument; closing changes back. Counting uses up
 * the stream and rewinds it.
 */
#include <dirent.h>
#include <unistd.h>

#include <cstring>

#include "framework/core/memory.h"
#include "framework/core/platform_services.h"
#include "framework/platform/directory.h"
#include "framework/platform/paths.h"

struct QsaDirIterator {
  DIR* dir;
  char folder[kQsaPathSize];
  char previous[kQsaPathSize];
};

namespace {

bool IsDotEntry(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// Makes the remembered directory current again; when it vanished meanwhile
// there is nothing to return to.
void Restore(const char* previous) {
  if (chdir(previous) != 0) return;
}

}  // namespace

QsaStatus QsaOpenDirectory(const char* folder, QsaDirIterator** iterator) {
  *iterator = nullptr;
  char previous[kQsaPathSize];
  if (!getcwd(previous, sizeof previous)) return QsaLastErrorStatus(false);
  if (chdir(folder) != 0) return QsaLastErrorStatus(false);
  auto* it = static_cast<QsaDirIterator*>(QsaAllocMemory(sizeof(QsaDirIterator)));
  if (!it) {
    Restore(previous);
    return kQsaOutOfMemory;
  }
  std::memcpy(it->previous, previous, sizeof previous);
  it->dir = opendir(".");
  if (!it->dir || !getcwd(it->folder, sizeof it->folder)) {
    // Taken before the clean-up, whose own calls could overwrite the last error.
    QsaStatus status = QsaLastErrorStatus(false);
    if (it->dir) closedir(it->dir);
    QsaFreeMemory(it);
    Restore(previous);
    return status;
  }
  size_t n = std::strlen(it->folder);
  // For the root, getcwd gives "/", which becomes empty here so that folder + separator + name
  // does not start with two slashes.
  if (n > 0 && it->folder[n - 1] == '/') it->folder[n - 1] = '\0';
  *iterator = it;
  return kQsaOk;
}

QsaStatus QsaNextDirectoryEntry(QsaDirIterator* it, char* buffer) {
  const dirent* entry = nullptr;
  do {
    entry = readdir(it->dir);
    if (!entry) return kQsaNoMoreEntries;
  } while (IsDotEntry(entry->d_name));
  if (buffer) QsaAppendPathComponent(buffer, it->folder, entry->d_name);
  return kQsaOk;
}

int32_t QsaCountDirectoryEntries(QsaDirIterator* it) {
  int32_t n = 0;
  while (QsaNextDirectoryEntry(it, nullptr) == kQsaOk) ++n;
  rewinddir(it->dir);
  return n;
}

void QsaCloseDirectory(QsaDirIterator* it) {
  if (!it) return;
  closedir(it->dir);
  Restore(it->previous);
  QsaFreeMemory(it);
}
