/*
 * Finds a data file by its exact name first, and only then by listing the folder for the same name
 * with an extension. Both steps take the folder from QsaGetDataFolder; while it is empty, the name
 * is used as it stands and the listing covers the current directory.
 */
#include "framework/core/data_files.h"

#include <cstdint>
#include <cstring>

#include "framework/platform/directory.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"

namespace {

// True when the file name is the name followed by an extension.
bool IsNameWithExtension(const char* fileName, const char* name) {
  // The last dot decides: "a.b.txt" matches the name "a.b" but not "a". Names such as ".txt" and
  // "a." never match.
  const char* dot = std::strrchr(fileName, '.');
  if (!dot || dot == fileName || dot[1] == '\0') return false;
  size_t length = static_cast<size_t>(dot - fileName);
  return std::strlen(name) == length && std::memcmp(fileName, name, length) == 0;
}

}  // namespace

// Tests the pointer's value without reading through it, so null counts as a number too.
bool QsaIsResourceNumber(const char* name) { return (reinterpret_cast<uintptr_t>(name) >> 16) == 0; }

void QsaGetDataFolder(char* buffer) { buffer[0] = '\0'; }

void QsaGetDataFilePath(char* path, const char* name) {
  char folder[256];
  QsaGetDataFolder(folder);
  if (folder[0]) {
    QsaAppendPathComponent(path, folder, name);
    return;
  }
  std::strncpy(path, name, kQsaPathSize - 1);
  // strncpy writes no terminator when the name fills the buffer.
  path[kQsaPathSize - 1] = '\0';
}

QsaStatus QsaFindDataFile(int32_t flag, int32_t kind, int32_t, const char* name, char* path) {
  // The number test must come before any use of the name as text.
  if (flag != 0 || QsaIsResourceNumber(name) ||
      (kind != kQsaDataKindRaw && kind != kQsaDataKindRawAlternate && kind != kQsaDataKindText))
    return kQsaNotFound;
  QsaGetDataFilePath(path, name);
  if (QsaFileExists(path)) return kQsaOk;

  // The empty data folder stands for the current directory.
  char folder[256];
  QsaGetDataFolder(folder);
  QsaDirIterator* listing = nullptr;
  QsaStatus status = QsaOpenDirectory(folder[0] ? folder : ".", &listing);
  if (status != kQsaOk) return status;
  status = kQsaNotFound;
  char entry[kQsaPathSize];
  while (QsaNextDirectoryEntry(listing, entry) == kQsaOk) {
    if (IsNameWithExtension(QsaGetFileName(entry), name)) {
      std::memcpy(path, entry, kQsaPathSize);
      status = kQsaOk;
      break;
    }
  }
  QsaCloseDirectory(listing);
  return status;
}
