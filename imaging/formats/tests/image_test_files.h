#pragma once
// Fixture paths and helpers shared by the image format tests.  The files
// in data/ were made by independent tools (see data/make_fixtures.sh) from
// the raw pattern files beside them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "colorlib/icc/tests/profile_files.h"
#include "imaging/formats/pixmap.h"

#ifdef _WIN32
#include "framework/platform/tests/host_commands_win32.h"
#include "framework/platform/tests/temp_names.h"
#endif

namespace imaging_test {

constexpr int kWidth = 7;
constexpr int kHeight = 5;

inline std::string DataPath(const std::string& name) { return std::string(SUITE_TEST_DIR) + "/tests/data/" + name; }

// The byte helpers of the profile tests.
using ::ReadBytes;
using ::WriteBytes;

inline bool FileExists(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

// The pixmap's bytes, locked and released again.
inline std::vector<uint8_t> PixmapBytes(QsaPixmap* pixmap) {
  auto* data = static_cast<uint8_t*>(QsaLockPixmap(pixmap));
  std::vector<uint8_t> bytes(data, data + QsaGetPixmapDataSize(pixmap));
  QsaUnlockPixmap(pixmap);
  return bytes;
}

inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A file's path as the host's commands take it: under Wine its path on
// the host.
inline std::string HostPathOf(const std::string& path) {
#ifdef _WIN32
  return host_commands::HostPath(path);
#else
  return path;
#endif
}

// What a command of the host's shell printed (both streams), "(failed)"
// added when it failed.
inline std::string CommandOutput(const std::string& command) {
#ifdef _WIN32
  const std::string printed = temp_names::UniqueTempPath("command.out"), host = HostPathOf(printed);
  if (!host_commands::RunOnHost("(" + command + "\n) > '" + host + "' 2>&1 || echo '(failed)' >> '" + host + "'"))
    return "(failed)";
  const std::vector<uint8_t> bytes = ReadBytes(printed);
  std::remove(printed.c_str());
  return std::string(bytes.begin(), bytes.end());
#else
  std::string out;
  if (FILE* pipe = popen(("(" + command + "\n) 2>&1").c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe)) out += buffer;
    if (pclose(pipe) != 0) out += "(failed)";
  }
  return out;
#endif
}

// The largest difference between two byte runs of one length (1000 when
// their lengths differ).
inline int LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return 1000;
  int most = 0;
  for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
  return most;
}

}  // namespace imaging_test
