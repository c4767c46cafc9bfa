/*
 * Tests how a monitor's record is named, checked, written to a file and read back. The fixture
 * gives a monitor of fixed model and serial a temporary data folder, and the file name follows
 * from those two texts. A test changes the record held in memory, writes it, then compares the
 * file's raw bytes at fixed offsets, or damages the file and loads it again. Loads go either into
 * the monitor's own record or into a separate one, and the two differ in their side effects.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "framework/platform/tests/unchangeable_file.h"
#include "monitorcontrol/ddc/i2c_driver_library.h"
#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/record_bytes.h"
#include "monitorcontrol/precal/tests/temp_folders.h"
#include "monitorcontrol/precal/vxtune_folders.h"

namespace {

namespace fs = std::filesystem;
using temp_folders::ReadBytes;
using temp_folders::WriteBytes;

// A monitor whose identity is given rather than read from an EDID.
class NamedMonitor : public CVesaMonitorBase {
 public:
  NamedMonitor(const char* model, const char* serial) : model_(model), serial_(serial) {}
  // An empty model still leaves an empty string in name but returns false. The copy has no bound,
  // so name must have room for the model text and its terminator.
  bool GetModelName(char* name) override {
    std::strcpy(name, model_.c_str());
    return !model_.empty();
  }
  std::string GetSerialNumber() override { return serial_; }

 private:
  std::string model_, serial_;
};

class DsdbTest : public TempFoldersFixture {
 protected:
  // The reversed-bias setting is not held by the fixture: a test that loads a record with the flag
  // set would pass it on to the next test if it were not cleared here.
  void TearDown() override {
    SetBiasesReversed(false);
    TempFoldersFixture::TearDown();
  }
  fs::path DsdbFile() { return data / monitor.DsdbName(); }
  // The cast makes a byte such as 0xA5 read as 165; as a signed char it would be -91 and fail the
  // comparison.
  uint8_t ByteAt(size_t offset) { return static_cast<uint8_t>(ReadBytes(DsdbFile())[offset]); }

  NamedMonitor monitor{"LCD 19/W", "A1 B2"};
};

// The space and slash in "LCD 19/W" and the space in "A1 B2" each become one underscore, and
// another joins the model to the serial.
TEST_F(DsdbTest, FileNamesKeepOnlyLettersDigitsAndUnderscores) {
  char name[256];
  monitor.BuildDsdbFileName(name);
  EXPECT_STREQ("DSDB_LCD_19_W_A1_B2", name);
  char path[kVxtunePathSize];
  // The given folder is dropped: the last part alone is kept, turned into my_file and placed in
  // the data folder.
  ASSERT_TRUE(monitor.BuildDsdbPath("C:\\elsewhere\\my file", path));
  EXPECT_EQ((data / "my_file").string(), path);
}

TEST_F(DsdbTest, WriteDsdbWritesTheWholeRecordWithItsFieldsAtTheirOffsets) {
  // This points at the live record, so the edits made through it are what WriteMonitorDsdb stores.
  DsdbRecord* r = monitor.Data()->Record();
  monitor.SetColorPreset(0x0B);
  r->controls[kVcpIndexBrightness] = VcpControl{0x10, 1, 0, 100, 61, 610, 10.0};
  r->colorimetry.limits[0] = 231;
  r->colorimetry.white.x = 0.3127;
  r->edid[0] = 0x00;
  r->edid[1] = 0xFF;
  std::strcpy(r->mdfSource, "factory");
  r->biasesReversed = 1;
  double curve[kLutCurvePoints];
  // Entry 17 becomes exactly 1.0, which is looked for in the file at 34032 + 8 * 17 = 34168.
  for (int k = 0; k < kLutCurvePoints; ++k) curve[k] = k / 17.0;
  monitor.Data()->SetRedCurve(curve);
  monitor.Data()->SetGreenCurve(curve);
  // Two curves are not enough; the set counts as valid once red, green and blue have all been
  // given.
  EXPECT_FALSE(monitor.Data()->HasValidCurves());
  monitor.Data()->SetBlueCurve(curve);
  EXPECT_TRUE(monitor.Data()->HasValidCurves());
  ASSERT_EQ(kDsdbOk, monitor.WriteMonitorDsdb());
  const std::vector<char> file = ReadBytes(DsdbFile());
  ASSERT_EQ(34488u, file.size());
  const auto* b = reinterpret_cast<const uint8_t*>(file.data());
  // The record begins with its own size, the same number as the file's length.
  EXPECT_EQ(34488u, LoadLe32(b));
  EXPECT_EQ(15u, LoadLe32(b + 8));
  EXPECT_EQ(0x10u, LoadLe32(b + 3384 + 32 * 12));  // brightness element
  // The brightness element starts at 3384 + 32 * 12 = 3768, so its value 61 lies at 3778 and the
  // double 10.0 at 3784.
  EXPECT_EQ(61, LoadLe16(b + 3384 + 32 * 12 + 10));
  EXPECT_EQ(10.0, LoadLeDouble(b + 3384 + 32 * 12 + 16));
  EXPECT_EQ(0.3127, LoadLeDouble(b + 8088 + 104 + 8));
  EXPECT_EQ(231, LoadLe16(b + 8506));
  EXPECT_EQ(0xFF, b[9089]);
  EXPECT_EQ(0xFFFFFFFFu, LoadLe32(b + 9364));  // technology unknown
  EXPECT_EQ(1, b[9368]);
  EXPECT_STREQ("factory", reinterpret_cast<const char*>(b + 9384));
  EXPECT_EQ(0x0B, LoadLe16(b + 34024));
  EXPECT_EQ(1, b[34026]);
  EXPECT_EQ(1.0, LoadLeDouble(b + 34032 + 8 * 17));
  EXPECT_EQ(1209600u, LoadLe32(b + 34480));
  EXPECT_EQ(86400u, LoadLe32(b + 34484));
}

TEST_F(DsdbTest, BytesNoFieldNamesSurviveALoadAndAWrite) {
  ASSERT_EQ(kDsdbOk, monitor.WriteMonitorDsdb());
  std::vector<char> file = ReadBytes(DsdbFile());
  // Offsets in the file that belong to no field. A store that built the file from the fields alone
  // would lose the 0xA5 marks put there.
  const size_t gaps[] = {12, 15, 16 + 6, 16 + 1612, 3368, 3383, 3384 + 5, 3384 + 32 * 3 + 28, 8088 + 2, 8088 + 500,
                         9356, 9641, 9647, 34027, 34470, 34487 - 12};
  for (size_t g : gaps) file[g] = static_cast<char>(0xA5);
  WriteBytes(DsdbFile(), std::string(file.begin(), file.end()));
  // The load must go into the monitor's own record, because that is the one the next write stores.
  // The preset is changed in between so that byte 34024 proves the file was really written again.
  ASSERT_EQ(kDsdbOk, monitor.LoadDsdb(monitor.DsdbName(), monitor.Data()->Record()));
  monitor.SetColorPreset(3);
  ASSERT_EQ(kDsdbOk, monitor.WriteMonitorDsdb());
  for (size_t g : gaps) EXPECT_EQ(0xA5, ByteAt(g)) << g;
  EXPECT_EQ(3, ByteAt(34024));
}

TEST_F(DsdbTest, OnlyRecordsOfExactlyTheRecordSizeLoad) {
  ASSERT_EQ(kDsdbOk, monitor.WriteMonitorDsdb());
  std::vector<char> file = ReadBytes(DsdbFile());
  DsdbRecord* loaded = new DsdbRecord;
  // One byte too many, one too few and an empty file; resize pads with zeros or cuts the end off.
  for (size_t size : {file.size() + 1, file.size() - 1, size_t{0}}) {
    std::string bytes(file.begin(), file.end());
    bytes.resize(size, 0);
    WriteBytes(DsdbFile(), bytes);
    EXPECT_EQ(kDsdbLoadFailed, monitor.LoadDsdb(monitor.DsdbName(), loaded)) << size;
  }
  // A missing file gives the same status as one of the wrong size.
  EXPECT_EQ(kDsdbLoadFailed, monitor.LoadDsdb("DSDB_absent", loaded));
  delete loaded;
}

TEST_F(DsdbTest, LoadingIntoAnotherRecordLeavesTheMonitorsOwnRecordAlone) {
  monitor.SetColorPreset(5);
  monitor.Data()->Record()->biasesReversed = 1;
  ASSERT_EQ(kDsdbOk, monitor.WriteMonitorDsdb());
  // Memory now holds 9 and the file 5, so the checks below can tell which record a load has
  // changed.
  monitor.SetColorPreset(9);
  DsdbRecord* other = new DsdbRecord;
  ASSERT_EQ(kDsdbOk, monitor.LoadDsdb(monitor.DsdbName(), other));
  EXPECT_EQ(5, other->colorPreset);
  EXPECT_EQ(9, monitor.GetColorPreset());
  // The file's flag is set, yet the setting stays off until the record is loaded into the monitor
  // itself.
  EXPECT_FALSE(AreBiasesReversed());
  ASSERT_EQ(kDsdbOk, monitor.LoadDsdb(monitor.DsdbName(), monitor.Data()->Record()));
  EXPECT_EQ(5, monitor.GetColorPreset());
  EXPECT_TRUE(AreBiasesReversed());
  delete other;
}

TEST_F(DsdbTest, ImplausibleRecordsAreWrittenWithTheirDeviceDependentPartsReset) {
  DsdbRecord* r = monitor.Data()->Record();
  EXPECT_TRUE(ValidateDsdbRecord(r));
  r->ramp.red[3] = 60000;  // the video-card ramp is not checked
  EXPECT_TRUE(ValidateDsdbRecord(r));
  // One curve entry of 256 is enough to fail the whole record. It goes back to 255 so that the
  // next failure comes from the brightness alone, whose value 101 exceeds its maximum of 100.
  r->parameters.curves.SetGreen(10, 256);
  EXPECT_FALSE(ValidateDsdbRecord(r));
  r->parameters.curves.SetGreen(10, 255);
  r->controls[kVcpIndexBrightness] = VcpControl{0x10, 1, 0, 100, 101, 0, 0};
  EXPECT_FALSE(ValidateDsdbRecord(r));
  r->colorimetry.freshMark = 7;
  r->word9348 = 4;
  r->digitallyCapable = 1;
  // Failing the check does not stop the write: it succeeds and clears the marks set above in the
  // live record too.
  ASSERT_EQ(kDsdbOk, monitor.WriteMonitorDsdb());
  EXPECT_EQ(0, r->colorimetry.freshMark);
  EXPECT_EQ(0u, r->word9348);
  EXPECT_EQ(0, r->digitallyCapable);  // a monitor on the null controller
  EXPECT_EQ(101, r->parameters.lastRunBrightness);
  // A control marked absent is left out of the range check, so its value of 101 no longer matters.
  r->controls[kVcpIndexBrightness].present = 0;
  EXPECT_TRUE(ValidateDsdbRecord(r));
}

// A record that does not hold together never loads: random bytes of the
// right size, a control value above its range or below zero.  The record
// it was to replace stays as it was.
TEST_F(DsdbTest, RecordsOutsideTheControlsRangesDoNotLoad) {
  // Preset 2 shows afterwards whether a refused load has touched the record.
  monitor.SetColorPreset(2);
  ASSERT_EQ(kDsdbOk, monitor.WriteMonitorDsdb());
  const std::vector<char> valid = ReadBytes(DsdbFile());
  std::string noise(kDsdbRecordSize, '\0');
  uint32_t state = 12345;
  // A linear congruential generator with a fixed start gives the same noise on each run; the top
  // byte is taken because the low bits of such a state repeat after short periods.
  for (char& c : noise) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
  WriteBytes(DsdbFile(), noise);
  EXPECT_EQ(kDsdbLoadFailed, monitor.LoadDsdb(monitor.DsdbName(), monitor.Data()->Record()));
  EXPECT_EQ(2, monitor.GetColorPreset());

  DsdbRecord* r = monitor.Data()->Record();
  // 30000 lies within the range the file itself claims, 0 to 30000, whereas the gain of -5 is
  // below its minimum of 0. StoreDsdbRecord makes the bytes directly, without WriteMonitorDsdb and
  // its resets.
  r->controls[kVcpIndexBrightness] = VcpControl{0x10, 1, 0, 30000, 30000, 0, 0};
  r->controls[kVcpIndexRedGain] = VcpControl{0x16, 1, 0, 255, -5, 0, 0};
  std::vector<uint8_t> bytes(kDsdbRecordSize);
  StoreDsdbRecord(*r, bytes.data());
  WriteBytes(DsdbFile(), std::string(bytes.begin(), bytes.end()));
  DsdbRecord* loaded = new DsdbRecord;
  EXPECT_EQ(kDsdbLoadFailed, monitor.LoadDsdb(monitor.DsdbName(), loaded));
  // The ranges the monitor reported hold over those of a file.
  DsdbRecord* live = new DsdbRecord{};
  live->controls[kVcpIndexBrightness] = VcpControl{0x10, 1, 0, 100, 50, 0, 0};
  KeepControlRanges(*live, r);
  EXPECT_EQ(100, r->controls[kVcpIndexBrightness].maximum);
  // The live record has no red gain, so the one from the file is dropped. The brightness value of
  // 30000 now stands against a maximum of 100, and the record still fails.
  EXPECT_EQ(0, r->controls[kVcpIndexRedGain].present);
  EXPECT_FALSE(ValidateDsdbRecord(r));
  delete live;
  delete loaded;
}

TEST_F(DsdbTest, AFailedWriteKeepsThePreviousFile) {
  monitor.SetColorPreset(4);
  ASSERT_EQ(kDsdbOk, monitor.WriteMonitorDsdb());
  const std::vector<char> before = ReadBytes(DsdbFile());
  {
    const UnchangeableFile folder(data.string());  // the new file cannot be made beside the old
    monitor.SetColorPreset(6);
    EXPECT_EQ(kDsdbWriteFailed, monitor.WriteMonitorDsdb());
  }
  // Memory holds preset 6 by now, but the file must match the bytes written with preset 4.
  EXPECT_EQ(before, ReadBytes(DsdbFile()));
}

}  // namespace
