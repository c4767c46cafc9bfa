#include <algorithm>
#include <mutex>
#include <string>

#include "outside/orvix/orvix_simulation.h"
#include "outside/orvix/screen_under_sensor.h"
#include "outside/orvixio/reading_noise.h"
#include "outside/orvixio/sdk_option_store.h"
#include "outside/orvixio/simulation_settings.h"
#include "outside/virtualmonitor/virtual_card_file.h"
#include "outside/virtualmonitor/virtual_clock.h"
#include "outside/virtualmonitor/virtual_monitor.h"
#include "outside/virtualmonitor/virtual_settings_file.h"

namespace {

// The instruments the simulated devices' setting (ORVIXIO_SIMULATION, as
// for the device SDK of the wizards) attaches: its display colorimeter,
// with its ambient mode, and its hand-held instrument as the reflectance one.
int AttachedBy(const OrvixIOSettings& settings) {
  int mask = kOrvixAttachNone;
  if (settings.display) mask |= kOrvixAttachDisplay;
  if (settings.displayAmbient) mask |= kOrvixDisplayAmbient;
  if (settings.handheld) mask |= kOrvixAttachReflective;
  return mask;
}

// One process-wide simulation; its own lock keeps the test's controls and
// the SDK calls apart.
struct Simulation {
  std::mutex lock;
  OrvixIOSettings settings;
  std::string settingsError;
  int attached = kOrvixAttachNone;
  SdkOptionStore options;
  bool colourShown = false;  // a test shows the colour instead of the screen
  double shown[3] = {0, 0, 0};
  double tile[3] = {95.0, 1.0, 90.0};
  float sample[3] = {0, 0, 0};
  int samples = 0;
  int forcedSamples = -1;
  ReadingNoise noise{DisplayColorimeterRepeatability(false), 0, false};
  SteadyClock clock;  // the monitor warms up in real time
  VirtualMonitor monitor{&clock, VirtualPanelChosen()};
  // The monitor keeps the settings a program before left it with
  // (VMONITOR_SETTINGS), the card in front of it what the last program loaded.
  Simulation() {
    if (OrvixIOSettingsFromEnvironment(&settings, &settingsError)) attached = AttachedBy(settings);
    noise = ReadingNoise(DisplayColorimeterRepeatability(false), settings.seed, settings.repeatability);
    RestoreSettingsFrom(VirtualSettingsFile(), &monitor);
    uint16_t ramp[3 * 256];
    if (ReadSharedCardRamp(ramp)) monitor.SetCardRamp(ramp, ramp + 256, ramp + 512);
  }
};

Simulation& Sim() {
  static Simulation sim;
  return sim;
}

bool IsAttached(const Simulation& s, const std::string& type) {
  if (type == "OrvixDisplay") return s.attached & kOrvixAttachDisplay;
  if (type == "Orvix") return s.attached & (kOrvixAttachReflective | kOrvixAttachEmissive);
  return false;
}

std::string AvailableModes(const Simulation& s) {
  const std::string type = s.options.Get("DeviceType");
  if (type == "OrvixDisplay")
    return (s.attached & kOrvixDisplayAmbient) ? "SingleEmission;SingleAmbientLight" : "SingleEmission";
  if (type == "Orvix")
    return (s.attached & kOrvixAttachReflective) ? "SingleReflectance;SingleEmission" : "SingleEmission";
  return "";
}

bool Connected(const Simulation& s) { return IsAttached(s, s.options.Get("DeviceType")); }

void ResetOptions(Simulation& s) {
  s.options.Clear();
  s.options.Set("SerialNumber", "0");
  s.samples = 0;
}

// Emission XYZ, in cd/m2, of the colour under the sensor (0..255 per
// channel), scattered as the colorimeter states it when the setting asks.
void MeasureScreen(Simulation& s, const double rgb[3]) {
  const VirtualYxy light = s.monitor.Measure(rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0);
  const double xyz[3] = {light.x / light.y * light.Y, light.Y, (1.0 - light.x - light.y) / light.y * light.Y};
  const double seconds = DisplayIntegrationSeconds(DisplayColorimeterRepeatability(false), std::max(light.Y, 0.0));
  for (int k = 0; k < 3; ++k) s.sample[k] = float(s.noise.Read(xyz[k], seconds));
}

void MeasureTile(Simulation& s) {
  for (int i = 0; i < 3; ++i) s.sample[i] = float(s.tile[i]);
}

int Fail(Simulation& s, const std::string& lastError) {
  s.options.Set("LastError", lastError);
  return 1;
}

// screen: what the sensor sees on the screen, null when it sees none.
int Trigger(Simulation& s, const double* screen) {
  if (!Connected(s)) return Fail(s, s.settingsError.empty() ? "No instrument connected" : s.settingsError);
  if (s.options.Get("MeasurementMode") == "SingleReflectance") MeasureTile(s);
  else if (s.colourShown) MeasureScreen(s, s.shown);
  else if (screen) MeasureScreen(s, screen);
  else return Fail(s, "The sensor sees no screen");
  s.samples = s.forcedSamples >= 0 ? s.forcedSamples : 1;
  return 0;
}

}  // namespace

extern "C" {

int OrvixConnectionTest(void) {
  Simulation& s = Sim();
  std::lock_guard<std::mutex> hold(s.lock);
  return Connected(s) ? 0 : 1;
}

int OrvixSetOption(const char* key, const char* value) {
  Simulation& s = Sim();
  std::lock_guard<std::mutex> hold(s.lock);
  if (!key || !value) return 2;
  if (s.options.Fails(11)) return 3;
  if (std::string(key) == "Reset" && std::string(value) == "All") {
    ResetOptions(s);
    return 0;
  }
  s.options.Set(key, value);
  if (std::string(key) == "DeviceType") s.options.Set("SerialNumber", std::string(value) + "-0042");
  return 0;
}

const char* OrvixGetOption(const char* key) {
  Simulation& s = Sim();
  std::lock_guard<std::mutex> hold(s.lock);
  const std::string name = key ? key : "";
  return s.options.Hand(name == "AvailableMeasurementModes" ? AvailableModes(s) : s.options.Get(name));
}

// The screen is read before the lock is taken: the program's GUI thread
// reads it, and that thread may wait for the lock itself.
int OrvixTriggerMeasurement(void) {
  Simulation& s = Sim();
  bool looks = false;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    looks = !s.colourShown && s.options.Get("MeasurementMode") != "SingleReflectance";
  }
  double screen[3];
  const bool seen = looks && OrvixScreenUnderSensor(s.settings.sensor, screen);
  std::lock_guard<std::mutex> hold(s.lock);
  return s.options.Fails(5) ? 3 : Trigger(s, seen ? screen : nullptr);
}

int OrvixGetNumberOfSamples(void) {
  Simulation& s = Sim();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.samples;
}

int OrvixGetTristimulus(float values[3], int index) {
  Simulation& s = Sim();
  std::lock_guard<std::mutex> hold(s.lock);
  if (!values || index < 0 || index >= s.samples) return 2;
  if (s.options.Fails(8)) return 3;
  for (int i = 0; i < 3; ++i) values[i] = s.sample[i];
  return 0;
}

int OrvixCalibrate(void) {
  Simulation& s = Sim();
  std::lock_guard<std::mutex> hold(s.lock);
  if (s.options.Fails(4)) return 3;
  return Connected(s) ? 0 : 1;
}

void OrvixSimulationAttach(int mask) {
  Simulation& s = Sim();
  std::lock_guard<std::mutex> hold(s.lock);
  s.attached = mask;
  s.colourShown = false;
  s.options.ClearFault();
  s.forcedSamples = -1;
}

void OrvixSimulationShowColor(int r, int g, int b) {
  Simulation& s = Sim();
  std::lock_guard<std::mutex> hold(s.lock);
  s.colourShown = true;
  s.shown[0] = r;
  s.shown[1] = g;
  s.shown[2] = b;
}

void OrvixSimulationSetTile(double l, double c, double h) {
  Simulation& s = Sim();
  std::lock_guard<std::mutex> hold(s.lock);
  s.tile[0] = l;
  s.tile[1] = c;
  s.tile[2] = h;
}

void OrvixSimulationFailNext(int ordinal, const char* lastError) {
  Simulation& s = Sim();
  std::lock_guard<std::mutex> hold(s.lock);
  s.options.FailNext(ordinal, lastError ? lastError : "");
}

void OrvixSimulationSetSampleCount(int count) {
  Simulation& s = Sim();
  std::lock_guard<std::mutex> hold(s.lock);
  s.forcedSamples = count;
}

void OrvixSimulationSetScatter(int on, unsigned seed) {
  Simulation& s = Sim();
  std::lock_guard<std::mutex> hold(s.lock);
  s.noise = ReadingNoise(DisplayColorimeterRepeatability(false), seed, on != 0);
}

}  // extern "C"
