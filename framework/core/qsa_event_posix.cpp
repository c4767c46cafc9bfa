#include <time.h>

#include "framework/core/qsa_event.h"

// The native tree has no window system: nothing is ever dropped.

uint32_t QsaTickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u + now.tv_nsec / 1000000);
}

uint32_t QsaDropFileCount(void*) { return 0; }

QsaStatus QsaDropFilePath(void*, uint32_t, char*) { return kQsaOleFailed; }

void QsaFinishDrop(void*) {}
