/*
 * Exercises how a monitor is prepared for calibration: choosing a colour preset, testing controls,
 * taking over a saved record and sending the start sequence. A scripted controller stands in for
 * the hardware; it answers from a table, logs each write and can silently ignore some. The fixture
 * hands it to the monitor and collects pauses instead of waiting. Tests usually read the
 * capabilities first, because the preset and control tests depend on what the string lists, and
 * then change the script to steer the outcome.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "monitorcontrol/ddc/monitor_pause.h"
#include "monitorcontrol/ddc/tests/edid_blocks.h"
#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/preset_list.h"
#include "monitorcontrol/precal/tests/temp_folders.h"

namespace {

// A monitor answering from a table of controls; per colour preset some
// controls may ignore writes.
class ScriptedController : public CMonitorController {
 public:
  explicit ScriptedController(CVesaMonitorBase* owner) : CMonitorController(owner) {}
  struct Control {
    int16_t value;
    int16_t maximum;
  };
  // Logs the write before judging it, so sets also holds writes that fail or are ignored. An
  // unknown code fails; an unsupported preset or a frozen code is answered with success but not
  // stored, so the monitor's code can notice only by reading the value back.
  int16_t SetVcp(MonitorConnection, int code, int16_t value) override {
    sets.push_back({code, value});
    auto it = controls.find(code);
    if (it == controls.end()) return kControllerFailed;
    if (code == 0x14 && !presets.count(value)) return kControllerOk;  // taken, but not applied
    // The preset in force decides, so the same code can respond in preset 8 and be dead in preset
    // 5.
    if (frozen[Preset()].count(code)) return kControllerOk;
    it->second.value = value;
    return kControllerOk;
  }
  // On an unknown code only resultCode is set; maximum and current keep what the caller had in
  // them.
  int16_t GetVcp(MonitorConnection, int code, int16_t* maximum, int16_t* current, int16_t* resultCode) override {
    auto it = controls.find(code);
    if (it == controls.end()) {
      *resultCode = 1;
      return kControllerFailed;
    }
    *maximum = it->second.maximum;
    *current = it->second.value;
    *resultCode = 0;
    return kControllerOk;
  }
  // The length includes the terminating zero, as the capability parser expects.
  int16_t ReadCapabilities(MonitorConnection, char* text, int16_t* length) override {
    std::strcpy(text, capabilities.c_str());
    *length = static_cast<int16_t>(capabilities.size() + 1);
    return kControllerOk;
  }
  bool NeedsDefinitionEntry() override { return false; }
  // Throws if 0x14 is missing from the table, so a test must not remove that entry.
  int16_t Preset() const { return controls.at(0x14).value; }
  std::vector<int> PresetWrites() const {
    std::vector<int> values;
    for (const auto& s : sets) {
      if (s.first == 0x14) values.push_back(s.second);
    }
    return values;
  }

  // Each entry holds the current value and then the maximum. Green at 240 and blue at 230 lie
  // below their maximum, so a test can tell a gain that was read from the limit.
  std::map<int, Control> controls{{0x10, {80, 100}}, {0x12, {50, 100}}, {0x14, {5, 13}},    {0x16, {255, 255}},
                                  {0x18, {240, 255}}, {0x1A, {230, 255}}, {0x6C, {128, 255}}, {0x54, {0, 10}}};
  // The presets that really take effect. The capability string below lists 1 and 2 as well, so
  // listed and working presets differ.
  std::set<int> presets{5, 8};
  std::map<int, std::set<int>> frozen;  // preset -> codes whose writes are ignored
  std::string capabilities = "(vcp(10 12 14(01 02 05 08) 16 18 1A 6C 54))";
  std::vector<std::pair<int, int>> sets;
};

class PreparationTest : public TempFoldersFixture {
 protected:
  void SetUp() override {
    TempFoldersFixture::SetUp();
    pauses_ = &pauses;
    // The pause function is a plain function pointer and its lambda cannot capture, so it reaches
    // the running test's vector through the static pointer, which must be set first.
    previous_ = SetMonitorPauseFunction([](uint32_t ms) { pauses_->push_back(ms); });
    controller = new ScriptedController(&monitor);
    monitor.SetController(controller);
    // A port other than zero selects the direct route, where control tests add no settling pauses;
    // one test sets it to 0 to see them.
    monitor.Connection().port = 0x20001;
  }
  void TearDown() override {
    SetMonitorPauseFunction(previous_);
    TempFoldersFixture::TearDown();
  }
  uint32_t PausedMs() const {
    uint32_t sum = 0;
    for (uint32_t p : pauses) sum += p;
    return sum;
  }

  CVesaMonitorBase monitor;
  ScriptedController* controller = nullptr;
  std::vector<uint32_t> pauses;

 private:
  static inline std::vector<uint32_t>* pauses_ = nullptr;
  MonitorPauseFunction previous_ = nullptr;
};

TEST_F(PreparationTest, OnlyListedPresetsOtherThanOneAndTwoAreTried) {
  ASSERT_TRUE(monitor.ReadAndParseCapabilities());
  controller->controls[0x14].value = 8;
  EXPECT_EQ(5, monitor.ChooseColorPreset());
  // The monitor is left in the preset it was in; a run goes into the chosen one.
  EXPECT_EQ((std::vector<int>{5, 8, 8}), controller->PresetWrites());
  EXPECT_EQ(8, controller->Preset());
  // Results are stored in the order of trial and not by preset number: entry 0 is preset 5, entry
  // 1 is preset 8, and entry 2 stays unused.
  EXPECT_EQ(5, monitor.PresetTest(0).preset);
  EXPECT_EQ(8, monitor.PresetTest(1).preset);
  EXPECT_EQ(0, monitor.PresetTest(2).tested);
  for (int r = 0; r < kPresetTestCodes; ++r) EXPECT_EQ(1, monitor.PresetTest(0).results[r]) << r;
  EXPECT_EQ(255, monitor.PresetTest(0).gains[0]);
  EXPECT_EQ(1, monitor.Data()->Record()->manualBrightness);
  EXPECT_EQ(1, monitor.Data()->Record()->colorCurvePassed);
  // Every test put the original value back.
  EXPECT_EQ(80, controller->controls[0x10].value);
  EXPECT_EQ(128, controller->controls[0x6C].value);
  monitor.SetMaxGainsFromPresetTests();
  // Green reads 240 in both presets, so its limit becomes 240 although the control's maximum is
  // 255.
  EXPECT_EQ(240, monitor.Colorimetry()->limits[1]);
}

TEST_F(PreparationTest, APresetWhoseRedBiasFailsIsTakenOnlyWhenNoneBetterPasses) {
  ASSERT_TRUE(monitor.ReadAndParseCapabilities());
  // Preset 5 accepts writes to the red bias without applying them, so result 3 fails there and
  // preset 8, which passes everything, wins.
  controller->frozen[5] = {0x6C};
  EXPECT_EQ(8, monitor.ChooseColorPreset());
  EXPECT_EQ(0, monitor.PresetTest(0).results[3]);
  // Now both presets fail on the red bias, and the first one tried is taken as the second best.
  controller->frozen[8] = {0x6C};
  EXPECT_EQ(5, monitor.ChooseColorPreset());
  // Replaces the earlier sets, so the red bias works again but brightness is dead in both presets.
  // That failure is not tolerated, and no preset is chosen.
  controller->frozen[5] = controller->frozen[8] = {0x10};
  EXPECT_EQ(-1, monitor.ChooseColorPreset());
  monitor.SetMaxGainsFromPresetTests();
  EXPECT_EQ(255, monitor.Colorimetry()->limits[0]);  // the tested entries still count
}

// Presets in which no gain could be tested leave the maximum gains the
// monitor had (its definition file's, say) as they were.
TEST_F(PreparationTest, PresetTestsThatReadNoGainsKeepTheMaximumGainsTheMonitorHad) {
  // The gain codes 16, 18 and 1A are left out. The controller would still answer them, but a code
  // that is not listed is not tested.
  controller->capabilities = "(vcp(10 12 14(05 08) 6C))";
  ASSERT_TRUE(monitor.ReadAndParseCapabilities());
  int16_t* limits = monitor.Colorimetry()->limits;
  limits[0] = 200;
  limits[1] = 210;
  limits[2] = 220;
  EXPECT_EQ(-1, monitor.ChooseColorPreset());
  // The entry counts as tested although it holds no gains, so SetMaxGainsFromPresetTests has to
  // tell these two apart.
  EXPECT_EQ(1, monitor.PresetTest(0).tested);
  monitor.SetMaxGainsFromPresetTests();
  EXPECT_EQ((std::vector<int16_t>{200, 210, 220}), std::vector<int16_t>(limits, limits + 3));
}

TEST_F(PreparationTest, WithoutListedPresetsTheValuesZeroToThirteenAreTried) {
  controller->capabilities = "(vcp(10 12 14 16 6C))";
  ASSERT_TRUE(monitor.ReadAndParseCapabilities());
  EXPECT_EQ(5, monitor.ChooseColorPreset());
  const std::vector<int> writes = controller->PresetWrites();
  // Fourteen trials for 0 to 13 and one last write that restores the original preset. Only 5 and 8
  // are applied, and 5 comes first.
  ASSERT_EQ(15u, writes.size());
  for (int v = 0; v < 14; ++v) EXPECT_EQ(v, writes[v]);
}

TEST_F(PreparationTest, ControlTestsChooseTheirTestValueAndRestoreTheOriginal) {
  ASSERT_TRUE(monitor.ReadAndParseCapabilities());
  const struct {
    int16_t value;
    int16_t maximum;
    int16_t listedTest;
    int16_t directTest;
  } cases[] = {{0, 100, 1, 1}, {100, 100, 99, 99}, {40, 100, 41, 39}};
  for (const auto& c : cases) {
    controller->controls[0x10] = {c.value, c.maximum};
    controller->sets.clear();
    EXPECT_TRUE(monitor.TestListedControl(0x10));
    EXPECT_TRUE(monitor.TestControl(0x10));
    // Each of the two tests writes twice, the test value and then the original.
    ASSERT_EQ(4u, controller->sets.size());
    EXPECT_EQ(c.listedTest, controller->sets[0].second) << c.value;
    EXPECT_EQ(c.value, controller->sets[1].second);
    EXPECT_EQ(c.directTest, controller->sets[2].second) << c.value;
    EXPECT_EQ(c.value, controller->controls[0x10].value);
  }
  EXPECT_FALSE(monitor.TestListedControl(0x70));  // not in the capability string
  // The monitor is in preset 5, so the contrast write is accepted but reading it back shows the
  // old value.
  controller->frozen[5] = {0x12};
  EXPECT_FALSE(monitor.TestControl(0x12));
  EXPECT_TRUE(pauses.empty());
  // Without a port (the USB route) every read and write settles 40 ms.
  monitor.Connection().port = 0;
  EXPECT_TRUE(monitor.TestControl(0x10));
  // One control test needs at least four transfers: read the original, write the test value, read
  // it back and write the original again. At 40 ms each that makes 160 ms.
  EXPECT_GE(PausedMs(), 4u * 40u);
}

TEST_F(PreparationTest, ARecordOfAnotherCapabilityIsNotUsedAndMarkedAsAMismatch) {
  CPresetList presets;
  ASSERT_TRUE(presets.CreateDefaults());
  CVesaMonitorBase analogue;  // the same identity, not digitally capable
  uint8_t edid[kEdidBufferSize] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  // Bytes 18 and 19 hold the EDID version and revision, here 1.3.
  edid[18] = 1;
  edid[19] = 3;
  SealEdid(edid);
  analogue.SetEdid(edid);
  // All three monitors in this test get the same block and thus look for the same saved record;
  // they differ only in whether they can be controlled digitally.
  monitor.SetEdid(edid);
  ASSERT_TRUE(analogue.PrepareFromDsdb(&presets));
  EXPECT_TRUE(analogue.IsDsdbFresh());
  EXPECT_FALSE(analogue.IsDsdbMismatch());
  analogue.SetColorPreset(3);
  ASSERT_EQ(kDsdbOk, analogue.WriteMonitorDsdb());
  // Again, analogue: the record is taken.
  CVesaMonitorBase again;
  again.SetEdid(edid);
  ASSERT_TRUE(again.PrepareFromDsdb(&presets));
  EXPECT_FALSE(again.IsDsdbFresh());
  EXPECT_EQ(3, again.GetColorPreset());
  // Digital now: the saved record stays aside, the monitor starts afresh.
  ASSERT_TRUE(monitor.ReadAndParseCapabilities());
  // Cleared so that the 5 checked below can only come from the preset tests, not from a value left
  // in the record.
  monitor.Data()->Record()->colorPreset = -1;
  ASSERT_TRUE(monitor.PrepareFromDsdb(&presets));
  EXPECT_TRUE(monitor.IsDsdbMismatch());
  EXPECT_TRUE(monitor.IsDsdbFresh());
  // The saved record said 3; getting 5 shows that it was set aside.
  EXPECT_EQ(5, monitor.GetColorPreset());
  EXPECT_EQ(1, monitor.Data()->Record()->digitallyCapable);
  EXPECT_EQ(1, monitor.Data()->Record()->manualBrightness);  // from the preset tests
}

TEST_F(PreparationTest, ThePresetOfTheRecordIsAddedOrReplacesTheMonitorsTarget) {
  CPresetList presets;
  ASSERT_TRUE(presets.CreateDefaults());
  uint8_t edid[kEdidBufferSize] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  edid[18] = 1;
  edid[19] = 3;
  SealEdid(edid);
  monitor.SetEdid(edid);
  ASSERT_TRUE(monitor.ReadAndParseCapabilities());
  ASSERT_TRUE(monitor.PrepareFromDsdb(&presets));
  EXPECT_FALSE(monitor.WasPresetCreated());
  EXPECT_FALSE(monitor.WasPresetReplaced());
  // The saved record names a preset the list lacks: it joins the list.
  std::strcpy(monitor.Data()->Record()->parameters.presetName, "Kept");
  ASSERT_EQ(kDsdbOk, monitor.WriteMonitorDsdb());
  ASSERT_TRUE(monitor.PrepareFromDsdb(&presets));
  EXPECT_TRUE(monitor.WasPresetCreated());
  ASSERT_NE(nullptr, presets.FindByName("Kept"));
  EXPECT_TRUE(std::filesystem::exists(data / "Kept"));
  // The list's preset differs from the saved one: it replaces it.
  presets.FindByName("Kept")->SetGamma(1.8);
  ASSERT_TRUE(monitor.PrepareFromDsdb(&presets));
  EXPECT_TRUE(monitor.WasPresetReplaced());
  EXPECT_EQ(1.8, monitor.Data()->Record()->parameters.gamma);
  EXPECT_STREQ("Kept", presets.GetDefault()->GetName());
  // A saved name that is no plain file name never becomes a file.
  for (const char* name : {"../escaped", "..\\escaped"}) {
    std::strcpy(monitor.Data()->Record()->parameters.presetName, name);
    ASSERT_EQ(kDsdbOk, monitor.WriteMonitorDsdb());
    ASSERT_TRUE(monitor.PrepareFromDsdb(&presets));
    EXPECT_TRUE(monitor.WasPresetCreated());
  }
  EXPECT_FALSE(std::filesystem::exists(root / "escaped"));
  EXPECT_FALSE(std::filesystem::exists(data / "escaped"));
  std::vector<char> list = temp_folders::ReadBytes(data / "PresetList");
  EXPECT_EQ(std::string::npos, std::string(list.begin(), list.end()).find("escaped"));
}

TEST_F(PreparationTest, TheColourCurveCountsOnlyWhenGainsCannotBeSetByHand) {
  DsdbRecord* r = monitor.Data()->Record();
  // Gains that can be set by hand make the colour curve unnecessary, so the flag is cleared
  // without regard to its earlier value.
  r->manualGains = 1;
  r->colorCurvePassed = 1;
  monitor.DecideColorCurveAdjustable();
  EXPECT_EQ(0, r->colorCurvePassed);
  r->manualGains = 0;
  monitor.DecideColorCurveAdjustable();
  EXPECT_EQ(1, r->colorCurvePassed);  // 0x54 follows a write
  controller->frozen[5] = {0x54};
  // 7 is a value the method itself does not set, so finding it unchanged proves that a failed test
  // does not touch the field.
  r->colorCurvePassed = 7;
  monitor.DecideColorCurveAdjustable();
  EXPECT_EQ(7, r->colorCurvePassed);  // a failed test leaves it
}

TEST_F(PreparationTest, OnStartSendsThePrologueAndTheColourPreset) {
  // Bytes 8 and 9 are the manufacturer id and bytes 10 and 11 the product code, low byte first,
  // here 177.
  uint8_t edid[kEdidBufferSize] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x4D, 0xD9, 177, 0};
  edid[18] = 1;
  edid[19] = 3;
  SealEdid(edid);
  monitor.SetEdid(edid);
  // The table has no 0xF5 by default and the write would fail; it starts at 0 with room up to the
  // 2 that is sent.
  controller->controls[0xF5] = {0, 2};
  monitor.SetColorPreset(8);
  EXPECT_TRUE(monitor.Start());
  // Compares the complete log, so the order matters, the prologue before the preset, and any
  // further write would fail the test.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{0xF5, 2}, {0x14, 8}}), controller->sets);
}

}  // namespace
