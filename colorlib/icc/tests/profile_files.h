#pragma once
// Temporary profile files and locations for the tests.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "colorlib/icc/profile.h"
#include "framework/core/system_services.h"

struct ProfileLocation {
  QsaProfileLocation location{};
  explicit ProfileLocation(const std::string& path) {
    std::strncpy(location.path, path.c_str(), sizeof location.path - 1);
  }
  // A memory file over the block.
  explicit ProfileLocation(std::vector<uint8_t>& block) {
    QsaInitMemFile(block.data(), uint32_t(block.size()), &location.memory);
  }
  const QsaProfileLocation* loc() const { return &location; }
  const char* path() const { return location.path; }
};

inline std::string TempProfilePath(const std::string& name) {
  char dir[256] = {};
  QsaGetTempPath(dir);
  return std::string(dir) + name;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
    std::fclose(f);
  }
  return bytes;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}
