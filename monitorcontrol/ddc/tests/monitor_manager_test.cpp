/*
 * Enumerates a simulated desktop with CMonitorManager and checks which monitors it finds, which
 * connection each gets, and what it logs and reports. The fixture joins three parts: the fake
 * display source with two screens, the virtual bus that answers DDC/CI, and temporary folders for
 * definitions and logs. A test first adjusts the source or writes a definition file, then calls
 * Enumerate, since the manager's results reflect the state at that moment. The last test skips the
 * manager and drives a single monitor's gamma ramp directly.
 */
#include "monitorcontrol/ddc/monitor_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monitorcontrol/ddc/eizo_usb_controller.h"
#include "monitorcontrol/ddc/tests/fake_display_source.h"
#include "monitorcontrol/ddc/tests/virtual_bus_fixture.h"
#include "monitorcontrol/ddc/tests/virtual_eizo_binding.h"
#include "monitorcontrol/ddc/tests/virtual_desktop.h"
#include "monitorcontrol/precal/diag_log.h"
#include "monitorcontrol/precal/preset_list.h"
#include "monitorcontrol/precal/tests/temp_folders.h"

namespace {

using temp_folders::WriteBytes;

using namespace virtual_desktop;

// Two screens on two adapters: the virtual monitor (DDC/CI on the virtual
// bus) at the left, a second monitor without DDC/CI at the right.
class MonitorManagerTest : public VirtualBusFixture, public TempFolders {
 protected:
  // The bus comes first because the left screen's EDID is taken from the monitor on it. Both
  // blocks are entered under the ids that AddScreens gives the screens, so that ReadEdid finds
  // them.
  void SetUp() override {
    VirtualBusFixture::SetUp();
    MakeFolders();
    SetDiagLogFolder((root.string() + "/").c_str());
    SetDiagLogLevel(kEnumerationLog, kDiagLevelAll);
    AddScreens(&source);
    std::vector<uint8_t> edid(128);
    monitor.Edid(edid.data());
    source.edids[kControllableId] = edid;
    source.edids[kPlainId] = PlainMonitorEdid();
  }
  void TearDown() override {
    SetDiagLogLevel(kDiagnosticsFile, kDiagLevelOff);
    RemoveFolders();
    VirtualBusFixture::TearDown();
  }
  // Ties the definition to the EDID of the monitor on the bus. A failed ASSERT here marks the test
  // as failed but returns only from this helper, not from the test that called it.
  void WriteDefinition(const std::string& keys) {
    uint8_t edid[128];
    monitor.Edid(edid);
    ASSERT_TRUE(WriteDefinitionFile(edid, keys));
  }
  // Returns the file's bytes unchanged, carriage returns included; a caller that compares whole
  // lines has to strip them.
  std::string Log(const char* file) {
    std::string text;
    for (char c : temp_folders::ReadBytes(root / file)) text.push_back(c);
    return text;
  }

  FakeDisplaySource source;
};

TEST_F(MonitorManagerTest, FindsBothScreensMatchesPointsAndGivesTheControllableOneItsPort) {
  WriteDefinition(kDefinition);
  CMonitorManager manager(&source);
  ASSERT_TRUE(manager.Enumerate());
  ASSERT_EQ(2, manager.GetNMonitorsOnDesktop());
  EXPECT_EQ(2, manager.GetAdapterCount());
  CDesktopMonitor* left = manager.DesktopMonitors()[0];
  CDesktopMonitor* right = manager.DesktopMonitors()[1];
  EXPECT_EQ(kConnectionDirectI2c, left->Connection().connectionType);
  // The port is the one at which the bus holds the virtual monitor, so the match went by the EDID
  // block found there.
  EXPECT_EQ(bus.MonitorPort(), left->Connection().port);
  EXPECT_TRUE(left->IsRunningDigitally());
  EXPECT_TRUE(left->IsXmlProfileEnabled());
  EXPECT_EQ(kConnectionNoDefinition, right->Connection().connectionType);
  EXPECT_FALSE(right->IsDigitallyCapable());
  EXPECT_EQ(manager.Adapter(1), right->GetAdapter());
  // Right and bottom edges are inside: x = 1920 is still the left screen and 1921 already the
  // right one, while y = 1080 hits and 1081 misses. A point on neither screen gives null.
  const struct {
    int x, y;
    CDesktopMonitor* expected;
  } points[] = {{0, 0, left}, {1920, 500, left}, {100, 1080, left}, {1921, 0, right},
                {3200, 1024, right}, {3201, 0, nullptr}, {100, 1081, nullptr}};
  for (const auto& p : points) EXPECT_EQ(p.expected, manager.MonitorFromPoint(p.x, p.y)) << p.x << "," << p.y;
  // Read only after the lookups, because the warning about (3201,0) is written by MonitorFromPoint
  // and not by Enumerate.
  const std::string log = Log(kEnumerationLog);
  EXPECT_NE(std::string::npos, log.find("Direct DDC #0 (port:"));
  EXPECT_NE(std::string::npos, log.find("WARNING: Could not find a monitor for point (3201,0)"));
  left->SetCableIndex(7);
  EXPECT_EQ(left, manager.GetMonitorFromECableIndex(7));
  EXPECT_EQ(nullptr, manager.GetMonitorFromECableIndex(8));
}

TEST_F(MonitorManagerTest, WithoutDefinitionFilesNoPortIsLookedFor) {
  CMonitorManager manager(&source);
  ASSERT_TRUE(manager.Enumerate());
  EXPECT_EQ(2, manager.GetNMonitorsOnDesktop());
  for (CDesktopMonitor* m : manager.DesktopMonitors()) EXPECT_EQ(kConnectionNoDefinition, m->Connection().connectionType);
  // No call on the bus at all: without a definition the manager does not even probe the ports.
  EXPECT_TRUE(bus.Calls().empty());
  EXPECT_EQ(std::string::npos, Log(kEnumerationLog).find("Direct DDC"));
}

TEST_F(MonitorManagerTest, ALaterMonitorWithTheSameDeviceIdIsErased) {
  // Makes the second screen report the first one's device id. This has to happen before Enumerate,
  // which reads the ids and drops duplicates.
  source.screens[1].monitors[0].id = kControllableId;
  CMonitorManager manager(&source);
  ASSERT_TRUE(manager.Enumerate());
  EXPECT_EQ(1, manager.GetNMonitorsOnDesktop());
  // The survivor sits on adapter 0, so it is the earlier entry that stays.
  EXPECT_EQ(manager.Adapter(0), manager.DesktopMonitors()[0]->GetAdapter());
  const std::string log = Log(kEnumerationLog);
  EXPECT_NE(std::string::npos, log.find(std::string("ERASING ") + kControllableId + "\n"));
  EXPECT_NE(std::string::npos, log.find("!!! After removing duplicates, GetNMonitorsOnDesktop() returns 1\n"));
}

TEST_F(MonitorManagerTest, DiagnosticsDescribeEveryDisplay) {
  WriteDefinition(kDefinition);
  CMonitorManager manager(&source);
  ASSERT_TRUE(manager.Enumerate());
  ASSERT_TRUE(manager.WriteDisplayDiagnostics());
  std::string text;
  for (char c : Log(kDiagnosticsFile)) {
    if (c != '\r') text.push_back(c);
  }
  // Each text is looked up on its own, so the order of the sections is not checked; the order of
  // lines is fixed only within a text that spans several.
  const char* expected[] = {
      "  Displays Found:          2\n",
      "  Displays Adapters Found: 2\n",
      "\n   Display 0:\n   Name:           KV2460\n   Serial Number:  VM246001\n",
      "   DDC Support:    Enabled\n   DDC Connection type: Vxtune Interface\n",
      "   Connected on:   Virtual Adapter 1 on \\\\.\\DISPLAY1\n",
      "   Display Technology:    LCD\n",
      "   XML Monitor Profile Enabled: yes\n",
      "   Digital Monitor Controls:\n     Brightness: 80/100\n     Contrast: 50/100\n     Red Gain: 255/255\n",
      "     Red Bias: 128/255\n",
      "\nExtended Information:\n   EDID Dump:\n00 ff ff ff ff ff ff 00 ",
      "\n   Capabilities Dump:\n",
      "\n   Display 1:\n   Name:           Plain 1900\n",
      "   DDC not currently supported for this model.\n   DDC Support:    Not supported\n",
      "   XML Monitor Profile Enabled: no\n",
      "   DDC Support disabled, control values unknown\n",
      "\n   Warning: No valid Monitor Capability information\n",
  };
  for (const char* line : expected) EXPECT_NE(std::string::npos, text.find(line)) << line << "\n---\n" << text;
}

TEST_F(MonitorManagerTest, TheControllableMonitorIsPreparedAndPassesItsControlTests) {
  WriteDefinition(kDefinition);
  CMonitorManager manager(&source);
  ASSERT_TRUE(manager.Enumerate());
  CPresetList presets;
  ASSERT_TRUE(presets.CreateDefaults());
  CDesktopMonitor* left = manager.DesktopMonitors()[0];
  // With no saved record the monitor starts afresh and runs its preset tests, and these results
  // make the checks on preset, brightness and gain below hold.
  ASSERT_TRUE(left->PrepareFromDsdb(&presets));
  EXPECT_TRUE(left->IsDsdbFresh());
  EXPECT_TRUE(left->IsRunningDigitally());
  EXPECT_NE(-1, left->GetColorPreset());
  EXPECT_TRUE(left->IsBrightnessAdjustable());
  EXPECT_TRUE(left->IsGainAdjustable(2));
  EXPECT_TRUE(left->TestControl(0x10));
  EXPECT_TRUE(left->TestControl(0x16));
  EXPECT_FALSE(left->TestControl(0x54));  // a control the monitor lacks
  EXPECT_STREQ("sRGB", presets.GetDefault()->GetName());
  CDesktopMonitor* right = manager.DesktopMonitors()[1];
  ASSERT_TRUE(right->PrepareFromDsdb(&presets));
  // Without a way to control it, the right monitor is still prepared successfully but keeps -1,
  // meaning no colour preset.
  EXPECT_EQ(-1, right->GetColorPreset());
  EXPECT_FALSE(right->IsBrightnessAdjustable());
}

// The virtual monitor's USB port tells the model name and serial its EDID
// has, the name "KV2460" padded with blanks to eight characters.
TEST_F(MonitorManagerTest, AUsbDeviceWhoseModelEndsInBlanksMatchesTheScreenNamedWithoutThem) {
  // A virtual monitor separate from the one on the bus. It and the binding are declared before the
  // manager and therefore destroyed after it, so the entry points stay bound as long as the
  // manager lives.
  VirtualMonitor usbMonitor(&clock);
  VirtualEizoBinding binding(&usbMonitor);
  std::vector<uint8_t> edid(128);
  usbMonitor.Edid(edid.data());
  // Replaces the block entered by SetUp, so that the screen shows the name and serial number this
  // USB device reports.
  source.edids[kControllableId] = edid;
  ASSERT_TRUE(WriteDefinitionFile(edid.data(), kDefinition));
  CMonitorManager manager(&source);
  ASSERT_TRUE(manager.Enumerate());
  CDesktopMonitor* left = manager.DesktopMonitors()[0];
  EXPECT_EQ(kConnectionEizoUsb, left->Connection().connectionType);
  EXPECT_STREQ("Eizo USB Interface", left->GetController()->GetName());
  // A USB connection carries no I2C port; the zero confirms that the bus route was not taken.
  EXPECT_EQ(0u, left->Connection().port);
  EXPECT_GE(PausedMs(), 1000u);  // the USB rescan
  EXPECT_NE(std::string::npos, Log(kEnumerationLog).find("Matched EizoUSB to screen\n"));
  EXPECT_EQ(kConnectionNoDefinition, manager.DesktopMonitors()[1]->Connection().connectionType);
}

// Records the ramps a monitor sets on its video card.
class RampRecordingSource : public FakeDisplaySource {
 public:
  // Reports success where the base class refuses, and keeps a copy of each ramp in the order it
  // was set.
  bool SetGammaRamp(void*, const RgbLut& ramp) override {
    ramps.push_back(ramp);
    return true;
  }
  std::vector<RgbLut> ramps;
};

TEST_F(MonitorManagerTest, AMonitorThatLoadsItsOwnTableGetsTheIdentityOnTheVideoCard) {
  RampRecordingSource ramps;
  CDesktopMonitor m(&ramps, DisplayDeviceInfo{});
  RgbLut ramp;
  // A slope of 200 ends at 51000, which fits 16 bits and differs from the identity's 65535, so the
  // two outcomes cannot be confused.
  for (int i = 0; i < kRampSize; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<uint16_t>(i * 200);
  ASSERT_TRUE(m.ApplyRamp(&ramp));
  EXPECT_EQ(200 * 255, ramps.ramps.back().blue[255]);
  // On the USB route with a table of its own, the curves go to the monitor.
  VirtualEizoBinding binding(&monitor);
  auto* usb = new CEizoUsbController(&m);
  // The comma operator runs createEizoMonitor first and then passes 0 as the index, because the
  // device must exist before it can be enumerated.
  usb->SetHandle(Eizmon()->enumEizoMonitors((Eizmon()->createEizoMonitor(), 0)));
  m.SetController(usb);
  // Depth and channel count are set by hand, and CanLoadLut has to agree before the curves are
  // sent.
  usb->SetLutDepth(10);
  usb->SetLutChannels(3);
  ASSERT_TRUE(m.CanLoadLut());
  double curve[kLutCurvePoints];
  for (int k = 0; k < kLutCurvePoints; ++k) curve[k] = k / 17.0;
  m.Data()->SetRedCurve(curve);
  m.Data()->SetGreenCurve(curve);
  m.Data()->SetBlueCurve(curve);
  ASSERT_TRUE(m.ApplyRamp(&ramp));
  // The identity multiplies the 8-bit index by 257: 255 gives 65535 and 10 gives 2570. The ramp
  // passed in would have given 51000 and 2000.
  EXPECT_EQ(257 * 255, ramps.ramps.back().blue[255]);
  EXPECT_EQ(257 * 10, ramps.ramps.back().red[10]);
}

}  // namespace
