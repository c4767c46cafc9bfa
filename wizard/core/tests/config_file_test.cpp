/*
 * Checks how the config reader picks key and value pairs out of a text file, using a real file
 * written to the temporary folder, and that a missing file or a null path gives an empty list.
 */
#include "wizard/core/vx_config_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "framework/core/system_services.h"

namespace {

std::string WriteConfig(const std::string& text) {
  char folder[256];
  QsaGetTempPath(folder);
  std::string path = std::string(folder) + "vx_config_test.txt";
  QsaWriteTextFile(path.c_str(), text.c_str());
  return path;
}

}  // namespace

TEST(ConfigFile, KeyedLinesWithEqualsInFileOrder) {
  std::string longLine = "Replace x=" + std::string(1200, 'y');
  std::string path = WriteConfig(
      "Replace Orvix=Kesa\r\n"
      "Other=1\n"
      "Replace without equals\n"
      "a Replace Pilot=Guide=2\n" +
      longLine + "\n"
      "Replace last=end");
  // The key text may stand anywhere before the equals sign, and the first equals sign splits the
  // line, so "Guide=2" stays whole. "Other=1" lacks the key text and "Replace without equals" has
  // no value, which leaves four entries.
  TVxConfigFile::Entries entries = TVxConfigFile::ReadEntriesFrom(path.c_str(), "Replace ");
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0], std::make_pair(std::string("Replace Orvix"), std::string("Kesa")));
  EXPECT_EQ(entries[1], std::make_pair(std::string("a Replace Pilot"), std::string("Guide=2")));
  // A line beyond 1000 characters is cut there, and its rest is no line of its own.
  EXPECT_EQ(entries[2].second.size(), 1000u - std::string("Replace x=").size());
  EXPECT_EQ(entries[3], std::make_pair(std::string("Replace last"), std::string("end")));
  std::remove(path.c_str());
}

TEST(ConfigFile, MissingFileGivesNoEntries) {
  EXPECT_TRUE(TVxConfigFile::ReadEntriesFrom("no such folder/Config", "Replace ").empty());
  EXPECT_TRUE(TVxConfigFile::ReadEntriesFrom(nullptr, "Replace ").empty());
}
