/*
 * Checks the caption derived from a program's path, the folder calls and the whole-file helpers
 * against the real file system. Test files and folders are made in the temporary folder, whose
 * path ends in a separator, so TempFile only appends the name. Here success is 0 and a system
 * error is negative.
 */
#include "framework/core/system_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/core/memory.h"
#include "framework/platform/c_files.h"

namespace {
std::string TempFile(const char* name) {
  char dir[256];
  EXPECT_EQ(QsaGetTempPath(dir), 0);
  return std::string(dir) + name;
}
}  // namespace

TEST(SystemServices, CaptionRule) {
  // Only an .exe ending is dropped, in any letter case, so "setup.bin" stays whole. A name
  // starting with "vx" gets a capital first letter and small ones after it: "vxPILOT" becomes
  // "Vxpilot".
  struct Case {
    const char* path;
    const char* caption;
  } cases[] = {
      {"C:\\Programs\\Tool.EXE", "Tool"},
      {"C:\\Programs\\vxPILOT.exe", "Vxpilot"},
      {"/opt/suite/vxcheck", "Vxcheck"},
      {"C:\\x/y\\setup.bin", "setup.bin"},
      {"plain.Exe", "plain"},
  };
  for (const Case& c : cases) {
    char buffer[1024];
    std::strcpy(buffer, c.path);
    EXPECT_STREQ(QsaCaptionOfModulePath(buffer), c.caption) << c.path;
  }
  EXPECT_STRNE(QsaGetApplicationCaption(), "");
}

TEST(SystemServices, FoldersAndProgramPath) {
  char program[1024], folder[1024], cwd[1024], temp[256];
  ASSERT_EQ(QsaGetProgramPath(program), 0);
  ASSERT_EQ(QsaGetProgramFolder(folder), 0);
  EXPECT_EQ(std::strncmp(program, folder, std::strlen(folder)), 0);
  EXPECT_GT(std::strlen(program), std::strlen(folder));
  ASSERT_EQ(QsaGetTempPath(temp), 0);
  char last = temp[std::strlen(temp) - 1];
  EXPECT_TRUE(last == '\\' || last == '/');

  // The current directory belongs to the whole process, so it is saved here and restored below.
  ASSERT_EQ(QsaGetCurrentDirectory(cwd, sizeof cwd), 0);
  std::string made = TempFile("qsa_dir_test");
  // Not checked, since an earlier run may have left the folder.
  QsaCreateDirectory(made.c_str());
  EXPECT_LT(QsaCreateDirectory(made.c_str()), 0);  // exists: a system error
  ASSERT_EQ(QsaSetCurrentDirectory(made.c_str()), 0);
  EXPECT_EQ(QsaSetCurrentDirectory(cwd), 0);
  EXPECT_LT(QsaSetCurrentDirectory((made + "/missing/deeper").c_str()), 0);
}

TEST(SystemServices, WholeFileHelpers) {
  std::string path = TempFile("qsa_whole_file.txt");
  EXPECT_EQ(QsaWriteTextFile(path.c_str(), "line 1\r\nline 2"), 0);
  FILE* f = nullptr;
  ASSERT_EQ(QsaOpenFile(path.c_str(), kQsaFileRead, &f), 0);
  long size = -1;
  char* text = QsaReadWholeFile(f, &size);
  QsaCloseFile(f);
  ASSERT_NE(text, nullptr);
  // 6 + 2 + 6 bytes: the line break stays two bytes, and the closing zero is not counted.
  EXPECT_EQ(size, 14);
  EXPECT_STREQ(text, "line 1\r\nline 2");
  QsaFreeMemory(text);

  // An empty file gives a one-byte block holding 0.
  EXPECT_EQ(QsaWriteTextFile(path.c_str(), ""), 0);
  ASSERT_EQ(QsaOpenFile(path.c_str(), kQsaFileRead, &f), 0);
  // Starting at -1 shows that the call itself stores the 0.
  size = -1;
  text = QsaReadWholeFile(f, &size);
  QsaCloseFile(f);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(text[0], '\0');
  QsaFreeMemory(text);
  std::remove(path.c_str());

  // A null path is a bad argument, not a user's cancellation.
  EXPECT_EQ(QsaWriteTextFile(nullptr, "x"), kQsaBadArgument);
}
