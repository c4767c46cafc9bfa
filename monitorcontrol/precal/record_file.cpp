/*
 * Saves a record as a whole file and reads one back; a file shorter than maximum is no error, so
 * callers check the count returned.
 */
#include "monitorcontrol/precal/record_file.h"

#include <cstdio>
#include <string>

#include "framework/platform/file_system.h"

bool WriteRecordFile(const char* path, const uint8_t* bytes, size_t count) {
  return QsaSaveBytesWhole(path, bytes, count) == kQsaOk;
}

long ReadRecordFile(const char* path, uint8_t* buffer, size_t maximum) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return -1;
  const size_t n = std::fread(buffer, 1, maximum, f);
  std::fclose(f);
  return static_cast<long>(n);
}
