/*
 * Writes small config files to the temp folder and reads them back through TVxConfigFile, both as
 * lists of matching lines and as single values. The last test feeds the configured Vxcheck path to
 * VxGetVxcheckPath and checks which spellings are accepted. Each test removes the file it wrote,
 * because all of them share one file name.
 */
#include "framework/core/config_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "framework/core/platform_services.h"
#include "framework/core/system_services.h"

namespace {

// Every call writes the same file, so a test must be done with one text before it writes the next.
// The name is appended directly, which relies on the temp path ending in a separator.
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
  TVxConfigFile::Entries entries = TVxConfigFile::ReadEntriesFrom(path.c_str(), "Replace ");
  // Two of the six lines drop out: "Other=1" lacks the key and "Replace without equals" has no
  // equals sign.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0], std::make_pair(std::string("Replace Orvix"), std::string("Kesa")));
  // The key may stand anywhere in the name, and the value ends at a second equals sign: "Guide=2"
  // gives "Guide".
  EXPECT_EQ(entries[1], std::make_pair(std::string("a Replace Pilot"), std::string("Guide")));
  // A line beyond 1000 characters is cut there, and its rest is no line of its own.
  EXPECT_EQ(entries[2].second.size(), 1000u - std::string("Replace x=").size());
  // The last line counts although no line break ends it.
  EXPECT_EQ(entries[3], std::make_pair(std::string("Replace last"), std::string("end")));
  std::remove(path.c_str());
}

TEST(ConfigFile, MissingFileGivesNoEntries) {
  EXPECT_TRUE(TVxConfigFile::ReadEntriesFrom("no such folder/Config", "Replace ").empty());
  // A null path is treated like a file that cannot be opened.
  EXPECT_TRUE(TVxConfigFile::ReadEntriesFrom(nullptr, "Replace ").empty());
}

TEST(ConfigFile, ValuesAndLists) {
  std::string path = WriteConfig(
      "AppTitle=First=Second\n"
      "XDefaultWizard=Printer and more\n"
      "HideWizardButton=Monitor, Scanner\n"
      "DisableWizardButton=Scanner,Camera\n"
      "StartMonitorButton=1,2,3,4\n"
      "OtherList=Scanners\n");
  TVxConfigFile config(path);
  EXPECT_EQ(config.GetValue("AppTitle"), "First");
  // The line's name is XDefaultWizard; containing the key is enough.
  EXPECT_EQ(config.GetValue("DefaultWizard"), "Printer and more");
  EXPECT_EQ(config.GetValue("MonitorButton"), "1,2,3,4");  // a substring of the line's name
  EXPECT_EQ(config.GetValue("NoSuchKey"), "");
  EXPECT_TRUE(config.ValueContains("DefaultWizard", "Printer"));
  EXPECT_FALSE(config.ValueContains("DefaultWizard", "Camera"));
  // The blank after the comma in "Monitor, Scanner" does not hide the item.
  EXPECT_TRUE(config.ListContains("HideWizardButton", "Scanner"));
  EXPECT_TRUE(config.ListContains("DisableWizardButton", "Scanner"));
  // List items must match whole, so "Scanners" is not "Scanner".
  EXPECT_FALSE(config.ListContains("OtherList", "Scanner"));
  TVxConfigFile missing("no such folder/Config");
  EXPECT_EQ(missing.GetValue("AppTitle"), "");
  EXPECT_FALSE(missing.ListContains("HideWizardButton", "Scanner"));
  std::remove(path.c_str());
}

TEST(ConfigFile, VxcheckOnlyInsideTheProgramFolder) {
  char folder[1024];
  QsaGetProgramFolder(folder);
  // Relative paths below the program folder are accepted, and without a VxcheckPath line the
  // default name is used. Parent steps with either slash, a leading backslash, a drive letter, an
  // empty path part and a part made of dots and a blank are refused.
  struct Case {
    const char* line;
    QsaStatus status;
    const char* inside;  // the expected path below the program folder
  } cases[] = {
      {"Other=1\n", kQsaOk, "Vxcheck.exe"},
      {"VxcheckPath=Tools\\Vxcheck.exe\n", kQsaOk, "Tools?Vxcheck.exe"},
      {"VxcheckPath=..\\..\\Windows\\evil.exe\n", kQsaBadArgument, nullptr},
      {"VxcheckPath=Tools/../../evil.exe\n", kQsaBadArgument, nullptr},
      {"VxcheckPath=\\Windows\\evil.exe\n", kQsaBadArgument, nullptr},
      {"VxcheckPath=C:\\evil.exe\n", kQsaBadArgument, nullptr},
      {"VxcheckPath=Tools\\\\evil.exe\n", kQsaBadArgument, nullptr},
      {"VxcheckPath=... \\evil.exe\n", kQsaBadArgument, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string path = WriteConfig(c.line);
    // Starts non-empty so that a refusal is seen to clear the string, not just leave it alone.
    std::string program = "unchanged";
    EXPECT_EQ(VxGetVxcheckPath(TVxConfigFile(path), &program), c.status);
    if (c.inside) {
      std::string expected = std::string(folder) + "?" + c.inside;
      // The question mark stands for the platform's separator, so one table serves every platform.
      for (char& ch : expected)
        if (ch == '?') ch = QsaGetPathSeparator()[0];
      EXPECT_EQ(program, expected);
    } else {
      EXPECT_EQ(program, "");
    }
    std::remove(path.c_str());
  }
}
