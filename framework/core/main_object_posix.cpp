#include <sys/stat.h>

#include <cerrno>

#include "framework/core/main_object.h"

// The native tree has no version resources and no main window.

uint32_t QsaGetVersionWord(const char*) { return 0; }

QsaStatus QsaGetExactFileName(char* path) {
  struct stat info{};
  if (stat(path, &info) != 0) return static_cast<QsaStatus>(errno == ENOENT ? -2 : -errno);
  return kQsaOk;
}

void QsaCloseProgramWindow() {}

bool QsaInNestedMessageLoop() { return false; }
