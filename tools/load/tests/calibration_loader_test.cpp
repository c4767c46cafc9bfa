// The calibration loader on profiles made by the suite's ICC code, with a
// virtual video card per screen in place of the system's ramps.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "colorlib/icc/icc_signature.h"
#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tag_values.h"
#include "colorlib/icc/tag_vcgt.h"
#include "framework/core/system_services.h"
#include "framework/platform/gamma_ramps.h"
#include "framework/platform/video_lut.h"
#include "tools/load/calibration_loader.h"

namespace {

using String = KesaString::Utilities::String;
// Three channels of 256 values, stored one channel after the other: value j of channel c is at c *
// 256 + j.
constexpr int kEntries = 3 * 256;

// One ramp per screen, all starting as the same recognisable ramp.
class ScreenRamps : public QsaGammaRamps {
 public:
  // Puts this object in place of the installed ramps and keeps the former ones for the destructor.
  // Objects must therefore end in the reverse order of their creation, which block scope gives.
  ScreenRamps() { previous_ = QsaInstallGammaRamps(this); }
  ~ScreenRamps() override { QsaInstallGammaRamps(previous_); }
  QsaStatus Read(int screen, uint16_t* ramp) override {
    std::vector<uint16_t>& r = Ramp(screen);
    std::memcpy(ramp, r.data(), kEntries * sizeof(uint16_t));
    return kQsaOk;
  }
  QsaStatus Write(int screen, const uint16_t* ramp) override {
    Ramp(screen).assign(ramp, ramp + kEntries);
    return kQsaOk;
  }
  std::vector<uint16_t>& Ramp(int screen) {
    auto found = ramps_.find(screen);
    // A screen is created on first use, by a read, a write or a test's own look at it. A screen
    // that was never written thus still compares equal to Untouched().
    if (found == ramps_.end()) found = ramps_.emplace(screen, std::vector<uint16_t>(kEntries, 4711)).first;
    return found->second;
  }

 private:
  std::map<int, std::vector<uint16_t>> ramps_;
  QsaGammaRamps* previous_;
};

std::vector<uint16_t> Untouched() { return std::vector<uint16_t>(kEntries, 4711); }

// The 'vcgt' body after its reserved word: table form, 3 channels.
std::vector<uint8_t> TableBody(uint16_t entries, uint16_t entrySize, uint32_t form = 0) {
  // Ten bytes of fields, then the entries: 256 two-byte entries take 10 + 3 * 256 * 2 = 1546
  // bytes. With 0 entries only the fields remain and the loop below, which divides by entries,
  // does not run.
  std::vector<uint8_t> body(10 + 3u * entries * entrySize);
  QsaStoreBE32(&body[0], form);
  QsaStoreBE16(&body[4], 3);
  QsaStoreBE16(&body[6], entries);
  QsaStoreBE16(&body[8], entrySize);
  for (uint32_t n = 0; n < 3u * entries; ++n) {
    // Channels follow one another: with 256 entries, n = 300 is channel 1, entry 44, and gets
    // 65535 - 8800 - 7 = 56728 in the two-byte form. The c * 7 makes the channels differ, so
    // mixed-up channels would show.
    const uint32_t c = n / entries, j = n % entries;
    if (entrySize == 2)
      QsaStoreBE16(&body[10 + 2 * n], uint16_t(65535 - j * 200 - c * 7));
    else
      body[10 + n] = uint8_t(j);
  }
  return body;
}

std::string TempPath(const char* name) {
  char folder[256] = {};
  QsaGetTempPath(folder);
  return std::string(folder) + name;
}

// A display profile written to a temporary file, with a 'vcgt' of the
// body when one is given.
std::string WriteProfile(const char* name, const std::vector<uint8_t>* vcgt) {
  QsaProfileRec* p = nullptr;
  EXPECT_EQ(QsaICCNewProfile(&p, nullptr), kQsaOk);
  p->header.deviceClass = QsaFourCC("mntr");
  p->header.colorSpace = QsaFourCC("RGB ");
  p->header.pcs = QsaFourCC("XYZ ");
  // Without a body the profile is written with no 'vcgt' at all, which the kQsaTagMissing case
  // needs.
  if (vcgt) {
    EXPECT_EQ(QsaICCSetVcgtTag(p, uint32_t(vcgt->size()), vcgt->data()), kQsaOk);
  }
  const std::string path = TempPath(name);
  QsaProfileLocation location{};
  std::strncpy(location.path, path.c_str(), sizeof location.path - 1);
  EXPECT_EQ(QsaICCWriteProfile(p, &location), kQsaOk);
  QsaICCFreeProfile(p);
  return path;
}

// Opens, loads and frees as LoadCalibrations does for one screen, but hands back the status, which
// that function reduces to a count.
QsaStatus LoadFile(const std::string& path, int screen) {
  QsaProfileLocation location{};
  std::strncpy(location.path, path.c_str(), sizeof location.path - 1);
  QsaProfileRec* p = nullptr;
  QsaStatus status = QsaICCOpenProfile(&p, &location);
  if (status != kQsaOk) return status;
  status = LoadVcgtIntoGammaRamp(p, screen);
  QsaICCFreeProfile(p);
  return status;
}

// The lookup is a plain function pointer and cannot carry state, so the paths it answers from are
// kept here; a test sets them before calling LoadCalibrations.
std::vector<std::string> screenPaths;
String PathOfScreen(int32_t screen) {
  return screen < int32_t(screenPaths.size()) ? String(screenPaths[screen].c_str()) : String();
}

}  // namespace

TEST(CalibrationLoader, TableIsLoadedAndReadsBackFromTheRamp) {
  ScreenRamps card;
  const std::vector<uint8_t> body = TableBody(256, 2);
  // Screen 1 is the target so that a loader ignoring its screen argument would be noticed: screen
  // 0 is checked to be untouched at the end.
  ASSERT_EQ(LoadFile(WriteProfile("vxapply_16.icc", &body), 1), kQsaOk);
  QsaVideoLut* back = QsaNewVideoLut();
  ASSERT_EQ(QsaGetVideoLut(back, 1), kQsaOk);
  for (int c = 0; c < 3; ++c)
    for (int j = 0; j < 256; j += 51) EXPECT_EQ(QsaGetVideoLutEntry(back, c, j), 65535 - j * 200 - c * 7);
  QsaDisposeMemory(back);
  EXPECT_EQ(card.Ramp(0), Untouched());
}

TEST(CalibrationLoader, ByteEntriesGiveTheSteppedRamp) {
  ScreenRamps card;
  const std::vector<uint8_t> body = TableBody(256, 1);
  ASSERT_EQ(LoadFile(WriteProfile("vxapply_8.icc", &body), 0), kQsaOk);
  // A byte entry lands in the high byte of the 16-bit ramp value, so entry 255 becomes 65280 and
  // not 65535.
  for (int c = 0; c < 3; ++c)
    for (int j = 0; j < 256; ++j) ASSERT_EQ(card.Ramp(0)[c * 256 + j], j * 256);
}

// Without a usable table the ramp stays as it was: no linear ramp is put
// in its place.
TEST(CalibrationLoader, UnusableTagsLeaveTheRampAsItWas) {
  // Form 1 instead of 0 and no entries, so the body is just its ten bytes of fields.
  const std::vector<uint8_t> formula = TableBody(0, 2, 1);
  // Well formed but with 1024 entries per channel instead of 256. Its values wrap around from
  // entry 328 on, which does not matter because the table is refused.
  const std::vector<uint8_t> large = TableBody(1024, 2);
  std::vector<uint8_t> cut = TableBody(256, 2);
  // The fields still announce 1546 bytes while 1446 are left, so the table runs past the end of
  // the tag.
  cut.resize(cut.size() - 100);
  const struct {
    const char* name;
    const std::vector<uint8_t>* vcgt;
    QsaStatus status;
  } cases[] = {
      {"vxapply_none.icc", nullptr, kQsaTagMissing},
      {"vxapply_formula.icc", &formula, kQsaNotImplemented},
      {"vxapply_1024.icc", &large, kQsaNotImplemented},
      {"vxapply_cut.icc", &cut, kQsaRangeOutsideTag},
  };
  for (const auto& c : cases) {
    // Made anew for each case, so that a ramp changed by one case cannot hide or cause a failure
    // in the next.
    ScreenRamps card;
    EXPECT_EQ(LoadFile(WriteProfile(c.name, c.vcgt), 0), c.status) << c.name;
    EXPECT_EQ(card.Ramp(0), Untouched()) << c.name;
  }
  // A tag under the signature 'vcgt' of another type.
  QsaProfileRec* p = nullptr;
  ASSERT_EQ(QsaICCNewProfile(&p, nullptr), kQsaOk);
  // The tag is found under its signature, but its data starts with another type word, so the
  // loader's type check has to refuse it. The profile goes to the loader directly, without a file.
  ASSERT_EQ(QsaICCSetXYZTag(p, QsaFourCC("vcgt"), 96.42, 100, 82.49), kQsaOk);
  ScreenRamps card;
  EXPECT_EQ(LoadVcgtIntoGammaRamp(p, 0), kQsaNotImplemented);
  EXPECT_EQ(card.Ramp(0), Untouched());
  QsaICCFreeProfile(p);
}

TEST(CalibrationLoader, ScreensWithoutAProfileAreSkippedAndLaterScreensLoaded) {
  ScreenRamps card;
  const std::vector<uint8_t> body = TableBody(256, 1);
  const std::string good = WriteProfile("vxapply_screen.icc", &body);
  // One screen without a path, one whose file does not exist, then two good ones: the failures
  // come first to show that they do not end the loop.
  screenPaths = {"", TempPath("vxapply_missing.icc"), good, good};
  // A file left by an earlier run would make screen 1 loadable.
  std::remove(screenPaths[1].c_str());
  EXPECT_EQ(LoadCalibrations(4, PathOfScreen), 2);
  EXPECT_EQ(card.Ramp(0), Untouched());
  EXPECT_EQ(card.Ramp(1), Untouched());
  // Index 255 is the last entry of the first channel and index 511 that of the second; both hold
  // 255 * 256 = 65280.
  EXPECT_EQ(card.Ramp(2)[255], 65280);
  EXPECT_EQ(card.Ramp(3)[511], 65280);
  // A null lookup keeps the loop from starting, so the count stays 0.
  EXPECT_EQ(LoadCalibrations(4, nullptr), 0);
}

#ifdef _WIN32
// Where the system has a video card ramp for the first screen (real
// Windows; a display with gamma ramps), the table lands in it and reads
// back; the ramp before is restored.
TEST(CalibrationLoader, TableReachesTheSystemsRampWhereThereIsOne) {
  if (!QsaCanSetVideoLut(0)) GTEST_SKIP() << "the display has no settable video card ramp";
  QsaVideoLut* saved = QsaNewVideoLut();
  ASSERT_EQ(QsaGetVideoLut(saved, 0), kQsaOk);
  std::vector<uint8_t> body = TableBody(256, 2);
  // Replaces the test table by a rising, nearly linear ramp, the same in all channels: entry 44
  // gets 44 * 256 + 64 = 11328, and the last one 65344.
  for (uint32_t n = 0; n < 3 * 256; ++n) QsaStoreBE16(&body[10 + 2 * n], uint16_t((n % 256) * 256 + 64));
  const QsaStatus status = LoadFile(WriteProfile("vxapply_card.icc", &body), 0);
  QsaVideoLut* back = QsaNewVideoLut();
  const QsaStatus read = QsaGetVideoLut(back, 0);
  // The saved ramp goes back before anything is checked, because a failing ASSERT leaves the test
  // at once and the display would keep the test's ramp.
  QsaSetVideoLut(saved, 0);
  EXPECT_EQ(status, kQsaOk);
  ASSERT_EQ(read, kQsaOk);
  // The tolerance of 256 is the distance between neighbouring entries, so a ramp that comes back
  // rounded still passes.
  for (int c = 0; c < 3; ++c)
    for (int j = 0; j < 256; j += 15) EXPECT_NEAR(QsaGetVideoLutEntry(back, c, j), j * 256 + 64, 256) << c << " " << j;
  QsaDisposeMemory(back);
  QsaDisposeMemory(saved);
}

// The first screen's profile is what the system answers for the desktop.
TEST(CalibrationLoader, ScreenProfileIsTheSystemsAnswer) {
  HWND desktop = GetDesktopWindow();
  HDC dc = GetWindowDC(desktop);
  char expected[MAX_PATH] = {};
  DWORD size = sizeof expected;
  // A display without a profile is a valid answer too: both sides are then empty.
  if (!GetICMProfileA(dc, &size, expected)) expected[0] = 0;
  ReleaseDC(desktop, dc);
  EXPECT_STREQ(GetMonitorProfilePath(0).CStr(), expected);
  // An index before the first screen and one far beyond the last give an empty path, not another
  // screen's profile.
  EXPECT_STREQ(GetMonitorProfilePath(-1).CStr(), "");
  EXPECT_STREQ(GetMonitorProfilePath(999).CStr(), "");
}
#endif
