#include "monitorcontrol/precal/record_file.h"

#include <cstdio>
#include <string>

#include "framework/platform/file_system.h"

bool WriteRecordFile(const char* path, const uint8_t* bytes, size_t count) {
  const std::string temporary = std::string(path) + ".tmp";
  FILE* f = std::fopen(temporary.c_str(), "w+b");
  if (!f) return false;
  const bool written = std::fwrite(bytes, 1, count, f) == count;
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed || QsaMoveFile(temporary.c_str(), path) != kQsaOk) {
    QsaDeleteFile(temporary.c_str());
    return false;
  }
  return true;
}

long ReadRecordFile(const char* path, uint8_t* buffer, size_t maximum) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return -1;
  const size_t n = std::fread(buffer, 1, maximum, f);
  std::fclose(f);
  return static_cast<long>(n);
}
