// Vxtune measures with the colorimeter itself (no host measuring): the
// simulated instrument behind the driver looks at the virtual monitor, which
// answers DDC/CI on the virtual bus.  The luminance the library asks for
// (unit code 1) must be cd/m2 on every side, so that the white reaches its
// target as an independent look at the monitor's light shows.  The
// monitors are realistic panels (an sRGB-like office LCD and a wide-gamut
// one, warmed up) and the instrument scatters its readings as its maker
// states it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "colorimeter/tests/simulated_platform.h"
#include "monitorcontrol/ddc/i2c_driver_library.h"
#include "monitorcontrol/ddc/monitor_pause.h"
#include "monitorcontrol/ddc/tests/fake_display_source.h"
#include "monitorcontrol/ddc/tests/virtual_desktop.h"
#include "monitorcontrol/precal/precalibration_session.h"
#include "monitorcontrol/precal/tests/host_run.h"
#include "monitorcontrol/precal/tests/temp_folders.h"
#include "monitorcontrol/precal/vxtune_exports.h"
#include "outside/virtualmonitor/virtual_ddc_bus.h"

namespace {

// A monitor with a panel of a kind on its own DDC/CI bus.
struct Screen {
  Screen(const ManualClock* clock, const std::string& kind) : monitor(clock, PanelOfKind(kind)), bus(&monitor) {}
  static VirtualPanel PanelOfKind(const std::string& kind) {
    VirtualPanel panel;
    EXPECT_TRUE(VirtualPanelOfKind(kind, &panel)) << kind;
    return panel;
  }
  VirtualMonitor monitor;
  VirtualDdcBus bus;
};

// The screen, its bus and the instrument that looks at it; made before the
// library's session, which outlives the test.
struct Desktop {
  ManualClock clock;
  std::unique_ptr<Screen> screen;
  FakeDisplaySource source;
  InstrumentRig rig{20};
  double shown[3] = {};
  std::vector<int> finished;
};
Desktop* g_desktop = nullptr;

void AdvanceClock(uint32_t ms) { g_desktop->clock.Advance(ms); }

// The host shows the patch; the light settles before it is measured.
void ShowPatch(int r, int g, int b) {
  g_desktop->shown[0] = r / 255.0;
  g_desktop->shown[1] = g / 255.0;
  g_desktop->shown[2] = b / 255.0;
  g_desktop->clock.Advance(2000);
}

void Finished(int result) { g_desktop->finished.push_back(result); }

instrument::LightSource ScreenLight() {
  const VirtualYxy light = g_desktop->screen->monitor.Measure(g_desktop->shown[0], g_desktop->shown[1], g_desktop->shown[2]);
  return instrument::Patch(light.Y, light.x, light.y, 60);
}

// A fresh monitor of the kind on the bus, warmed up for ten minutes as its
// user lets it, its EDID and definition file where Vxtune finds them.
void PutScreen(Desktop* desktop, const std::string& kind) {
  auto screen = std::make_unique<Screen>(&desktop->clock, kind);
  SetActiveVirtualDdcBus(&screen->bus);
  desktop->screen = std::move(screen);
  desktop->clock.Advance(10 * 60 * 1000);
  std::vector<uint8_t> edid(128);
  desktop->screen->monitor.Edid(edid.data());
  desktop->source.edids[virtual_desktop::kControllableId] = edid;
  ASSERT_TRUE(virtual_desktop::WriteDefinitionFile(edid.data(), virtual_desktop::kDefinition));
}

// Vxtune's pre-calibration to a white and luminance, run to its end by the
// host's timer; the results it finished with.
std::vector<int> Precalibrate(Desktop* desktop, double kelvin, double luminance) {
  VxtuneSetParameters(2.2, kelvin, 1, luminance);
  desktop->finished.clear();
  EXPECT_TRUE(host_run::RunUntilFinished(desktop->finished, std::chrono::seconds(300)))
      << "the pre-calibration's end (300 s)";
  return desktop->finished;
}

TEST(VxtuneInstrumentRunTest, TheInstrumentsUnitBringsTheWhiteToItsTarget) {
  static Desktop desktop;
  g_desktop = &desktop;
  TempFolders folders;
  folders.MakeFolders();
  SetMonitorPauseFunction(AdvanceClock);
  const I2cDriverEntryPoints entryPoints{VirtualGetCardInfo, VirtualI2cDeviceIoControl};
  BindI2cDriverEntryPoints(&entryPoints);
  desktop.rig.platform.usb.Attach(0, &desktop.rig.instrument);
  desktop.rig.instrument.WatchLight(ScreenLight);
  desktop.rig.instrument.SetRepeatability(true, 63);
  desktop.source.AddScreen({virtual_desktop::kControllableId}, 0, 0, 1920, 1080);
  const char* kinds[] = {"office", "wide"};
  PutScreen(&desktop, kinds[0]);
  VxtuneSession().SetDisplaySource(&desktop.source);

  VxtuneSetFunctionPointers(ShowPatch, nullptr, nullptr, Finished, nullptr);
  ASSERT_EQ(1, VxtuneInit(1, false, false));  // the library finds and opens the instrument
  VxtuneSession().Process()->SetPatchSettleMilliseconds(0);
  // The targets' whites on the CIE daylight locus (CIE 15): 6500 K and 5000 K.
  const struct {
    double kelvin, luminance, x, y;
  } targets[] = {{6500, 120, 0.3128, 0.3292}, {5000, 80, 0.3457, 0.3587}};
  for (const char* kind : kinds) {
    if (kind != kinds[0]) PutScreen(&desktop, kind);
    ASSERT_EQ(1, VxtuneSelectMonitor(0)) << kind;
    for (const auto& t : targets) {
      SCOPED_TRACE(testing::Message() << kind << " panel, " << t.kelvin << " K, " << t.luminance << " cd/m2");
      ASSERT_EQ(std::vector<int>{1}, Precalibrate(&desktop, t.kelvin, t.luminance));
      const VirtualYxy white = desktop.screen->monitor.Measure(1, 1, 1);
      EXPECT_NEAR(t.x, white.x, 0.005);
      EXPECT_NEAR(t.y, white.y, 0.005);
      EXPECT_NEAR(t.luminance, white.Y, 0.05 * t.luminance);
    }
  }
  folders.RemoveFolders();
}

}  // namespace
