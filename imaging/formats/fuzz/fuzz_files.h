#pragma once
// The readers take paths: each fuzz input is written to a file of the
// process first.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

inline std::string FuzzInputFile(const uint8_t* data, size_t size, const char* extension) {
  std::string path = "/tmp/imaging_fuzz_" + std::to_string(getpid()) + extension;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path;
}
