#pragma once
// Temporary profile files and locations for the tests.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "colorlib/icc/profile_file.h"
#include "framework/core/system_services.h"

struct ProfileLocation {
  QsaProfileLocation location{};
  explicit ProfileLocation(const std::string& path) {
    std::strncpy(location.path, path.c_str(), sizeof location.path - 1);
  }
  // A memory file over the block.
  explicit ProfileLocation(std::vector<uint8_t>& block) {
    QsaInitMemoryLocation(block.data(), uint32_t(block.size()), &location);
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

// The bytes of a tag as a file stores them: the profile is written to a
// temporary file and the tag cut out of it.
inline std::vector<uint8_t> StoredTag(QsaProfileRec* p, uint32_t signature) {
  ProfileLocation out(TempProfilePath("qsa_icc_stored_tag.icc"));
  if (QsaICCWriteProfile(p, out.loc()) != kQsaOk) return {};
  std::vector<uint8_t> file = ReadBytes(out.path());
  int found = 0;
  const int i = QsaICCFindTag(p, signature, &found);
  if (!found) return {};
  const QsaICCTagEntry e = p->tags[i];
  return std::vector<uint8_t>(file.begin() + e.offset, file.begin() + e.offset + e.size);
}

// A fresh profile for every test.
struct NewProfileTest : ::testing::Test {
  QsaProfileRec* p = nullptr;
  void SetUp() override { ASSERT_EQ(QsaICCNewProfile(&p, nullptr), 0); }
  void TearDown() override { QsaICCFreeProfile(p); }
};
