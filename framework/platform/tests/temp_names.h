#pragma once
// Temporary file names of this test process: the same test program run at
// once from another build tree never writes or removes the same files.
#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace temp_names {

inline long ProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return getpid();
#endif
}

// `name` in the test temporary folder, prefixed with this process's id.
inline std::string UniqueTempPath(const std::string &name) {
  return ::testing::TempDir() + std::to_string(ProcessId()) + "_" + name;
}

} // namespace temp_names
