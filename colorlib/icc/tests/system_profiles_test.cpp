// Every profile of the system's free profile collection reads and writes
// back unchanged (native tree).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tests/profile_files.h"

namespace {

// The profiles of the free collection that setup installs, every one of
// them required.
constexpr const char* kProfileFolder = "/usr/share/color/icc/";
constexpr const char* kProfiles[] = {
    "CineLogCurve.icc",     "CineonLog_M.icc",         "CineonLog_M_Knee_10.icc",
    "CineonLog_M_Knee_20.icc", "CineonLog_M_Knee_30.icc", "CineonLog_M_Knee_60.icc",
    "Gray-CIE_L.icc",       "Gray.icc",                "ITULab.icc",
    "LCMSLABI.ICM",         "LCMSXYZI.ICM",            "LStar-RGB.icc",
    "compatibleWithAdobeRGB1998.icc", "sRGB.icc",
};

// The file as it is expected back: tags placed one after the other in
// table order (data shared by offset stored once), each padded to a
// multiple of 4, the size field holding the laid-out size.
std::vector<uint8_t> ExpectedImage(const std::vector<uint8_t>& file) {
  const uint32_t count = QsaLoadBE32(file.data() + 128);
  std::vector<uint8_t> out(file.begin(), file.begin() + 132 + 12 * count);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* entry = out.data() + 132 + 12 * i;
    const uint32_t offset = QsaLoadBE32(entry + 4), size = QsaLoadBE32(entry + 8);
    uint32_t j = 0;
    while (j < i && QsaLoadBE32(file.data() + 132 + 12 * j + 4) != offset) ++j;
    if (j < i) {
      QsaStoreBE32(entry + 4, QsaLoadBE32(out.data() + 132 + 12 * j + 4));
      continue;
    }
    QsaStoreBE32(entry + 4, uint32_t(out.size()));
    out.insert(out.end(), file.begin() + offset, file.begin() + offset + size);
    out.resize((out.size() + 3) & ~size_t(3), 0);
  }
  QsaStoreBE32(out.data(), uint32_t(out.size()));
  return out;
}

std::vector<uint8_t> WriteToMemory(QsaProfileRec* p, size_t capacity) {
  std::vector<uint8_t> block(capacity);
  EXPECT_EQ(QsaICCWriteProfile(p, ProfileLocation(block).loc()), 0);
  block.resize(p->profileSize);
  return block;
}

}  // namespace

TEST(SystemProfiles, ReadAndWriteBackUnchanged) {
  for (const char* name : kProfiles) {
    const std::string path = std::string(kProfileFolder) + name;
    SCOPED_TRACE(path);
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << "setup installs icc-profiles-free";
    std::vector<uint8_t> original = ReadBytes(path);
    QsaProfileRec* p = nullptr;
    ASSERT_EQ(QsaICCOpenProfile(&p, ProfileLocation(path).loc()), 0);
    ASSERT_EQ(QsaICCLoadAllTags(p), 0);
    EXPECT_EQ(QsaICCGetRenderingIntent(p), QsaLoadBE32(original.data() + 64));
    std::vector<uint8_t> written = WriteToMemory(p, original.size() + 4 * kQsaMaxTags);
    EXPECT_EQ(written, ExpectedImage(original));
    QsaICCFreeProfile(p);

    // What we wrote reads back and writes again byte for byte.
    ASSERT_EQ(QsaICCOpenProfile(&p, ProfileLocation(written).loc()), 0);
    EXPECT_EQ(WriteToMemory(p, written.size()), written);
    QsaICCFreeProfile(p);
  }
}
