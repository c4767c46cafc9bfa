/*
 * Checks the diagnostic log by reading back the files it writes, and the folder and version
 * helpers beside it. Levels belong to a file name and must be set before anything is written to
 * it. Most tests set a file to off first and raise it afterwards, which keeps the header out and
 * lets the whole text be compared.
 */
#include "monitorcontrol/precal/diag_log.h"

#include <gtest/gtest.h>

#include <string>

#include "monitorcontrol/precal/tests/temp_folders.h"

namespace {

class DiagLogTest : public TempFoldersFixture {
 protected:
  void SetUp() override {
    TempFoldersFixture::SetUp();
    // The folder is passed with its trailing slash; the tests then look for the files directly
    // under root.
    SetDiagLogFolder((root.string() + "/").c_str());
  }
  std::string Text(const char* file) {
    // Lines are written in text mode: CR LF on Windows.
    std::string text;
    for (char c : temp_folders::ReadBytes(root / file)) {
      if (c != '\r') text.push_back(c);
    }
    return text;
  }
};

// A file whose first level is off gets no header, even when it is raised later; one that starts at
// a non-zero level gets it at once. A name without a level writes nothing and creates no file.
TEST_F(DiagLogTest, LevelsDecideWhatIsWrittenAndOnlyTheFirstNonZeroLevelWritesAHeader) {
  SetDiagLogLevel("off-first.txt", kDiagLevelOff);
  DiagLogMessage("off-first.txt", "hidden %d\n", 1);
  EXPECT_FALSE(std::filesystem::exists(root / "off-first.txt"));
  SetDiagLogLevel("off-first.txt", kDiagLevelMessage);
  DiagLogMessage("off-first.txt", "shown %d\n", 2);
  EXPECT_EQ("shown 2\n", Text("off-first.txt"));

  SetDiagLogLevel("warn.txt", kDiagLevelWarn);
  DiagLogMessage("warn.txt", "message\n");
  DiagLogWarning("warn.txt", "warning\n");
  const std::string warn = Text("warn.txt");
  EXPECT_EQ(0u, warn.find("File: warn.txt\nLog File Generated: "));
  EXPECT_NE(std::string::npos, warn.find("Logging Level: WARN (Prints all warnings, and errors)\n\nwarning\n"));
  EXPECT_EQ(std::string::npos, warn.find("message"));
  DiagLogMessage("never-registered.txt", "x\n");
  EXPECT_FALSE(std::filesystem::exists(root / "never-registered.txt"));
}

TEST_F(DiagLogTest, HexDumpWritesSixteenBytesALineAndAPaddedRemainder) {
  SetDiagLogLevel("dump.txt", kDiagLevelOff);
  SetDiagLogLevel("dump.txt", kDiagLevelAll);
  uint8_t bytes[20];
  for (int i = 0; i < 20; ++i) bytes[i] = static_cast<uint8_t>(0x41 + i);
  DiagLogHexDump("dump.txt", bytes, 20);
  // Sixteen bytes take 48 columns, with an extra space after the eighth, and two more spaces put
  // the text at column 50. Four bytes take 11 columns, so 39 spaces follow, and the text is filled
  // up to 16 characters.
  const std::string expected = "41 42 43 44 45 46 47 48  49 4a 4b 4c 4d 4e 4f 50  |ABCDEFGHIJKLMNOP|\n" +
                               std::string("51 52 53 54") + std::string(50 - 11, ' ') + "|QRST" +
                               std::string(12, ' ') + "|\n";
  EXPECT_EQ(expected, Text("dump.txt"));
}

}  // namespace

#include "monitorcontrol/precal/vxtune_folders.h"
#include "monitorcontrol/precal/windows_version.h"

namespace {

TEST_F(DiagLogTest, FormattedTextIsCutAt1023CharactersAndHexDumpsKeepTheirLevel) {
  SetDiagLogLevel("long.txt", kDiagLevelOff);
  SetDiagLogLevel("long.txt", kDiagLevelMessage);
  const std::string big(2000, 'x');
  DiagLogMessage("long.txt", "%s", big.c_str());
  // The bar lands right after the last x kept, which shows that the cut adds no line end.
  DiagLogMessageText("long.txt", "|");
  EXPECT_EQ(std::string(1023, 'x') + "|", Text("long.txt"));
  const uint8_t bytes[16] = {'a'};
  // The file's level is message, so a dump at the more detailed level all is dropped, while the
  // one at warn below is written.
  DiagLogHexDumpAtLevel("long.txt", bytes, 16, kDiagLevelAll);
  EXPECT_EQ(std::string(1023, 'x') + "|", Text("long.txt"));
  DiagLogHexDumpAtLevel("long.txt", bytes, 16, kDiagLevelWarn);
  // A count that is a multiple of 16 ends with an empty padded line.
  EXPECT_NE(std::string::npos, Text("long.txt").find("|a...............|\n" + std::string(50, ' ') + "|" +
                                                      std::string(16, ' ') + "|\n"));
}

TEST_F(DiagLogTest, OutputAndDataFoldersAreTheMakersFolder) {
  char output[kVxtunePathSize], data[kVxtunePathSize];
  ASSERT_TRUE(GetOutputFolder(output));
  ASSERT_TRUE(GetDataFolder(data));
  EXPECT_STREQ(output, data);
  EXPECT_TRUE(std::filesystem::is_directory(data));
}

// The text field matters too: 4.10 on platform 1 gives 4 with " A " and 3 with an empty text. A
// minor version of 7 under 5 still gets a code, 10.
TEST(WindowsVersionTest, CodesOfEachPlatformAndVersion) {
  const struct {
    WindowsVersionInfo info;
    int32_t code;
  } cases[] = {
      {{2, 5, 1, ""}, 2},      {{1, 4, 90, ""}, 7},  {{2, 4, 0, ""}, 0},     {{2, 5, 0, ""}, 1},
      {{2, 5, 2, ""}, 8},      {{2, 5, 3, ""}, 9},   {{2, 5, 7, ""}, 10},    {{2, 6, 1, ""}, 12},
      {{1, 4, 10, " A "}, 4},  {{1, 4, 10, ""}, 3},  {{1, 4, 0, ""}, 5},     {{0, 3, 11, ""}, 6},
  };
  for (const auto& c : cases) EXPECT_EQ(c.code, WindowsVersionCodeOf(c.info)) << c.info.platform << c.info.minor;
}

}  // namespace
