#include "monitorcontrol/precal/diag_log.h"

#include <gtest/gtest.h>

#include <string>

#include "monitorcontrol/precal/tests/temp_folders.h"

namespace {

class DiagLogTest : public TempFoldersFixture {
 protected:
  void SetUp() override {
    TempFoldersFixture::SetUp();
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
  const std::string expected = "41 42 43 44 45 46 47 48  49 4a 4b 4c 4d 4e 4f 50  |ABCDEFGHIJKLMNOP|\n" +
                               std::string("51 52 53 54") + std::string(50 - 11, ' ') + "|QRST" +
                               std::string(12, ' ') + "|\n";
  EXPECT_EQ(expected, Text("dump.txt"));
}

}  // namespace
