/*
 * Checks how data files are looked up by name in the current directory. The fixture fills a temp
 * folder with four small files and makes it current, so the bare names in the cases resolve there.
 * The cases then run through QsaFindDataFile, and each path found must also exist on disk.
 */
#include "framework/core/data_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/core/platform_services.h"
#include "framework/core/system_services.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"

namespace {

// A folder of data files made the current directory for the test, as the
// program folder is while the program runs.
class DataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old directory is noted before anything changes, since TearDown goes back to it.
    ASSERT_EQ(QsaGetCurrentDirectory(previous_, sizeof previous_), 0);
    char temp[256];
    ASSERT_EQ(QsaGetTempPath(temp), 0);
    folder_ = std::string(temp) + "kesa_data_files";
    // The status is not checked, so a folder left by an earlier run does not stop the test.
    QsaCreateDirectory(folder_.c_str());
    for (const char* name : kFiles) ASSERT_EQ(QsaWriteTextFile(Path(name).c_str(), "x"), 0);
    ASSERT_EQ(QsaSetCurrentDirectory(folder_.c_str()), 0);
  }
  // Leaves the folder before deleting the files; Path builds names from the temp folder, so they
  // still resolve from the previous directory.
  void TearDown() override {
    QsaSetCurrentDirectory(previous_);
    for (const char* name : kFiles) QsaDeleteFile(Path(name).c_str());
    std::remove(folder_.c_str());
  }
  std::string Path(const char* name) const { return folder_ + QsaGetPathSeparator() + name; }

 private:
  static constexpr const char* kFiles[] = {"chart.jpg", "Plate.png", "exact", "notes.txt"};
  char previous_[1024] = {};
  std::string folder_;
};

TEST_F(DataFiles, NamesAreFoundWithAnyExtensionButExactLetters) {
  // Filled beforehand so that the empty answer is seen to be written.
  char folder[256] = "x";
  QsaGetDataFolder(folder);
  EXPECT_STREQ(folder, "");
  char path[kQsaPathSize];
  QsaGetDataFilePath(path, "chart.jpg");
  EXPECT_STREQ(path, "chart.jpg");

  struct Case {
    int32_t flag;
    int32_t kind;
    const char* name;
    QsaStatus status;
    const char* found;  // file name of the path found
  };
  // A name matches either the whole file name or the whole part before the extension: "chart"
  // finds chart.jpg, but "char" and "chart.j" are only beginnings and find nothing.
  const Case cases[] = {
      {0, kQsaDataKindRaw, "chart", kQsaOk, "chart.jpg"},
      {0, kQsaDataKindRawAlternate, "chart.jpg", kQsaOk, "chart.jpg"},
      {0, kQsaDataKindText, "notes", kQsaOk, "notes.txt"},
      {0, kQsaDataKindText, "exact", kQsaOk, "exact"},
      {0, kQsaDataKindRaw, "plate", kQsaNotFound, nullptr},  // letter case differs
      {0, kQsaDataKindRaw, "char", kQsaNotFound, nullptr},
      {0, kQsaDataKindRaw, "chart.j", kQsaNotFound, nullptr},
      {1, kQsaDataKindRaw, "chart", kQsaNotFound, nullptr},  // reserved flag set
      {0, 5, "chart", kQsaNotFound, nullptr},                // a resource type
      {0, kQsaDataKindRaw, reinterpret_cast<const char*>(uintptr_t{5}), kQsaNotFound, nullptr},
  };
  for (const Case& c : cases) {
    // The last case's name is the number 5 cast to a pointer; printing it as text would read
    // invalid memory.
    SCOPED_TRACE(QsaIsResourceNumber(c.name) ? "resource number" : c.name);
    EXPECT_EQ(QsaFindDataFile(c.flag, c.kind, 0, c.name, path), c.status);
    if (c.found) {
      EXPECT_STREQ(QsaGetFileName(path), c.found);
      EXPECT_TRUE(QsaFileExists(path));
    }
  }
}

}  // namespace
