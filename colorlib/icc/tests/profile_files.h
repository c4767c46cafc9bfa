#pragma once
// Temporary profile files and locations for the tests.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "colorlib/icc/profile.h"
#include "framework/core/system_services.h"

struct ProfileLocation {
  char bytes[kQsaProfileLocationSize] = {};
  explicit ProfileLocation(const std::string& path) {
    std::strncpy(bytes, path.c_str(), sizeof bytes - 1);
  }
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
