#include "monitorcontrol/ddc/vesa_monitor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "monitorcontrol/ddc/eizo_usb_controller.h"
#include "monitorcontrol/ddc/tests/edid_blocks.h"
#include "monitorcontrol/ddc/tests/virtual_bus_fixture.h"
#include "monitorcontrol/ddc/vcp_table.h"
#include "monitorcontrol/precal/color_debug.h"
#include "monitorcontrol/ddc/tests/virtual_eizo_binding.h"

namespace {

// Counts the group reads it is asked for.
class CountingDdcController : public CDirectDdcController {
 public:
  using CDirectDdcController::CDirectDdcController;
  bool ReadControlGroup1(MonitorConnection connection, VcpControl table[]) override {
    ++groupReads;
    return CDirectDdcController::ReadControlGroup1(connection, table);
  }
  int groupReads = 0;
};

class VesaMonitorTest : public VirtualBusFixture {
 protected:
  void SetUp() override {
    VirtualBusFixture::SetUp();
    ddc = new CountingDdcController(&vesa);
    vesa.SetController(ddc);
    vesa.Connection().port = bus.MonitorPort();
    vesa.Connection().connectionType = kConnectionDirectI2c;
  }
  void TearDown() override {
    SetColorDebugFile(nullptr);
    VirtualBusFixture::TearDown();
  }
  void MarkGroup1Present() {
    for (int index : {kVcpIndexBrightness, kVcpIndexContrast, kVcpIndexRedGain, kVcpIndexGreenGain,
                      kVcpIndexBlueGain, kVcpIndexRedBias, kVcpIndexGreenBias, kVcpIndexBlueBias}) {
      vesa.Controls()[index].present = 1;
    }
  }
  int Current(int code) {
    int maximum = 0, value = 0;
    monitor.GetVcp(code, &maximum, &value);
    return value;
  }
  std::string DebugText(FILE* f) {
    std::rewind(f);
    std::string text;
    char line[256];
    while (std::fgets(line, sizeof line, f)) text += line;
    return text;
  }

  CVesaMonitorBase vesa;
  CountingDdcController* ddc = nullptr;
};

TEST_F(VesaMonitorTest, AnIndexOutsideTheTableFailsAndTouchesNothing) {
  MarkGroup1Present();
  uint8_t before[kVcpTableSize];
  for (int i = 0; i < kVcpTableSize; ++i) before[i] = vesa.Controls()[i].present;
  int16_t value = 123;
  for (int index : {200, kVcpTableSize, -1}) {
    EXPECT_FALSE(vesa.GetPhotometryControl(index, &value));
    EXPECT_FALSE(vesa.SetPhotometryControl(index, 5));
  }
  for (int i = 0; i < kVcpTableSize; ++i) EXPECT_EQ(before[i], vesa.Controls()[i].present) << i;
  EXPECT_TRUE(bus.Calls().empty());
}

TEST_F(VesaMonitorTest, PhotometryControlsReachTheMonitorAndTheDebugFile) {
  MarkGroup1Present();
  FILE* debug = std::tmpfile();
  ASSERT_TRUE(debug);
  SetColorDebugFile(debug);
  ASSERT_TRUE(vesa.SetPhotometryControl(kVcpIndexBrightness, 30));
  EXPECT_EQ(30, Current(0x10));
  EXPECT_EQ(30, vesa.Controls()[kVcpIndexBrightness].sControlValue);
  int16_t value = 0;
  vesa.Controls()[kVcpIndexContrast].sControlValue = 9;
  ASSERT_TRUE(vesa.GetPhotometryControl(kVcpIndexContrast, &value));
  EXPECT_EQ(50, value);
  EXPECT_EQ(1, vesa.Controls()[kVcpIndexContrast].present);
  EXPECT_EQ(
      "SetPhotometryControl Brightness  30\n"
      "CVesaMonitorBase::GetPhotometryControl - m_vcpControls->mccs[14].sControlValue=9 (Contrast )\n",
      DebugText(debug));
  // Restoring sends the stored values back.
  vesa.Controls()[kVcpIndexRedGain].sControlValue = 201;
  ASSERT_TRUE(vesa.RestorePhotometry());
  EXPECT_EQ(201, Current(0x16));
  EXPECT_EQ(30, Current(0x10));
  std::fclose(debug);
}

TEST_F(VesaMonitorTest, AFailedReadLeavesNoStaleValue) {
  vesa.Controls()[kVcpIndexContrast].present = 1;
  vesa.Controls()[kVcpIndexContrast].sControlValue = 44;
  bus.SetReplyOnRead(7);
  int16_t value = 99, maximum = 99;
  EXPECT_FALSE(vesa.GetPhotometryControl(kVcpIndexContrast, &value));
  EXPECT_EQ(0, value);
  EXPECT_EQ(1, vesa.Controls()[kVcpIndexContrast].present);  // silence proves no absence
  EXPECT_EQ(44, vesa.Controls()[kVcpIndexContrast].sControlValue);
  // A code the monitor lacks reads as nothing.
  bus.SetReplyOnRead(1);
  EXPECT_FALSE(vesa.GetVcpValue(0xF5, &value, &maximum));
  EXPECT_EQ(0, value);
  EXPECT_EQ(0, maximum);
  // A refused frame leaves no result code behind, yet it is a failure.
  BindI2cDriverEntryPoints(nullptr);
  value = 99;
  EXPECT_FALSE(vesa.GetVcpValue(0x10, &value, &maximum));
  EXPECT_EQ(0, value);
  EXPECT_EQ(0, maximum);
}

TEST_F(VesaMonitorTest, GroupReadFillsTheTableWithScalesAndTheColorimetry) {
  MarkGroup1Present();
  ASSERT_TRUE(vesa.ReadEdidFromMonitor());
  ASSERT_TRUE(vesa.ReadControls());
  // The panel's white from its EDID chromaticities: the matrix takes RGB 1, 1, 1 to it.
  const MonitorColorimetry* c = vesa.Colorimetry();
  const double* m = c->rgbToXyz;
  const double X = m[0] + m[1] + m[2], Y = m[3] + m[4] + m[5], Z = m[6] + m[7] + m[8];
  EXPECT_NEAR(1.0, Y, 1e-9);
  EXPECT_NEAR(0.305, X / (X + Y + Z), 1.0 / 1024);
  EXPECT_NEAR(0.320, Y / (X + Y + Z), 1.0 / 1024);
  EXPECT_EQ(1, ddc->groupReads);
  const VcpControl& gain = vesa.Controls()[kVcpIndexRedGain];
  EXPECT_EQ(0x16, gain.code);
  EXPECT_EQ(255, gain.maximum);
  EXPECT_EQ(255, gain.sControlValue);
  EXPECT_DOUBLE_EQ(1000.0 / 255, gain.scale);
  EXPECT_EQ(0, vesa.Controls()[kVcpIndexColorCurveAdjust].present);  // never listed, never read
}

// Values outside a control's range never reach the monitor, neither set
// one by one nor restored from the record.
TEST_F(VesaMonitorTest, ValuesOutsideAControlsRangeAreNeverSent) {
  MarkGroup1Present();
  ASSERT_TRUE(vesa.ReadControlGroup1AndColorimetry());
  ASSERT_EQ(100, vesa.Controls()[kVcpIndexBrightness].maximum);
  const int brightness = Current(0x10);
  bus.ClearCalls();
  EXPECT_FALSE(vesa.SetPhotometryControl(kVcpIndexBrightness, 30000));
  EXPECT_FALSE(vesa.SetPhotometryControl(kVcpIndexRedGain, -5));
  EXPECT_FALSE(vesa.SetControlByIndex(kVcpIndexBrightness, 101));
  vesa.Controls()[kVcpIndexBrightness].sControlValue = 30000;
  vesa.Controls()[kVcpIndexRedGain].sControlValue = -5;
  EXPECT_FALSE(vesa.RestorePhotometry());
  for (const VirtualI2cCall& call : bus.Calls()) {
    if (call.request != kI2cWriteFrame || call.bytes.size() != 6) continue;
    EXPECT_NE(0x10, call.bytes[3]);
    EXPECT_NE(0x16, call.bytes[3]);
  }
  EXPECT_EQ(brightness, Current(0x10));
  EXPECT_TRUE(vesa.SetPhotometryControl(kVcpIndexBrightness, 100));
  EXPECT_EQ(100, Current(0x10));
}

// What the monitor shows is known by reading it.  A reply that may be the
// one delivered before (a read of the code read last: its user may have
// set it in the monitor's menu since) or the old value (the preset after a
// gain was written, a control after it was written and answered with
// another value) is read again until two replies agree, so one stale reply
// never stands; a reply with no such doubt is read once.  Where the
// monitor falls silent, what it last answered or took stands, and a gain
// written in a factory preset moves the preset to the user's preset it was
// last seen in (none seen: not known).
TEST_F(VesaMonitorTest, AStaleReplyNeverStandsForWhatTheMonitorShows) {
  MarkGroup1Present();
  const auto requests = [this](int code) {
    int count = 0;
    for (const VirtualI2cCall& call : bus.Calls())
      count += call.bytes.size() == 4 && call.bytes[2] == 0x01 && call.bytes[3] == code;
    return count;
  };
  const auto readOnce = [this](int code, int stale) {
    if (stale) bus.SetFault(VirtualDdcFault::kStaleReply, 1);
    int16_t value = -1, maximum = 0;
    EXPECT_TRUE(vesa.GetVcpValue(code, &value, &maximum)) << code;
    bus.ClearFault();
    return value;
  };
  struct Case {
    const char* what;
    std::function<void()> before;
    int code, stale, shows, requests;
  };
  const Case cases[] = {
      {"the preset after a gain written, a stale reply",
       [&] {
         monitor.SetVcp(0x14, kVirtualPreset6500);
         readOnce(0x14, 0);
         vesa.SetVcpValue(0x16, 200);
       },
       0x14, 1, kVirtualPresetUser, 3},
      {"a control its user set in the menu since it was read, a stale reply",
       [&] {
         readOnce(0x10, 0);
         monitor.SetVcp(0x10, 33);
       },
       0x10, 1, 33, 3},
      {"a control after it was written, a stale reply",
       [&] {
         readOnce(0x12, 0);
         vesa.SetVcpValue(0x12, 40);
       },
       0x12, 1, 40, 3},
      {"a control after it was written, answered with the value written",
       [&] {
         readOnce(0x10, 0);
         vesa.SetVcpValue(0x12, 41);
       },
       0x12, 0, 41, 1},
      {"a control read after another", [&] { readOnce(0x10, 0); }, 0x18, 0, 255, 1}};
  for (const Case& c : cases) {
    c.before();
    bus.ClearCalls();
    EXPECT_EQ(c.shows, readOnce(c.code, c.stale)) << c.what;
    EXPECT_EQ(c.requests, requests(c.code)) << c.what;
  }
  // The monitor falls silent: what it last answered or took stands.
  int16_t shown = 0;
  readOnce(0x14, 0);
  vesa.SetVcpValue(0x14, kVirtualPreset6500);
  vesa.SetVcpValue(0x16, 210);
  bus.SetFault(VirtualDdcFault::kSilent);
  EXPECT_FALSE(vesa.GetPhotometryControl(kVcpIndexRedGain, &shown));
  ASSERT_TRUE(vesa.ShownValue(0x16, &shown));
  EXPECT_EQ(210, shown);
  ASSERT_TRUE(vesa.ShownValue(0x14, &shown)) << "the user's preset it was last seen in";
  EXPECT_EQ(kVirtualPresetUser, shown);
  CVesaMonitorBase unseen;
  unseen.SetController(new CDirectDdcController(&unseen));
  unseen.Connection().port = bus.MonitorPort();
  bus.ClearFault();
  unseen.SetVcpValue(0x14, kVirtualPreset6500);
  unseen.SetVcpValue(0x16, 220);
  EXPECT_FALSE(unseen.ShownValue(0x14, &shown)) << "no user's preset seen";
  EXPECT_EQ(kVirtualPresetUser, Current(0x14));
}

// A monitor that stopped answering keeps its controls known, so that once
// it answers again they are read and adjusted as before.
TEST_F(VesaMonitorTest, ControlsOutliveAMonitorThatStoppedAnswering) {
  MarkGroup1Present();
  bus.SetFault(VirtualDdcFault::kSilent);
  vesa.ReadControlGroup1AndColorimetry();
  int16_t value = 0;
  EXPECT_FALSE(vesa.GetPhotometryControl(kVcpIndexRedGain, &value));
  EXPECT_EQ(1, vesa.Controls()[kVcpIndexRedGain].present);
  bus.ClearFault();
  ASSERT_TRUE(vesa.ReadControlGroup1AndColorimetry());
  EXPECT_EQ(1, vesa.Controls()[kVcpIndexRedGain].present);
  EXPECT_GT(vesa.Controls()[kVcpIndexRedGain].maximum, 0);
  EXPECT_TRUE(vesa.GetPhotometryControl(kVcpIndexRedGain, &value));
}

TEST_F(VesaMonitorTest, BrightnessAbsentGivesFourGroupReadsAndNoMore) {
  ASSERT_TRUE(vesa.ReadControls());
  EXPECT_EQ(4, ddc->groupReads);
  // An unsupported code is read four times, with a 100 ms pause after each.
  vesa.Controls()[FindVcpIndex(0x54)].present = 1;
  pauses.clear();
  VcpControl control{};
  control.present = 1;
  ddc->ReadControl(vesa.Connection(), ddc, 0x54, &control);
  EXPECT_EQ(0, control.present);
  int hundreds = 0;
  for (uint32_t p : pauses) hundreds += p == 100 ? 1 : 0;
  EXPECT_EQ(4 + 4, hundreds);  // three retries plus one after the last, and each get's own 100 ms
}

TEST_F(VesaMonitorTest, CapabilitiesIdentityAndColorimetry) {
  ASSERT_TRUE(vesa.ReadAndParseCapabilities());
  EXPECT_EQ(kTechnologyLcd, vesa.GetDisplayTechnology());
  EXPECT_TRUE(vesa.IsVcpListed(0x10));
  EXPECT_FALSE(vesa.IsVcpListed(0xF5));
  EXPECT_EQ(static_cast<int16_t>(monitor.CapabilityString().size() + 2), vesa.GetCapabilityLength());
  ASSERT_TRUE(vesa.ReadEdidFromMonitor());
  char name[64];
  ASSERT_TRUE(vesa.GetModelName(name));
  EXPECT_STREQ("KV2460", name);
  EXPECT_EQ("VM246001", vesa.GetSerialNumber());
  const MonitorColorimetry* c = vesa.Colorimetry();
  EXPECT_NEAR(0.305, c->white.x, 1.0 / 1024);
  EXPECT_DOUBLE_EQ(2.2, c->gamma);
  EXPECT_NEAR(7000, c->colorTemperature, 150);
}

TEST_F(VesaMonitorTest, CapabilitiesAreTriedSixTimesAtMost) {
  bus.SetReplyOnRead(7);
  EXPECT_FALSE(vesa.ReadAndParseCapabilities());
  int requests = 0;
  for (const VirtualI2cCall& call : bus.Calls()) requests += call.bytes.size() == 5 ? 1 : 0;
  EXPECT_EQ(6, requests);
  // A string longer than the buffer is read once.
  bus.SetReplyOnRead(1);
  bus.SetCapabilityText(std::string(33000, 'x'));
  bus.ClearCalls();
  EXPECT_FALSE(vesa.ReadAndParseCapabilities());
  int firstRequests = 0;
  for (const VirtualI2cCall& call : bus.Calls()) {
    firstRequests += call.bytes == std::vector<uint8_t>{0x51, 0x83, 0xF3, 0x00, 0x00} ? 1 : 0;
  }
  EXPECT_EQ(1, firstRequests);
}

TEST_F(VesaMonitorTest, AnInvalidEdidFallsBackToDefaults) {
  uint8_t block[kEdidBufferSize] = {};
  vesa.SetEdid(block);
  vesa.ApplyEdidColorimetry();
  const MonitorColorimetry* c = vesa.Colorimetry();
  EXPECT_DOUBLE_EQ(0.64, c->red.x);
  EXPECT_DOUBLE_EQ(0.06, c->blue.y);
  EXPECT_DOUBLE_EQ(0.3127, c->white.x);
  EXPECT_DOUBLE_EQ(2.2, c->gamma);
  EXPECT_DOUBLE_EQ(6500, c->colorTemperature);
  char name[64];
  vesa.GetModelName(name);
  EXPECT_STREQ("Unnamed Monitor", name);
}

TEST_F(VesaMonitorTest, TheNullControllerSavesNothing) {
  vesa.SetController(nullptr);
  EXPECT_FALSE(vesa.IsDigitallyCapable());
  EXPECT_FALSE(vesa.SaveSettings());
  EXPECT_TRUE(bus.Calls().empty());
  vesa.SetController(new CDirectDdcController(&vesa));
  vesa.Connection().port = bus.MonitorPort();
  EXPECT_TRUE(vesa.SaveSettings());
  EXPECT_EQ(1, monitor.SaveCount());
}

TEST_F(VesaMonitorTest, OpeningSendsThePrologueOfTheMonitorsType) {
  uint8_t block[kEdidBufferSize] = {};
  block[8] = 0x4D;  // a monitor that wants VCP 0xF5 set to 2
  block[9] = 0xD9;
  block[10] = 177;
  block[18] = 1;
  block[19] = 3;
  SealEdid(block);
  vesa.SetEdid(block);
  const struct {
    int type;
    std::vector<uint8_t> frame;  // empty: nothing sent
  } cases[] = {{0, {0x51, 0x84, 0x03, 0xF5, 0x00, 0x02}}, {1, {0x51, 0x84, 0x03, 0xF5, 0x00, 0x01}}, {7, {}}};
  for (const auto& c : cases) {
    bus.ClearCalls();
    vesa.SetPrologueType(c.type);
    ASSERT_TRUE(vesa.Open(0));
    if (c.frame.empty()) {
      EXPECT_TRUE(bus.Calls().empty()) << c.type;
    } else {
      ASSERT_EQ(1u, bus.Calls().size()) << c.type;
      EXPECT_EQ(c.frame, bus.Calls()[0].bytes) << c.type;
    }
  }
}

// A monitor that answers a maximum of 0 gives no scale rather than an
// infinite one.
TEST(VesaMonitorControls, AZeroMaximumGivesNoScale) {
  struct ZeroMaximum : CMonitorController {
    ZeroMaximum() : CMonitorController(nullptr) {}
    int16_t GetVcp(MonitorConnection, int, int16_t* maximum, int16_t* current, int16_t* resultCode) override {
      *maximum = 0;
      *current = 5;
      *resultCode = 0;
      return kControllerOk;
    }
  } controller;
  VcpControl control{};
  control.present = 1;
  control.perMille = 700;
  EXPECT_TRUE(controller.ReadControl(MonitorConnection{}, &controller, 0x10, &control));
  EXPECT_EQ(0, control.scale);
  EXPECT_EQ(0, control.perMille);
  EXPECT_EQ(5, control.sControlValue);
}

TEST(VesaMonitorLut, ResetRampSetsIdentityCurvesWhenTheLutCanBeLoaded) {
  ManualClock clock;
  VirtualMonitor monitor(&clock);
  VirtualEizoBinding binding(&monitor);
  CVesaMonitorBase vesa;
  auto* eizo = new CEizoUsbController(&vesa);
  eizo->SetHandle(VirtualEnumEizoMonitors(0));
  vesa.SetController(eizo);
  EXPECT_FALSE(vesa.CanLoadLut());  // no depth or channels from a definition yet
  eizo->SetLutDepth(10);
  eizo->SetLutChannels(3);
  vesa.Data()->Curve(1)[5] = 77;
  vesa.ResetRamp();
  for (int k = 0; k < kLutCurvePoints; ++k) EXPECT_EQ(k, vesa.Data()->Curve(1)[k]);
  EXPECT_FALSE(vesa.LoadLutIntoMonitor());  // the curves are not marked valid
  vesa.Data()->SetCurvesValid(true);
  clock.Advance(5000);
  const double before = monitor.Measure(0.5, 0.5, 0.5).Y;
  for (int k = 0; k < kLutCurvePoints; ++k) vesa.Data()->Curve(0)[k] = vesa.Data()->Curve(1)[k] = vesa.Data()->Curve(2)[k] = k * k;
  ASSERT_TRUE(vesa.LoadLutIntoMonitor());
  clock.Advance(5000);
  EXPECT_LT(monitor.Measure(0.5, 0.5, 0.5).Y, before * 0.6);  // a darker mid tone
}

}  // namespace
