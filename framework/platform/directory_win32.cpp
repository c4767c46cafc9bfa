/*
 * Walks a folder with a "*.*" search while that folder is the process's current directory.
 * Starting the search already yields an entry, so a flag keeps it for the first
 * QsaNextDirectoryEntry call, and later calls advance the search. Closing ends the search and
 * returns to the remembered directory.
 */
#include <windows.h>

#include <cstring>

#include "framework/core/memory.h"
#include "framework/core/platform_services.h"
#include "framework/platform/directory.h"
#include "framework/platform/paths.h"

struct QsaDirIterator {
  HANDLE find;
  bool firstHandedOut;  // clear while the entry found by the search's start waits
  char folder[kQsaPathSize];
  WIN32_FIND_DATAA entry;
  char previous[MAX_PATH];
};

namespace {

bool IsDotEntry(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

}  // namespace

QsaStatus QsaOpenDirectory(const char* folder, QsaDirIterator** iterator) {
  *iterator = nullptr;
  char previous[MAX_PATH];
  if (GetCurrentDirectoryA(sizeof previous, previous) == 0) return QsaLastErrorStatus(false);
  if (!SetCurrentDirectoryA(folder)) return QsaLastErrorStatus(false);
  auto* it = static_cast<QsaDirIterator*>(QsaAllocMemory(sizeof(QsaDirIterator)));
  if (!it) {
    SetCurrentDirectoryA(previous);
    return kQsaOutOfMemory;
  }
  std::memcpy(it->previous, previous, sizeof previous);
  DWORD n = GetCurrentDirectoryA(sizeof it->folder, it->folder);
  // A drive root comes back as "C:\" and loses its separator, so joined paths do not get two. When
  // the path does not fit, n is the size needed and no index into the buffer, hence the upper
  // bound.
  if (n > 0 && n < sizeof it->folder && (it->folder[n - 1] == '\\' || it->folder[n - 1] == '/'))
    it->folder[n - 1] = '\0';
  it->find = FindFirstFileA("*.*", &it->entry);
  if (it->find == INVALID_HANDLE_VALUE) {
    QsaStatus status = QsaLastErrorStatus(false);
    SetCurrentDirectoryA(previous);
    QsaFreeMemory(it);
    return status;
  }
  it->firstHandedOut = false;
  *iterator = it;
  return kQsaOk;
}

QsaStatus QsaNextDirectoryEntry(QsaDirIterator* it, char* buffer) {
  do {
    if (!it->firstHandedOut) {
      it->firstHandedOut = true;
    } else if (!FindNextFileA(it->find, &it->entry)) {
      return QsaLastErrorStatus(false);
    }
  } while (IsDotEntry(it->entry.cFileName));
  if (buffer) QsaAppendPathComponent(buffer, it->folder, it->entry.cFileName);
  return kQsaOk;
}

int32_t QsaCountDirectoryEntries(QsaDirIterator* it) {
  int32_t n = 0;
  while (QsaNextDirectoryEntry(it, nullptr) == kQsaOk) ++n;
  FindClose(it->find);
  // The pattern is relative, so the restart searches the same folder only while it is still the
  // current directory.
  it->find = FindFirstFileA("*.*", &it->entry);
  // After a failed restart the entry counts as handed out, so the next call does not present stale
  // data but goes to FindNextFileA, which fails on the invalid handle.
  it->firstHandedOut = it->find == INVALID_HANDLE_VALUE;
  return n;
}

void QsaCloseDirectory(QsaDirIterator* it) {
  if (!it) return;
  if (it->find != INVALID_HANDLE_VALUE) FindClose(it->find);
  SetCurrentDirectoryA(it->previous);
  QsaFreeMemory(it);
}
