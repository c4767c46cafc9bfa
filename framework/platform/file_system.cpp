#include "framework/platform/file_system.h"

#include <string>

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

QsaStatus QsaSaveFileWhole(const char* path, const std::function<QsaStatus(FILE*)>& write) {
  if (!path || !*path) return kQsaBadArgument;
  const std::string fresh = std::string(path) + ".new";
  FILE* file = nullptr;
  QsaStatus status = QsaOpenFile(fresh.c_str(), kQsaFileWrite, &file);
  if (status != kQsaOk) return status;
  status = write(file);
  if (status == kQsaOk && std::fflush(file) != 0) status = kQsaShortWrite;
  const QsaStatus closed = QsaCloseFile(file);
  if (status == kQsaOk) status = closed;
  if (status == kQsaOk) status = QsaMoveFile(fresh.c_str(), path);
  if (status != kQsaOk) QsaDeleteFile(fresh.c_str());
  return status;
}

QsaStatus QsaSaveBytesWhole(const char* path, const void* bytes, size_t count) {
  return QsaSaveFileWhole(path, [&](FILE* file) { return QsaWriteFile(file, long(count), nullptr, bytes); });
}
