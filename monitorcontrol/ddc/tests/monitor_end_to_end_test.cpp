// The monitor route end to end under Windows: the I2C driver library
// installed in the system folder's "drivers", the virtual monitor behind
// it and behind the USB library, and its EDID seeded in the registry.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "monitorcontrol/ddc/direct_ddc_controller.h"
#include "monitorcontrol/ddc/eizo_usb_controller.h"
#include "monitorcontrol/ddc/i2c_driver_library.h"
#include "monitorcontrol/ddc/monitor_manager.h"
#include "monitorcontrol/ddc/monitor_pause.h"
#include "monitorcontrol/ddc/registry_edid.h"
#include "monitorcontrol/ddc/vcp_table.h"
#include "monitorcontrol/ddc/tests/driver_library_install.h"
#include "monitorcontrol/ddc/tests/virtual_desktop.h"
#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/diag_log.h"
#include "monitorcontrol/precal/preset_list.h"
#include "monitorcontrol/precal/tests/temp_folders.h"
#include "outside/virtualmonitor/virtual_monitor.h"
#include "outside/virtualmonitor/vmonitor_api.h"

namespace {

// The protocol's pauses move the virtual monitor's clock, not the test's.
void AdvanceVirtualClock(uint32_t ms) { VmAdvanceClock(ms); }

// Walks the adapters and, for each, its monitors until EnumDisplayDevicesA returns false. Windows
// requires cb to be set before the call. No state flags are checked, so monitors of inactive
// adapters are listed too, in enumeration order.
std::vector<std::string> MonitorDeviceIds() {
  std::vector<std::string> ids;
  DISPLAY_DEVICEA adapter{};
  adapter.cb = sizeof adapter;
  for (DWORD a = 0; EnumDisplayDevicesA(nullptr, a, &adapter, 0); ++a) {
    DISPLAY_DEVICEA monitor{};
    monitor.cb = sizeof monitor;
    for (DWORD m = 0; EnumDisplayDevicesA(adapter.DeviceName, m, &monitor, 0); ++m) ids.push_back(monitor.DeviceID);
  }
  return ids;
}

// Measures full white after moving the virtual clock on by 5000 ms. It relies on the manual clock
// that SetUp switches on, and every call advances that clock further.
VirtualYxy MeasureWhite() {
  VmAdvanceClock(5000);  // let every change settle
  double yxy[3];
  VmMeasure(1, 1, 1, yxy);
  return VirtualYxy{yxy[0], yxy[1], yxy[2]};
}

// Switches the virtual monitor to a manual clock and sends the protocol's pauses to it, so waiting
// costs no real time. The pause function and the driver library outlive a single test, so TearDown
// restores the one and frees the other.
class MonitorEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    VmUseManualClock(1);
    previous_ = SetMonitorPauseFunction(AdvanceVirtualClock);
  }
  void TearDown() override {
    SetMonitorPauseFunction(previous_);
    FreeI2cDriverLibrary();
  }

 private:
  MonitorPauseFunction previous_ = nullptr;
};

// Builds the DDC/CI route by hand, step by step: seed the registry, read the block back, find the
// port that carries the same block, then give the monitor that port. Each step needs the one
// before it, hence the ASSERTs.
TEST_F(MonitorEndToEnd, EnumerateReadAndControlTheVirtualMonitorOverDdc) {
  ASSERT_TRUE(InstallDriverLibrary());
  // The registry's EDID, seeded from the virtual monitor.
  ASSERT_GE(VmSeedRegistryEdid(), 1);
  const std::vector<std::string> ids = MonitorDeviceIds();
  ASSERT_FALSE(ids.empty());
  uint8_t registryEdid[128];
  ASSERT_TRUE(ReadMonitorEdidFromRegistry(ids[0].c_str(), registryEdid)) << ids[0];
  // The card's port carries the same block, which is how the two are matched.
  ASSERT_NE(nullptr, LoadI2cDriverLibrary());
  DirectI2cPort ports[kMaxDirectI2cPorts];
  ASSERT_EQ(1, EnumerateDirectI2cPorts(ports));
  ASSERT_EQ(0, std::memcmp(registryEdid, ports[0].buffer, 128));

  CVesaMonitorBase monitor;
  // Zeroed first, because only the 128 bytes of the base block are copied in and anything beyond
  // them would otherwise be undefined.
  uint8_t edid[kEdidBufferSize] = {};
  std::memcpy(edid, registryEdid, 128);
  monitor.SetEdid(edid);
  monitor.SetController(new CDirectDdcController(&monitor));
  // Port and connection type have to be set before the first capability read, since the controller
  // reaches the monitor through this connection.
  monitor.Connection().port = ports[0].port;
  monitor.Connection().connectionType = kConnectionDirectI2c;
  ASSERT_TRUE(monitor.ReadAndParseCapabilities());
  EXPECT_EQ(kTechnologyLcd, monitor.GetDisplayTechnology());
  EXPECT_TRUE(monitor.IsVcpListed(0x16));
  EXPECT_EQ(kDdcEnabled, monitor.GetController()->CheckDdcSupport(monitor.Connection()));
  // From here on the name and serial number are checked against the block read over the bus, no
  // longer the one copied from the registry.
  ASSERT_TRUE(monitor.ReadEdidFromMonitor());
  char name[64];
  ASSERT_TRUE(monitor.GetModelName(name));
  EXPECT_STREQ("KV2460", name);
  EXPECT_EQ("VM246001", monitor.GetSerialNumber());

  // Brightness and gains over DDC/CI move the white as the model says.
  const VirtualYxy before = MeasureWhite();
  ManualClock clock;
  // A second virtual monitor with its own clock, independent of the one behind the driver library.
  // It receives the same changes directly and so predicts what the real route should produce.
  VirtualMonitor model(&clock);
  // Blue is lowered most and red least, so the white must turn warmer, while the lower brightness
  // must darken it.
  const struct {
    int index;
    int16_t value;
  } changes[] = {{kVcpIndexBrightness, 55}, {kVcpIndexRedGain, 250}, {kVcpIndexGreenGain, 236}, {kVcpIndexBlueGain, 214}};
  for (const auto& c : changes) {
    ASSERT_TRUE(monitor.SetPhotometryControl(c.index, c.value));
    // The monitor takes an index into the control table, the model the control code itself;
    // GetVcpCode translates between them.
    model.SetVcp(GetVcpCode(c.index), c.value);
  }
  // The model's clock is separate and has to be moved by the same 5000 ms that MeasureWhite gives
  // the other monitor.
  clock.Advance(5000);
  const VirtualYxy after = MeasureWhite();
  const VirtualYxy expected = model.Measure(1, 1, 1);
  EXPECT_NEAR(expected.Y, after.Y, 1e-9);
  EXPECT_NEAR(expected.x, after.x, 1e-12);
  EXPECT_NEAR(expected.y, after.y, 1e-12);
  EXPECT_LT(after.Y, before.Y * 0.8);
  EXPECT_GT(after.x, before.x + 0.003);  // warmer
  int16_t value = 0;
  ASSERT_TRUE(monitor.GetPhotometryControl(kVcpIndexBlueGain, &value));
  EXPECT_EQ(214, value);
  EXPECT_TRUE(monitor.SaveSettings());
}

// With its USB cable plugged in (VMONITOR_USB=1) the monitor is found over
// USB too; without, only over DDC/CI.
TEST_F(MonitorEndToEnd, TheUsbLibraryReachesTheSameMonitor) {
  ASSERT_NE(nullptr, LoadEizmonLibrary());
  // Clearing the entry points makes the following load bind them anew, which shows that a load
  // also works after an unbind.
  BindEizmonEntryPoints(nullptr);  // a later load binds the library again
  ASSERT_NE(nullptr, LoadEizmonLibrary());
  const EizmonEntryPoints* eizmon = Eizmon();
  ASSERT_NE(nullptr, eizmon);
  eizmon->createEizoMonitor();
  // An empty value removes the variable from the environment, so the library behaves as if the
  // cable were unplugged.
  _putenv_s("VMONITOR_USB", "");
  EXPECT_EQ(nullptr, eizmon->enumEizoMonitors(0));
  _putenv_s("VMONITOR_USB", "1");
  EizoHandle handle = eizmon->enumEizoMonitors(0);
  // Removed as soon as the handle is taken and before the next ASSERT, so that a failure cannot
  // leave the cable plugged in for later tests.
  _putenv_s("VMONITOR_USB", "");
  ASSERT_NE(nullptr, handle);
  EXPECT_EQ(nullptr, eizmon->enumEizoMonitors(1));
  CVesaMonitorBase monitor;
  auto* eizo = new CEizoUsbController(&monitor);
  // The handle belongs to the USB controller type, hence the typed pointer. It must be set before
  // the capabilities are read through it.
  eizo->SetHandle(handle);
  monitor.SetController(eizo);
  ASSERT_TRUE(monitor.ReadAndParseCapabilities());
  // This status is the normal answer on the USB route and does not mean the monitor is out of
  // reach: the gain set below takes effect.
  EXPECT_EQ(kDdcGetRangeFailed, eizo->CheckDdcSupport(monitor.Connection()));
  const VirtualYxy before = MeasureWhite();
  ASSERT_TRUE(monitor.SetPhotometryControl(kVcpIndexBlueGain, 180));
  const VirtualYxy after = MeasureWhite();
  EXPECT_LT(after.Y, before.Y);
  // Less blue moves the white away from the blue corner of the chromaticity diagram, so y rises
  // while the luminance Y falls.
  EXPECT_GT(after.y, before.y);
  // The other route reads the value the USB route wrote.
  ASSERT_TRUE(InstallDriverLibrary());
  ASSERT_NE(nullptr, LoadI2cDriverLibrary());
  // No owning monitor is needed, because GetVcp receives the whole connection as an argument. The
  // code 0x1A is the blue gain that was set to 180 above.
  CDirectDdcController ddc(nullptr);
  int16_t maximum = 0, current = 0, resultCode = 1;
  ASSERT_EQ(kControllerOk, ddc.GetVcp(MonitorConnection{0x20001, kConnectionDirectI2c, &ddc}, 0x1A, &maximum,
                                      &current, &resultCode));
  EXPECT_EQ(180, current);
}

// The simulated desktop with the system's EDID store, device contexts and
// ramps behind it: its two adapters stand for what the display functions
// report, the registry and the driver library are the system's.
class SimulatedDesktop : public FakeDisplaySource {
 public:
  // Passes over the edids map of the base class, so a test changes a block by seeding the registry
  // and not by filling the map.
  bool ReadEdid(const char* deviceId, uint8_t block[128]) override {
    return SystemDisplaySource().ReadEdid(deviceId, block);
  }
  void* CreateDc(const char* adapter) override { return SystemDisplaySource().CreateDc(adapter); }
  void DeleteDc(void* dc) override { SystemDisplaySource().DeleteDc(dc); }
};

// Adds two seeded screens, temporary folders and an enumeration log to the virtual monitor. The
// base SetUp runs first and the base TearDown last, so the manual clock is in force throughout.
class TwoMonitorDesktop : public MonitorEndToEnd, public TempFolders {
 protected:
  void SetUp() override {
    MonitorEndToEnd::SetUp();
    MakeFolders();
    SetDiagLogFolder((root.string() + "\\").c_str());
    SetDiagLogLevel(kEnumerationLog, kDiagLevelAll);
    // Drops a library that may still be loaded, since the tests check whether enumeration itself
    // loads it. Installing only puts the file in place.
    FreeI2cDriverLibrary();
    ASSERT_TRUE(InstallDriverLibrary());
    VmEdid(controllableEdid);
    ASSERT_EQ(1, VmSeedMonitorEdid(virtual_desktop::kControllableId, controllableEdid));
    ASSERT_EQ(1, VmSeedMonitorEdid(virtual_desktop::kPlainId, virtual_desktop::PlainMonitorEdid().data()));
    virtual_desktop::AddScreens(&desktop);
  }
  void TearDown() override {
    SetDiagLogLevel(kDiagnosticsFile, kDiagLevelOff);
    RemoveFolders();
    MonitorEndToEnd::TearDown();
  }

  uint8_t controllableEdid[128];
  SimulatedDesktop desktop;
};

TEST_F(TwoMonitorDesktop, WithoutDefinitionFilesTheDriverLibraryIsNeverLoaded) {
  // Establishes the starting state; without it the same check at the end would say nothing about
  // Enumerate.
  ASSERT_EQ(nullptr, GetModuleHandleA("direci2c.dll"));
  CMonitorManager manager(&desktop);
  ASSERT_TRUE(manager.Enumerate());
  EXPECT_EQ(2, manager.GetNMonitorsOnDesktop());
  EXPECT_EQ(nullptr, GetModuleHandleA("direci2c.dll"));
}

TEST_F(TwoMonitorDesktop, EnumerationFindsBothMatchesTheirScreensAndPreparesTheControllableOne) {
  // Only the controllable monitor's block gets a definition, which is why the right screen ends up
  // with kConnectionNoDefinition.
  ASSERT_TRUE(virtual_desktop::WriteDefinitionFile(controllableEdid, virtual_desktop::kDefinition));
  CMonitorManager manager(&desktop);
  ASSERT_TRUE(manager.Enumerate());
  ASSERT_EQ(2, manager.GetNMonitorsOnDesktop());
  ASSERT_EQ(2, manager.GetAdapterCount());
  EXPECT_NE(nullptr, GetModuleHandleA("direci2c.dll"));
  CDesktopMonitor* left = manager.DesktopMonitors()[0];
  CDesktopMonitor* right = manager.DesktopMonitors()[1];
  // The EDID blocks came from the registry.
  EXPECT_EQ("VM246001", left->GetSerialNumber());
  EXPECT_EQ("PL19000001", right->GetSerialNumber());
  // The bottom right corner still belongs to the left screen, since a rectangle's right and bottom
  // edges count as inside.
  EXPECT_EQ(left, manager.MonitorFromPoint(1920, 1080));
  EXPECT_EQ(right, manager.MonitorFromPoint(3200, 0));
  EXPECT_EQ(nullptr, manager.MonitorFromPoint(-1, 0));
  EXPECT_EQ(kConnectionDirectI2c, left->Connection().connectionType);
  EXPECT_EQ(kConnectionNoDefinition, right->Connection().connectionType);
  ASSERT_TRUE(left->IsRunningDigitally());

  CPresetList presets;
  ASSERT_TRUE(presets.CreateDefaults());
  ASSERT_TRUE(left->PrepareFromDsdb(&presets));
  EXPECT_TRUE(left->IsDsdbFresh());
  EXPECT_EQ(kVirtualPreset6500, left->GetColorPreset());
  EXPECT_TRUE(left->IsBrightnessAdjustable());
  EXPECT_TRUE(left->IsContrastAdjustable());
  for (int code : {0x10, 0x12, 0x16, 0x18, 0x1A, 0x6C}) EXPECT_TRUE(left->TestControl(code)) << code;
  // Preparing a monitor that has no record yet also saves one, under the name the monitor derives
  // for it.
  EXPECT_TRUE(std::filesystem::exists(data / left->DsdbName()));
  ASSERT_TRUE(right->PrepareFromDsdb(&presets));
  EXPECT_FALSE(right->IsRunningDigitally());

  ASSERT_TRUE(manager.WriteDisplayDiagnostics());
  std::string text;
  // Carriage returns are dropped so that the expected lines can be written with a plain line feed.
  for (char c : temp_folders::ReadBytes(root / kDiagnosticsFile)) {
    if (c != '\r') text.push_back(c);
  }
  EXPECT_NE(std::string::npos, text.find("   DDC Support:    Enabled\n")) << text;
  EXPECT_NE(std::string::npos, text.find("     Brightness: ")) << text;
  EXPECT_NE(std::string::npos, text.find("   Name:           Plain 1900\n")) << text;
}

}  // namespace
