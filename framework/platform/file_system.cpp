#include "framework/platform/file_system.h"

#include "framework/platform/c_files.h"

QsaStatus QsaCreateEmptyFile(const char* path) {
  FILE* file = nullptr;
  QsaStatus status = QsaOpenFile(path, kQsaFileWrite, &file);
  if (status != kQsaOk) return status;
  QsaCloseFile(file);
  return kQsaOk;
}

bool QsaCanWriteFile(const char* path) {
  if (!path) return false;
  const bool existed = QsaFileExists(path);
  FILE* file = nullptr;
  if (QsaOpenFile(path, kQsaFileAppendRead, &file) != kQsaOk) return false;
  QsaCloseFile(file);
  if (!existed) QsaDeleteFile(path);
  return true;
}
