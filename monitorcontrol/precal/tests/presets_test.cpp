/*
 * Tests presets and their list through real files in a temporary data folder. A preset is one
 * fixed-size binary record in a file bearing its name, while the text files PresetList and
 * DefaultPreset name the presets to load and the default. Tests either write those files by hand
 * and load them, or build a list, save it and look at what is on disk. Names become file names, so
 * much of the checking is that a bad name or a bad file causes no write or deletion outside the
 * data folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "monitorcontrol/precal/calibration_parameters.h"
#include "monitorcontrol/precal/preset_list.h"
#include "monitorcontrol/precal/record_bytes.h"
#include "monitorcontrol/precal/tests/temp_folders.h"
#include "monitorcontrol/precal/vxtune_folders.h"

namespace {

namespace fs = std::filesystem;
using temp_folders::ReadBytes;
using temp_folders::WriteBytes;

class PresetsTest : public TempFoldersFixture {
 protected:
  void SetUp() override {
    TempFoldersFixture::SetUp();
    char folder[kVxtunePathSize];
    ASSERT_TRUE(GetDataFolder(folder));
  }
  // The caller gets a heap object; the tests pass it to CPresetList::Add and do not delete it
  // themselves.
  CCalibrationParameters* MakePreset(const char* name, double gamma) {
    auto* p = new CCalibrationParameters;
    p->SetName(name);
    p->SetGamma(gamma);
    return p;
  }
  // Starts from a well-formed record, overwrites the format word at offset 4, then cuts the bytes
  // or pads them with 'x' to the wanted size. Format 3 with 1816 bytes gives a file that loads;
  // changing either one gives a damaged file.
  std::string PresetBytes(const char* name, int16_t format, size_t size) {
    CCalibrationParameters p;
    p.SetName(name);
    uint8_t bytes[kCalibrationParametersSize] = {};
    StoreCalibrationParameters(*p.GetRecord(), bytes);
    StoreLe16(bytes + 4, static_cast<uint16_t>(format));
    std::string text(reinterpret_cast<char*>(bytes), sizeof bytes);
    text.resize(size, 'x');
    return text;
  }
};

// Pins the file layout byte by byte, little-endian, since presets already saved depend on it.
// Moving a field in the record's stored form makes this fail even if saving and loading still
// agree with each other.
TEST_F(PresetsTest, TheRecordLaysItsFieldsAtTheirOffsets) {
  CCalibrationParameters p;
  p.SetName("Studio");
  CalibrationParametersRecord* r = p.GetRecord();
  r->gamma = 2.4;
  r->whitePointKelvin = 5500;
  r->whiteLuminanceSet = 1;
  r->whiteLuminance = 120;
  r->lastRunBrightness = -3;
  r->builtIn = 1;
  r->curves.SetBlue(255, 0xBEEF);
  ASSERT_TRUE(p.Save());
  const std::vector<char> file = ReadBytes(data / "Studio");
  ASSERT_EQ(1816u, file.size());
  const auto* b = reinterpret_cast<const uint8_t*>(file.data());
  EXPECT_EQ(1816u, LoadLe32(b));
  EXPECT_EQ(3, LoadLe16(b + 4));
  EXPECT_EQ(2.4, LoadLeDouble(b + 8));
  EXPECT_EQ(7, LoadLe16(b + 20 + 2 * 7));  // identity curve entry
  // The curves follow one another, 256 entries of two bytes each, with blue last: its entry 255 is
  // 2 × 256 + 255 = 767, at offset 20 + 1534 = 1554.
  EXPECT_EQ(0xBEEF, LoadLe16(b + 20 + 2 * 767));
  EXPECT_EQ(5500, LoadLeDouble(b + 1576));
  EXPECT_EQ(1, b[1608]);
  EXPECT_EQ(120, LoadLeDouble(b + 1616));
  EXPECT_STREQ("Studio", reinterpret_cast<const char*>(b + 1632));
  // -3 stored as a 16-bit two's complement number.
  EXPECT_EQ(0xFFFD, LoadLe16(b + 1784));
  EXPECT_EQ(1, b[1808]);
  CCalibrationParameters back;
  ASSERT_TRUE(back.Load("Studio"));
  EXPECT_TRUE(back.Equals(*p.GetRecord()));
  // Compared by itself, so that the round trip of this field does not hang on whether Equals looks
  // at it.
  EXPECT_EQ(-3, back.GetRecord()->lastRunBrightness);
}

TEST_F(PresetsTest, EqualityIgnoresNativeGammaAndTheFieldsFromTheSpareFlagOn) {
  CCalibrationParameters a, b;
  b.GetRecord()->nativeGamma = 1;
  b.GetRecord()->spareWord = 99;
  b.GetRecord()->ambientLuminance = 4;
  EXPECT_TRUE(a.Equals(*b.GetRecord()));
  b.GetRecord()->curves.SetGreen(3, 4);
  EXPECT_FALSE(a.Equals(*b.GetRecord()));
  CCalibrationParameters c;
  // Unlike spareWord and ambientLuminance above, spareFlagA does count as a difference.
  c.GetRecord()->spareFlagA = 1;
  EXPECT_FALSE(a.EqualsPreset(&c));
}

// Each case breaks one thing: a byte too many, an older format number, or a file cut short. Load
// by name deletes the file it refuses, so a damaged preset is not met again at the next start.
TEST_F(PresetsTest, InvalidPresetFilesAreRejectedAndRemovedOnlyInsideTheDataFolder) {
  const struct {
    const char* name;
    int16_t format;
    size_t size;
  } cases[] = {{"long", 3, 1817}, {"oldformat", 2, 1816}, {"short", 3, 1000}};
  for (const auto& c : cases) {
    WriteBytes(data / c.name, PresetBytes(c.name, c.format, c.size));
    CCalibrationParameters p;
    EXPECT_FALSE(p.Load(c.name)) << c.name;
    EXPECT_FALSE(fs::exists(data / c.name)) << c.name;
  }
  // A bad file elsewhere is refused but stays where it is.
  const fs::path outside = root / "keep.bin";
  WriteBytes(outside, "user data");
  CCalibrationParameters p;
  EXPECT_FALSE(p.LoadFrom(outside.string().c_str()));
  EXPECT_TRUE(fs::exists(outside));
}

TEST_F(PresetsTest, ListLinesThatAreNoPlainNamesTouchNoFile) {
  const fs::path victim = root / "victim.txt";
  WriteBytes(victim, "precious");
  WriteBytes(data / "sRGB", PresetBytes("sRGB", 3, 1816));
  const std::string traversal = std::string("..") + (fs::path::preferred_separator == '\\' ? "\\" : "/") + "victim.txt";
  WriteBytes(data / "PresetList", "sRGB\r\n" + traversal + "\n" + root.string() + "/victim.txt\n");
  // Both kinds of slash and the colon are refused on every platform, as are the empty name and
  // control characters. Dots and spaces inside a name are allowed, as the next check shows.
  for (const char* bad : {"..", "a/b", "a\\b", "c:x", "", "tab\tname"}) EXPECT_FALSE(IsPlainPresetName(bad)) << bad;
  EXPECT_TRUE(IsPlainPresetName("D50 Gamma 2.2"));
  CPresetList list;
  // The two bad lines make Load answer false, yet the good preset named before them is kept.
  EXPECT_FALSE(list.Load());
  EXPECT_EQ(1, list.GetCount());
  EXPECT_EQ("precious", std::string(ReadBytes(victim).data(), 8));
  // A preset whose name is no plain name is never written.
  list.Add(MakePreset("../escape", 2.2));
  // Save still answers true: a preset with an unusable name is passed over without failing the
  // others.
  EXPECT_TRUE(list.Save());
  EXPECT_FALSE(fs::exists(root / "escape"));
  // Nor is a file outside the folder deleted in its name.
  list.Add(MakePreset("../victim.txt", 2.2));
  EXPECT_TRUE(list.RemoveAll(true));
  EXPECT_TRUE(fs::exists(victim));
}

TEST_F(PresetsTest, WindowsLineEndsLoadEachNameOnceAndAnUnknownDefaultFallsBackToTheFirst) {
  // The list file below has a blank line between the names and ends its lines in CR LF; neither
  // may become part of a name or count as a preset.
  for (const char* name : {"One", "Two"}) WriteBytes(data / name, PresetBytes(name, 3, 1816));
  WriteBytes(data / "PresetList", "One\r\n\r\nTwo\r\n");
  WriteBytes(data / "DefaultPreset", "Nowhere\n");
  CPresetList list;
  EXPECT_TRUE(list.Load());
  ASSERT_EQ(2, list.GetCount());
  EXPECT_STREQ("One", list.GetDefault()->GetName());
  // A named preset whose file is missing fails the load; the others stay.
  WriteBytes(data / "PresetList", "One\nMissing\nTwo\n");
  // Loading again into the same list replaces its contents: the count is 2, not 4.
  EXPECT_FALSE(list.Load());
  EXPECT_EQ(2, list.GetCount());
}

TEST_F(PresetsTest, RemoveAllWithoutBuiltInsKeepsTheBuiltInPresetsAndTheirFiles) {
  CPresetList list;
  ASSERT_TRUE(list.CreateDefaults());
  list.Add(MakePreset("Mine", 1.8));
  ASSERT_TRUE(list.Save());
  ASSERT_TRUE(fs::exists(data / "Mine"));
  EXPECT_TRUE(list.RemoveAll(false));
  ASSERT_EQ(2, list.GetCount());
  EXPECT_NE(nullptr, list.FindByName("sRGB"));
  EXPECT_NE(nullptr, list.FindByName("D50 Gamma 2.2"));
  EXPECT_EQ(5000, list.FindByName("D50 Gamma 2.2")->GetRecord()->whitePointKelvin);
  EXPECT_TRUE(fs::exists(data / "sRGB"));
  EXPECT_TRUE(fs::exists(data / "D50 Gamma 2.2"));
  EXPECT_FALSE(fs::exists(data / "Mine"));
  CPresetList again;
  // Loading succeeds only if PresetList no longer names Mine, whose file is gone, so RemoveAll
  // must have rewritten the list file as well.
  EXPECT_TRUE(again.Load());
  EXPECT_EQ(2, again.GetCount());
  EXPECT_STREQ("sRGB", again.GetDefault()->GetName());
  EXPECT_TRUE(list.RemoveAll(true));
  EXPECT_EQ(0, list.GetCount());
  EXPECT_FALSE(fs::exists(data / "sRGB"));
}

TEST_F(PresetsTest, RemovingTheDefaultDeletesItsFileAndMakesTheFirstPresetTheDefault) {
  CPresetList list;
  ASSERT_TRUE(list.CreateDefaults());
  CCalibrationParameters* mine = MakePreset("Mine", 2.0);
  // An explicit white luminance is what makes HasExplicitTargets true here; once this preset is
  // removed the two built-in ones leave it false.
  mine->GetRecord()->whiteLuminanceSet = 1;
  list.Add(mine);
  EXPECT_TRUE(list.HasExplicitTargets());
  // Saved before the removal, so that there is a file for Remove to delete.
  ASSERT_TRUE(list.Save());
  ASSERT_TRUE(list.SetDefault("Mine"));
  // The same pointer comes back, so the list holds the object it was given and not a copy.
  EXPECT_EQ(mine, list.GetDefault());
  EXPECT_TRUE(list.Remove(mine));
  EXPECT_FALSE(fs::exists(data / "Mine"));
  EXPECT_STREQ("sRGB", list.GetDefault()->GetName());
  EXPECT_FALSE(list.HasExplicitTargets());
  EXPECT_EQ(2, list.GetCount());
}

}  // namespace
