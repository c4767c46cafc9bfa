/*
 * Exercises the C-library file wrappers through their status codes and byte counts: refused opens
 * first, then a ten-byte file that is written, read back short and removed.
 */
#include "framework/platform/c_files.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/core/system_services.h"

TEST(CFiles, OpenRejectsBadArguments) {
  // A junk value that is not null, so the check below proves that a refused open clears the
  // handle.
  FILE* f = reinterpret_cast<FILE*>(1);
  EXPECT_EQ(QsaOpenFile("x", 5, &f), kQsaOpenFailed);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(QsaOpenFile("", kQsaFileRead, &f), kQsaOpenFailed);
  EXPECT_EQ(QsaOpenFile("no such folder/file", kQsaFileRead, &f), kQsaOpenFailed);
}

TEST(CFiles, ShortReadKeepsCount) {
  char dir[256];
  ASSERT_EQ(QsaGetTempPath(dir), 0);
  std::string path = std::string(dir) + "qsa_cfiles.bin";
  FILE* f = nullptr;
  ASSERT_EQ(QsaOpenFile(path.c_str(), kQsaFileWrite, &f), 0);
  long n = 0;
  EXPECT_EQ(QsaWriteFile(f, 10, &n, "0123456789"), 0);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(QsaWriteFile(f, 1, &n, nullptr), kQsaBadArgument);
  QsaCloseFile(f);

  ASSERT_EQ(QsaOpenFile(path.c_str(), kQsaFileRead, &f), 0);
  long size = 0;
  EXPECT_EQ(QsaSeekFile(f, 4, true), 0);
  EXPECT_EQ(QsaGetFileSize(f, &size), 0);
  EXPECT_EQ(size, 10);
  char buffer[256];
  // Asks for 256 bytes at offset 4 of 10: the 6 that are left arrive and are counted, although the
  // status reports a short read.
  EXPECT_EQ(QsaReadFile(f, 256, &n, buffer), kQsaShortRead);
  EXPECT_EQ(n, 6);  // the size query kept the position
  EXPECT_EQ(buffer[0], '4');
  EXPECT_EQ(QsaReadFile(f, 1, &n, nullptr), kQsaBadArgument);
  // The target lies before the start of the file.
  EXPECT_EQ(QsaSeekFile(f, -100, true), kQsaSeekFailed);
  QsaCloseFile(f);
  std::remove(path.c_str());
}
