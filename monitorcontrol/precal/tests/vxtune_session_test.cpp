#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>
#include <string>

#include "monitorcontrol/ddc/tests/fake_display_source.h"
#include "monitorcontrol/ddc/tests/virtual_desktop.h"
#include "monitorcontrol/precal/diag_log.h"
#include "monitorcontrol/precal/precalibration_session.h"
#include "monitorcontrol/precal/preset_list.h"
#include "monitorcontrol/precal/tests/temp_folders.h"
#include "monitorcontrol/precal/vxtune_exports.h"

namespace {

std::vector<int> g_steps;
void Step(int step) { g_steps.push_back(step); }

// Runs the call while a second thread serves the library's step requests,
// as a host that wants the steps must.
template <typename F>
auto WithStepsServed(F call) {
  std::atomic<bool> done{false};
  std::thread host([&] {
    while (!done) {
      if (!VxtuneExecuteNextStep()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const auto result = call();
  done = true;
  host.join();
  return result;
}

std::string Slurp(const std::filesystem::path& path) {
  const auto bytes = temp_folders::ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The library's one session, on a desktop of two adapters whose second
// holds one plain monitor; the host measures.  One test: the session lives
// as long as the library.
TEST(VxtuneSessionTest, InitSelectParametersAndStartOnTheOneSession) {
  TempFolders folders;
  folders.MakeFolders();
  const auto previous = std::filesystem::current_path();
  // Made before the session, so that it outlives the library's session.
  static FakeDisplaySource desktop;
  desktop.AddScreen({}, 0, 0, 1920, 1080);
  desktop.AddScreen({virtual_desktop::kPlainId}, 1920, 0, 3840, 1080);
  desktop.edids[virtual_desktop::kPlainId] = virtual_desktop::PlainMonitorEdid();
  VxtuneSession().SetDisplaySource(&desktop);

  EXPECT_FALSE(VxtuneExecuteNextStep());
  VxtuneSetFunctionPointers(nullptr, Step, nullptr, nullptr, nullptr);
  ASSERT_EQ(1, WithStepsServed([] { return VxtuneInit(1, true, false); }));
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), g_steps);
  ASSERT_EQ(1, VxtuneGetMonitorsCount());
  const auto diagnostics = folders.data / kEnumerationLog;
  ASSERT_TRUE(std::filesystem::exists(diagnostics));
  temp_folders::WriteBytes(diagnostics, Slurp(diagnostics) + "marker\n");
  EXPECT_EQ(1, VxtuneInit(1, true, false));  // nothing again
  EXPECT_EQ(1, VxtuneGetMonitorsCount());
  EXPECT_EQ(Slurp(diagnostics).size() - 7, Slurp(diagnostics).find("marker\n"));

  char text[64];
  VxtuneGetMonitorName(0, text, 1);
  EXPECT_STREQ("", text);
  int id = 7;
  EXPECT_FALSE(VxtuneGetMonitorIDFromPoint(5000, 5000, &id));
  EXPECT_EQ(0, id);
  EXPECT_TRUE(VxtuneGetMonitorIDFromPoint(1930, 10, &id));
  EXPECT_EQ(0, id);
  EXPECT_FALSE(VxtuneGetMonitorIDFromPoint(10, 10, &id));  // an adapter without monitors

  EXPECT_EQ(2, VxtuneGetDisplayAdaptersCount());
  EXPECT_EQ(1, VxtuneGetMonitorsDisplayAdapterID(0));
  const std::string secondAdapter = "Virtual Adapter 2 on \\\\.\\DISPLAY2";
  VxtuneGetDisplayAdapterName(1, text, sizeof text);
  EXPECT_EQ(secondAdapter, text);
  VxtuneGetDisplayAdapterName(0, text, 8);
  EXPECT_STREQ("Virtual", text);
  VxtuneGetDisplayAdapterName(7, text, sizeof text);  // outside the list, nothing selected
  EXPECT_STREQ("", text);

  EXPECT_EQ(-1, VxtuneGetMonitorDisplayTechnology(0));  // settled when the monitor is selected
  VxtuneSetMonitorDisplayTechnology(0, 3);
  EXPECT_EQ(3, VxtuneGetMonitorDisplayTechnology(0));
  VxtuneSetMonitorDisplayTechnology(0, -1);
  // The host's device has no dark current to measure and calibrates at once.
  EXPECT_FALSE(VxtuneMeasuringDeviceSupportsCalibration());
  EXPECT_TRUE(VxtuneCalibrateMeasuringDevice());
  char dsdb[256];
  VxtuneGetMonitorDSDBFileName(0, dsdb, sizeof dsdb);
  std::string lower = dsdb;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_TRUE(VxtuneGetMonitorIDFromDSDBFileName(dsdb, &id));
  EXPECT_FALSE(VxtuneGetMonitorIDFromDSDBFileName(lower.c_str(), &id));

  EXPECT_FALSE(VxtuneStartPrecalibration());  // no monitor selected yet
  g_steps.clear();
  ASSERT_EQ(1, WithStepsServed([] { return VxtuneSelectMonitor(0); }));
  EXPECT_EQ((std::vector<int>{6, 7, 8, 9, 10}), g_steps);
  VxtuneSetFunctionPointers(nullptr, nullptr, nullptr, nullptr, nullptr);
  char name[64] = {};
  VxtuneGetMonitorName(0, name, sizeof name);
  char output[1024];
  VxtuneGetOutputFilesPath(output, sizeof output);
  EXPECT_EQ(std::filesystem::path(std::string(output) + name + "_PL19000001"), std::filesystem::current_path());
  EXPECT_EQ(1, VxtuneGetMonitorDisplayTechnology(0));  // the technology given to the initialisation
  VxtuneGetDisplayAdapterName(7, text, sizeof text);  // outside the list: the selected monitor's adapter
  EXPECT_EQ(secondAdapter, text);

  const int presets = VxtuneSession().Presets()->GetCount();
  VxtuneSetParameters(2.2, 6500, 1, 120);
  EXPECT_EQ(presets, VxtuneSession().Presets()->GetCount());  // built-in and user presets stay
  const CalibrationParametersRecord* targets = VxtuneSession().Process()->Targets();
  EXPECT_EQ(2.2, targets->gamma);
  EXPECT_EQ(1, targets->whiteLuminanceSet);
  EXPECT_EQ(120, targets->whiteLuminance);

  std::filesystem::current_path(previous);
  folders.RemoveFolders();
}

}  // namespace
