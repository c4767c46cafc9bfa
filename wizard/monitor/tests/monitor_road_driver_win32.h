#pragma once
// The monitor road driven from outside the program, as a user would go it:
// Vxpilot.exe started over the simulated display colorimeter and the
// virtual monitor (its DDC driver stand-in installed, its EDID and
// definition file in place, its own settings kept in a file from one
// program to the next), then, through window messages only, the monitor
// wizard in advanced mode for an LCD with the targets D65, gamma 2.2 and
// 120 cd/m2, the pre-calibration through Vxtune.dll switched on, the
// measuring run, and the computed profile saved and installed under the
// given name.  The program is quit through File > Quit at the end and must
// end cleanly (exit code 0), which leaves the
// installed profile in the system's colour folder and the screen's record
// "MonitorID<n>" in the registry.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "wizard/core/tests/vxpilot_driver_win32.h"

namespace monitor_road {

struct RoadOptions {
  std::string workFolder;                      // Vxtune's resources, the monitor's kept settings
  std::string profileName = "Monitor Road.icm";
  bool usb = false;                            // the monitor's USB cable plugged in: Vxtune reaches it over USB
  int timeoutSeconds = 900;                    // the whole road
  bool log = true;                             // each step on the standard output
  vxpilot_driver::Closing closing;             // where the road closes the program instead of going on
};

struct RoadResult {
  bool ok = false;
  std::string failure;           // what stopped the road
  std::string installedProfile;  // the installed profile's path
  std::string monitorSettings;   // the virtual monitor's kept settings after the run
  std::string precalibrationMeasurements;  // Vxtune's "DDCMeasurements.txt" of the run
  std::vector<std::string> boxes;  // the texts of the message boxes answered
  std::string summaryLuminance;    // the white luminance the done page's summary says was reached
  double seconds = 0;
};

// Runs the road (which fills the result and says whether it went
// through) with the time it took, its program quit or ended by then.
RoadResult RunTimed(const std::function<bool(RoadResult*)>& road);

// Sets up the simulation for Vxpilot and for this process's virtual
// monitor (the environment of both), runs the road and closes the program.
RoadResult RunMonitorRoad(const RoadOptions& options);

// The road's panel: the kind VMONITOR_PANEL names, the office LCD when it
// names none.  Its instruments (the items of ORVIXIO_SIMULATION given as
// devices) scatter their readings as their makers state it, except on the
// ideal panel, which goes with the exact instruments of the unit tests, or
// as the repeatability item of the caller's ORVIXIO_SIMULATION says.
std::string RoadPanel();
std::string RoadInstruments(const std::string& devices);

// The virtual monitor as the road has it (on RoadPanel()), reachable and controllable over
// DDC/CI for this process and the programs it starts: the I2C driver
// stand-in installed, the monitor's EDID seeded, its definition file (its
// controls, Vxtune's permission) in WORK\resources (CALIBRATION_RESOURCES),
// its own settings kept in KeptSettingsFile (VMONITOR_SETTINGS).  Empty
// when done, else what failed.
std::string SetUpControllableMonitor(const std::string& workFolder);
std::string KeptSettingsFile(const std::string& workFolder);

// The display wizards' pages told apart by their texts (a page being built
// has only some of its items, so counting them could take it for another):
// the positioning page has the pre-calibration's toggle (hidden where it
// does not apply), the measuring page says it measures.
bool IsPositioningPage(HWND page);
bool IsMeasuringPage(HWND page);
// The white luminance reached as the done page's summary shows it.
std::string SummaryLuminance(const vxpilot_driver::Driver& driver);

// What the display roads see of a measuring, for the moments they close
// the program at.
// The colour (0xRRGGBB) at the middle of the first screen, where the
// simulated display sensor rests.
uint32_t ScreenMiddle();
// The measuring indicator's progress bar: the share of its width drawn in
// the highlight colour (-1 while no indicator of the process shows one).
double ProgressShown(DWORD process);
// The ramps the video card takes, seen in the card file that VMONITOR_CARD
// names: Count() looks at the file and answers how many different ramps
// it has held since it first held the identity ramp (0 before, and while
// it holds that one).
class CardRamps {
 public:
  int Count();

 private:
  std::vector<uint16_t> last_;
  bool linearSeen_ = false;
  int count_ = 0;
};

// A fresh run of a display wizard (wizardType: kVxMonitorWizard or
// kVxProjectorWizard) for this process and Vxpilot: the monitor as
// SetUpControllableMonitor has it, with its settings as it came (the kept
// file removed), no screens' records, the wizard and its mode stored as the
// start page's last choice, no profile installed under the road's name.
// Fills the result's monitorSettings and installedProfile; empty when
// done, else what failed.
std::string SetUpFreshRun(const RoadOptions& options, int wizardType, bool advanced, RoadResult* result);

}  // namespace monitor_road
