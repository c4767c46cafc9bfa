#include "outside/virtualmonitor/virtual_card_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void SetCardFile(const char* path) {
#ifdef _WIN32
  _putenv_s("VMONITOR_CARD", path ? path : "");
#else
  if (path) setenv("VMONITOR_CARD", path, 1);
  else unsetenv("VMONITOR_CARD");
#endif
}

std::vector<uint16_t> TestRamp() {
  std::vector<uint16_t> ramp(768);
  for (int i = 0; i < 768; ++i) ramp[size_t(i)] = uint16_t((i % 256) * 250 + i / 256 * 7);
  ramp[767] = 65535;
  return ramp;
}

// What one program writes, the next one reads, value for value; without a
// named file nothing is read and nothing written.
TEST(VirtualCardFile, RampTravelsFromOneProgramToTheNext) {
  const std::string path = testing::TempDir() + "virtual_card_ramp.txt";
  std::remove(path.c_str());
  const std::vector<uint16_t> written = TestRamp();
  std::vector<uint16_t> read(768, 1);
  SetCardFile(nullptr);
  WriteSharedCardRamp(written.data());
  EXPECT_FALSE(ReadSharedCardRamp(read.data()));
  SetCardFile(path.c_str());
  EXPECT_FALSE(ReadSharedCardRamp(read.data()));  // no file yet
  EXPECT_EQ(read, std::vector<uint16_t>(768, 1));
  WriteSharedCardRamp(written.data());
  ASSERT_TRUE(ReadSharedCardRamp(read.data()));
  EXPECT_EQ(read, written);
  SetCardFile(nullptr);
  std::remove(path.c_str());
}

// Text that is no whole ramp leaves the ramp as it was.
TEST(VirtualCardFile, BrokenTextChangesNothing) {
  const std::string good = CardRampText(TestRamp().data());
  std::string outOfRange = good;
  outOfRange.replace(outOfRange.find(" 250 "), 5, " 65536 ");
  const std::string broken[] = {"", "vcard-ramp 2\n" + good.substr(13), "other 1\n" + good.substr(13),
                                good.substr(0, good.size() / 2), outOfRange, "vcard-ramp 1\n-1" + good.substr(14)};
  for (const std::string& text : broken) {
    std::vector<uint16_t> ramp(768, 9);
    EXPECT_FALSE(ParseCardRampText(text, ramp.data())) << text.substr(0, 40);
    EXPECT_EQ(ramp, std::vector<uint16_t>(768, 9));
  }
  std::vector<uint16_t> ramp(768);
  EXPECT_TRUE(ParseCardRampText(good, ramp.data()));
  EXPECT_EQ(ramp, TestRamp());
}

}  // namespace
