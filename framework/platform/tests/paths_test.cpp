/*
 * Checks the functions that split, join and edit paths held in char arrays of kQsaPathSize bytes.
 * Paths are treated as text: none of the files named here is created. Backslash, slash and a
 * drive's colon can each end the folder part, and several functions edit the caller's buffer in
 * place. Results are cut to the buffer's size, and a null path gives kQsaBadArgument.
 */
#include "framework/platform/paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/core/platform_services.h"

TEST(Paths, FileNameParts) {
  EXPECT_STREQ(QsaGetFileName("C:\\a/b"), "a/b");  // a backslash wins over a later slash
  EXPECT_STREQ(QsaGetFileName("a/b"), "b");
  EXPECT_STREQ(QsaGetFileName("plain"), "plain");
  char buffer[kQsaPathSize];
  QsaCopyFileName("C:\\dir\\file.txt", buffer);
  EXPECT_STREQ(buffer, "file.txt");

  char path[kQsaPathSize] = "C:\\dir\\old.txt";
  QsaReplaceFileName(path, "new.tif");
  EXPECT_STREQ(path, "C:\\dir\\new.tif");
  std::strcpy(path, "old");
  QsaReplaceFileName(path, "new");
  EXPECT_STREQ(path, "new");

  // The folder keeps its last separator, so a file name can be appended directly; in "C:f.txt" the
  // colon ends the folder.
  EXPECT_EQ(QsaGetFolderOfPath("C:\\dir\\sub\\f.txt", buffer), 0);
  EXPECT_STREQ(buffer, "C:\\dir\\sub\\");
  QsaGetFolderOfPath("C:f.txt", buffer);
  EXPECT_STREQ(buffer, "C:");
  QsaGetFolderOfPath("f.txt", buffer);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(QsaGetFolderOfPath(nullptr, buffer), kQsaBadArgument);

  // Case is ignored, and the extension has to be the last one.
  EXPECT_TRUE(QsaIsShortcutFile("x\\Tool.LnK"));
  EXPECT_FALSE(QsaIsShortcutFile("x.lnk.txt"));
  // The last byte is checked because clearing covers the whole buffer, not just its first
  // character.
  QsaClearPath(buffer);
  EXPECT_EQ(buffer[kQsaPathSize - 1], 0);
}

// The folder a message names: no separator at its end, except a drive's root.
TEST(Paths, ShownFolderOfAPath) {
  const struct {
    const char* path;
    const char* shown;
  } cases[] = {
      {"C:\\dir\\sub\\f.icc", "C:\\dir\\sub"}, {"C:\\f.icc", "C:\\"}, {"/home/user/f.icc", "/home/user"},
      {"/f.icc", "/"},                             {"f.icc", ""},          {"C:f.icc", "C:"},
  };
  for (const auto& c : cases) {
    // The filler text shows that the buffer is really written where the answer is an empty string.
    char buffer[kQsaPathSize] = "untouched";
    EXPECT_EQ(QsaGetShownFolderOfPath(c.path, buffer), kQsaOk) << c.path;
    EXPECT_STREQ(buffer, c.shown) << c.path;
  }
  char buffer[kQsaPathSize];
  EXPECT_EQ(QsaGetShownFolderOfPath(nullptr, buffer), kQsaBadArgument);
}

TEST(Paths, AppendComponent) {
  // The separator added by a join depends on the platform, so it is asked for; one already there,
  // as in "C:\\", is not doubled.
  const std::string sep = QsaGetPathSeparator();
  char out[kQsaPathSize];
  EXPECT_EQ(QsaAppendPathComponent(out, "C:\\", "name"), 0);
  EXPECT_STREQ(out, "C:\\name");
  QsaAppendPathComponent(out, "C:\\dir", "name");
  EXPECT_EQ(out, "C:\\dir" + sep + "name");
  char folder[kQsaPathSize] = "/tmp/";
  // Target and folder are the same buffer, so the folder must not be cleared before it is read.
  QsaAppendPathComponent(folder, folder, "x");  // in place
  EXPECT_STREQ(folder, "/tmp/x");
  EXPECT_EQ(QsaAppendPathComponent(out, nullptr, "x"), kQsaBadArgument);

  std::string longName(2000, 'n');
  QsaAppendPathComponent(out, "C:\\dir", longName.c_str());
  EXPECT_EQ(std::strlen(out), kQsaPathSize - 1);  // cut, never overrun
}

TEST(Paths, SetFileExtension) {
  // With replace false the extension is appended unless the name already has it in any case:
  // image.TIF stays, image.jpg becomes image.jpg.tif.
  struct { const char* path; const char* extension; bool replace; const char* result; } cases[] = {
      {"C:\\x.y\\file", ".tif", true, "C:\\x.y\\file.tif"},  // only the file name's dot counts
      {"image.TIF", ".tif", true, "image.tif"},
      {"image.TIF", ".tif", false, "image.TIF"},
      {"image.tif", ".tif", true, "image.tif"},
      {"image.jpg", ".tif", false, "image.jpg.tif"},
      {"image", ".tif", false, "image.tif"},
      {"dir.d/image", ".tif", true, "dir.d/image.tif"},
  };
  for (auto& c : cases) {
    char path[kQsaPathSize];
    std::strcpy(path, c.path);
    EXPECT_STREQ(QsaSetFileExtension(path, c.extension, c.replace), c.result) << c.path;
  }
}
