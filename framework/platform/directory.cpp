/*
 * Collects a folder's paths in two passes over one iterator: the first counts and rewinds, the
 * second fills a block sized by that count.
 */
#include "framework/platform/directory.h"

#include <cstring>

#include "framework/core/memory.h"
#include "framework/platform/paths.h"

QsaStatus QsaListDirectory(const char* folder, int32_t* count, char** names) {
  if (!count || !names) return kQsaBadArgument;
  *count = 0;
  *names = nullptr;
  QsaDirIterator* iterator = nullptr;
  QsaStatus status = QsaOpenDirectory(folder, &iterator);
  if (status != kQsaOk) return status;
  const int32_t n = QsaCountDirectoryEntries(iterator);
  auto* block = static_cast<char*>(QsaAllocMemory(static_cast<size_t>(n > 0 ? n : 1) * kQsaPathSize));
  if (!block) {
    QsaCloseDirectory(iterator);
    return kQsaOutOfMemory;
  }
  int32_t filled = 0;
  // The folder can change between the passes: n bounds the writes, and an earlier end leaves the
  // count at the slots really filled.
  while (filled < n && QsaNextDirectoryEntry(iterator, block + static_cast<size_t>(filled) * kQsaPathSize) == kQsaOk)
    ++filled;
  QsaCloseDirectory(iterator);
  *count = filled;
  *names = block;
  return kQsaOk;
}
