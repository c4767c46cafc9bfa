#pragma once
// A fresh data folder (APPDATA) and calibration resources folder for a
// test, removed afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/platform/tests/temp_names.h"

namespace temp_folders {

inline void SetVariable(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

inline std::vector<char> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace temp_folders

// The folders under a root named after the running test and this process,
// so that the same test run at once from another build tree or test
// program never shares or removes them.
class TempFolders {
 public:
  void MakeFolders() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = std::filesystem::temp_directory_path() /
           (std::string("vxtune_") + info->test_suite_name() + "_" + info->name() + "_" +
            std::to_string(temp_names::ProcessId()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "resources");
    temp_folders::SetVariable("APPDATA", root.string());
    temp_folders::SetVariable("CALIBRATION_RESOURCES", (root / "resources").string());
    data = root / "Norvane";
    resources = root / "resources";
  }
  void RemoveFolders() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  std::filesystem::path root;
  std::filesystem::path data;       // the maker's folder, made on first use
  std::filesystem::path resources;  // the calibration resources folder
};

class TempFoldersFixture : public ::testing::Test, public TempFolders {
 protected:
  void SetUp() override { MakeFolders(); }
  void TearDown() override { RemoveFolders(); }
};
