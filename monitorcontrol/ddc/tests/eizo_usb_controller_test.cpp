/*
 * Tests the controller that reaches a monitor through the Eizmon entry points, by swapping in a
 * table of scripted functions. The controller turns DDC codes into device items, and the script
 * supplies ranges and values for those items and records what is written. The functions find the
 * script through a global pointer, so it must be set before the table is bound and stay valid
 * until the table is unbound. The last test runs the same controller against a virtual monitor and
 * measures its light.
 */
#include "monitorcontrol/ddc/eizo_usb_controller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "monitorcontrol/ddc/mccs_capabilities.h"
#include "monitorcontrol/ddc/tests/virtual_eizo_binding.h"

namespace {

// A scripted device: item ranges, values, and what was written.
struct Script {
  // Keyed by item number, each entry giving the lowest and highest value; an item without an entry
  // is one the device lacks.
  std::map<int, std::pair<int, int>> ranges;
  std::map<int, int> values;
  std::vector<std::pair<int, int>> writes;
  std::map<int, std::vector<int16_t>> tables;
};
// Lambdas that capture nothing are the only ones that convert to plain function pointers, so the
// script is reached through this global.
Script* g_script = nullptr;
// The scripted functions hand this out and ignore it on the way back in; it just has to be
// non-null and must not be dereferenced.
EizoHandle const kHandle = reinterpret_cast<EizoHandle>(0x1234);

const EizmonEntryPoints kScripted{
    [] { return 1; },
    [](int index) { return index == 0 ? kHandle : nullptr; },
    [](EizoHandle, int item, int* minimum, int* maximum, char* flag) {
      // For an unknown item the flag is set and both limits are left as the caller had them.
      auto r = g_script->ranges.find(item);
      *flag = r == g_script->ranges.end();
      if (*flag) return 0;
      *minimum = r->second.first;
      *maximum = r->second.second;
      return 1;
    },
    [](EizoHandle, int item, int* value) {
      auto v = g_script->values.find(item);
      if (v == g_script->values.end()) return 0;
      *value = v->second;
      return 1;
    },
    [](EizoHandle, int item, int value) {
      // A write is recorded but does not change values, so a later read still gives what the
      // script was told.
      g_script->writes.emplace_back(item, value);
      return 1;
    },
    [](EizoHandle, int, uint8_t*) { return 0; },
    [](EizoHandle, int item, const int16_t* words) {
      // The words are copied because the caller's array need not outlive the call.
      g_script->tables[item].assign(words, words + kEizoLutSize);
      return 1;
    }};

class EizoUsbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_script = &script;
    BindEizmonEntryPoints(&kScripted);
    eizo.SetHandle(kHandle);
  }
  void TearDown() override {
    // Unbinding comes before the pointer is cleared, since a scripted function called in between
    // would dereference null.
    BindEizmonEntryPoints(nullptr);
    g_script = nullptr;
  }

  MonitorConnection connection{0, kConnectionEizoUsb, nullptr};
  Script script;
  CEizoUsbController eizo{nullptr};
};

TEST_F(EizoUsbTest, ARangeFromMinus50GivesAnOffsetOf50) {
  script.ranges[kEizoItemContrast] = {-50, 50};
  script.values[kEizoItemContrast] = 12;
  int16_t maximum = 0, current = 0, resultCode = 9;
  ASSERT_EQ(kControllerOk, eizo.GetVcp(connection, 0x12, &maximum, &current, &resultCode));
  // The offset is the distance of the lowest value below zero. It is stored but not added here:
  // the results stay 50 and 12, not 100 and 62.
  EXPECT_EQ(50, eizo.GetValueOffset(0x12));
  EXPECT_EQ(50, maximum);
  EXPECT_EQ(12, current);
  EXPECT_EQ(0, resultCode);
}

TEST_F(EizoUsbTest, WritesMapCodesToItemsAndPresetsToSeven) {
  EXPECT_EQ(kControllerOk, eizo.SetVcp(connection, 0x14, 2));
  EXPECT_EQ(kControllerOk, eizo.SetVcp(connection, 0x18, 200));
  EXPECT_EQ(kControllerFailed, eizo.SetVcp(connection, 0x10, 50));  // brightness has no item
  // Preset 2 goes out as item 3 with the value 7, and code 0x18 as item 10 with its value
  // unchanged. The refused brightness leaves no entry.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{3, 7}, {10, 200}}), script.writes);
  EXPECT_EQ(kDdcGetRangeFailed, eizo.CheckDdcSupport(connection));
  // The script has neither range nor value for code 0x16. Starting from 5 shows that the failed
  // read resets the current value.
  int16_t maximum = 5, current = 5, resultCode = 0;
  EXPECT_EQ(kControllerFailed, eizo.GetVcp(connection, 0x16, &maximum, &current, &resultCode));
  EXPECT_EQ(1, resultCode);
  EXPECT_EQ(0, current);
  eizo.SetHandle(nullptr);
  EXPECT_EQ(kControllerFailed, eizo.SetVcp(connection, 0x18, 1));
  EXPECT_FALSE(eizo.SaveCurrentSettings(connection));
  EXPECT_FALSE(eizo.CanLoadLut(connection));
}

// The colour preset item numbers the modes its own way: it reads as the
// preset DDC/CI and the monitor's menu know; a mode of no known number
// does not read.
TEST_F(EizoUsbTest, ThePresetReadsAsTheMonitorsMenuNumbersIt) {
  script.ranges[kEizoItemColorPreset] = {0, 7};
  const struct {
    int item;
    int16_t preset;
  } cases[] = {{1, 0x01}, {2, 0x05}, {3, 0x08}, {7, 0x0B}};
  for (const auto& c : cases) {
    script.values[kEizoItemColorPreset] = c.item;
    int16_t maximum = 0, current = 0, resultCode = 9;
    ASSERT_EQ(kControllerOk, eizo.GetVcp(connection, 0x14, &maximum, &current, &resultCode)) << c.item;
    EXPECT_EQ(c.preset, current) << c.item;
    // The upper limit is translated like a value: item mode 7 becomes 0x0B.
    EXPECT_EQ(0x0B, maximum) << c.item;
    EXPECT_EQ(0, resultCode) << c.item;
  }
  // Mode 5 lies within the range of 0 to 7 but has no matching preset, so the read fails instead
  // of passing the raw number on.
  script.values[kEizoItemColorPreset] = 5;
  int16_t maximum = 0, current = 0, resultCode = 0;
  EXPECT_EQ(kControllerFailed, eizo.GetVcp(connection, 0x14, &maximum, &current, &resultCode));
  EXPECT_EQ(1, resultCode);
}

TEST_F(EizoUsbTest, TheMadeUpCapabilityStringParses) {
  char text[256] = {};
  int16_t length = 0;
  ASSERT_EQ(kControllerOk, eizo.ReadCapabilities(connection, text, &length));
  EXPECT_STREQ("cmds( vcp(0x12) vcp(0x12) vcp(0x16) vcp(0x18) vcp(0x1a) vcp(0x14) )", text);
  // The reported length counts the terminating null.
  EXPECT_EQ(static_cast<int16_t>(std::strlen(text) + 1), length);
  MccsCapabilities caps;
  EXPECT_EQ(kCapabilitiesParsed, ParseCapabilities(text, length, &caps));
}

TEST_F(EizoUsbTest, LutWordsAndNormalisation) {
  // With three channels the low ten bits hold a scaled value and the bits above them a count:
  // 0x0658 is (1 << 10) + 600, where 600 is twice 300. Zero carries the count 9. With one channel
  // the value is simply rounded, 300.5 to 301.
  EXPECT_EQ(0x0658, EncodeEizoLutWord(300.25, 3));
  EXPECT_EQ(301, EncodeEizoLutWord(300.5, 1));
  EXPECT_EQ(9 << 10, EncodeEizoLutWord(0, 3));
  eizo.SetLutDepth(10);
  eizo.SetLutChannels(3);
  const double red[3] = {0, 0.4, 0.8}, green[3] = {0, 0.35, 0.7}, blue[3] = {0, 0.45, 0.9};
  ASSERT_TRUE(eizo.WriteLut(red, green, blue, 3));
  // All three curves are divided by the largest last entry, 0.9.
  EXPECT_EQ(EncodeEizoLutWord(0.8 / 0.9 * 1023, 3), static_cast<uint16_t>(script.tables[43][255]));
  EXPECT_EQ(EncodeEizoLutWord(0.7 / 0.9 * 1023, 3), static_cast<uint16_t>(script.tables[44][255]));
  EXPECT_EQ(EncodeEizoLutWord(1023, 3), static_cast<uint16_t>(script.tables[45][255]));
  // With one channel the curves are merged into a single table, item 7. Each middle entry is half
  // its last, so the weights cancel out: entry 128 of 255 is 0.50196 of full scale, and times 1023
  // that is 513.5, rounded to 514.
  eizo.SetLutChannels(1);
  ASSERT_TRUE(eizo.WriteLut(red, green, blue, 3));
  EXPECT_EQ(1023, script.tables[7][255]);
  // The weighted mid point is exactly half of the last; entry 128 lies just past it.
  EXPECT_EQ(514, script.tables[7][128]);
  const double dark[3] = {0, 0, 0};
  EXPECT_FALSE(eizo.WriteLut(dark, dark, dark, 3));  // nothing to normalise by
  EXPECT_FALSE(eizo.WriteLut(red, nullptr, blue, 3));
  // A depth of 0 refuses the same curves that were accepted above.
  eizo.SetLutDepth(0);
  EXPECT_FALSE(eizo.WriteLut(red, green, blue, 3));
}

// The same controller against the stand-in device: a contrast change
// reaches the virtual monitor's light.
TEST(EizoUsbVirtualDevice, ContrastChangesTheWhite) {
  ManualClock clock;
  VirtualMonitor monitor(&clock);
  VirtualEizoBinding binding(&monitor);
  CEizoUsbController eizo(nullptr);
  // The binding must exist before this call, because Eizmon() gives the entry points bound at that
  // moment. The device offers one monitor, at index 0.
  eizo.SetHandle(Eizmon()->enumEizoMonitors(0));
  ASSERT_NE(nullptr, eizo.GetHandle());
  EXPECT_EQ(nullptr, Eizmon()->enumEizoMonitors(1));
  const MonitorConnection connection{0, kConnectionEizoUsb, &eizo};
  clock.Advance(5000);
  const VirtualYxy grey = monitor.Measure(0.5, 0.5, 0.5);
  ASSERT_EQ(kControllerOk, eizo.SetVcp(connection, 0x12, 70));
  // The clock moves on by the same 5000 as before the first measurement, so both are taken after
  // equal waits.
  clock.Advance(5000);
  EXPECT_GT(monitor.Measure(0.5, 0.5, 0.5).Y, grey.Y * 1.3);
  int16_t maximum = 0, current = 0, resultCode = 1;
  ASSERT_EQ(kControllerOk, eizo.GetVcp(connection, 0x12, &maximum, &current, &resultCode));
  EXPECT_EQ(70, current);
  uint8_t identity[kEizoArrayDataSize];
  ASSERT_TRUE(Eizmon()->getArrayDataFromMonitor(eizo.GetHandle(), kEizoItemIdentity, identity));
  // The identity is eight characters of serial, then the model padded with blanks to eight. The
  // comparison is by length, so no terminator is needed.
  EXPECT_EQ(0, std::memcmp("VM246001KV2460  ", identity, 16));
}

}  // namespace
