#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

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
  double readingTime = 1;  // the share of the integration time a reading lasts
  OrvixSimulationLookHook lookHook = nullptr;
  void* lookContext = nullptr;
  SteadyClock clock;  // the monitor warms up in real time
  VirtualMonitor monitor{&clock, VirtualPanelChosen()};
  // The monitor keeps the settings a program before left it with, and stays
  // on from when the first program reached it (VMONITOR_SETTINGS); the card
  // in front of it shows what the last program loaded.
  SharedMonitorSettings kept{&monitor};
  Simulation() {
    if (OrvixIOSettingsFromEnvironment(&settings, &settingsError)) attached = AttachedBy(settings);
    noise = ReadingNoise(DisplayColorimeterRepeatability(false), settings.seed, settings.repeatability);
    readingTime = settings.readingTime;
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

// Emission XYZ, in cd/m2, of a colour (0..255 per channel) under the sensor.
void LightOf(const Simulation& s, const double rgb[3], double xyz[3]) {
  const VirtualYxy light = s.monitor.Measure(rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0);
  xyz[0] = light.x / light.y * light.Y;
  xyz[1] = light.Y;
  xyz[2] = (1.0 - light.x - light.y) / light.y * light.Y;
}

void MeasureTile(Simulation& s) {
  for (int i = 0; i < 3; ++i) s.sample[i] = float(s.tile[i]);
}

int Fail(Simulation& s, const std::string& lastError) {
  s.options.Set("LastError", lastError);
  return 1;
}

// The sensor looks at the screen this often while it integrates.
constexpr std::chrono::milliseconds kLookPeriod(10);

// One look of a reading at the light in front of the sensor: the colour a
// test shows, else the program's screen under the sensor (the look hook
// called on the screen's thread first).  False when it sees no screen.
// The screen is read without the simulation's lock: the program's GUI
// thread reads it, and that thread may wait for the lock itself.
bool Look(Simulation& s, int look, double share, double xyz[3]) {
  double rgb[3];
  std::function<void()> beforeLook;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.colourShown) {
      LightOf(s, s.shown, xyz);
      return true;
    }
    if (s.lookHook)
      beforeLook = [hook = s.lookHook, context = s.lookContext, look, share] { hook(look, share, context); };
  }
  if (!OrvixScreenUnderSensor(s.settings.sensor, rgb, beforeLook)) return false;
  std::lock_guard<std::mutex> hold(s.lock);
  LightOf(s, rgb, xyz);
  return true;
}

// The light the sensor sums over a reading, as a colorimeter does: its
// first look sets the integration time (longer in low light, as the
// instrument states it), and it goes on looking every few milliseconds
// until that time, in real time as the reading-time share scales it, has
// passed; the reading is the mean of the looks.  The integration time is
// returned for the reading's scatter.
bool IntegrateLight(Simulation& s, double xyz[3], double* seconds) {
  double light[3];
  if (!Look(s, 0, 0.0, light)) return false;
  double share;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    share = s.readingTime;
  }
  *seconds = DisplayIntegrationSeconds(DisplayColorimeterRepeatability(false), std::max(light[1], 0.0));
  const double lookSeconds = std::chrono::duration<double>(kLookPeriod).count();
  const int looks = std::max(1, int(std::lround(*seconds * share / lookSeconds)));
  const auto start = std::chrono::steady_clock::now();
  std::copy(light, light + 3, xyz);
  for (int look = 1; look < looks; ++look) {
    std::this_thread::sleep_until(start + look * kLookPeriod);
    if (!Look(s, look, double(look) / looks, light)) return false;
    for (int k = 0; k < 3; ++k) xyz[k] += light[k];
  }
  for (int k = 0; k < 3; ++k) xyz[k] /= looks;
  return true;
}

// A reading of the white tile, or of the light in front of the sensor,
// scattered as the colorimeter states it when the setting asks.
int Trigger(Simulation& s) {
  {
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.options.Fails(5)) return 3;
    if (!Connected(s)) return Fail(s, s.settingsError.empty() ? "No instrument connected" : s.settingsError);
    if (s.options.Get("MeasurementMode") == "SingleReflectance") {
      MeasureTile(s);
      s.samples = s.forcedSamples >= 0 ? s.forcedSamples : 1;
      return 0;
    }
  }
  double xyz[3], seconds = 0;
  const bool seen = IntegrateLight(s, xyz, &seconds);
  std::lock_guard<std::mutex> hold(s.lock);
  if (!seen) return Fail(s, "The sensor sees no screen");
  for (int k = 0; k < 3; ++k) s.sample[k] = float(s.noise.Read(xyz[k], seconds));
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

int OrvixTriggerMeasurement(void) { return Trigger(Sim()); }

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

void OrvixSimulationSetReadingTime(double share) {
  Simulation& s = Sim();
  std::lock_guard<std::mutex> hold(s.lock);
  s.readingTime = std::max(share, 0.0);
}

void OrvixSimulationSetLookHook(OrvixSimulationLookHook hook, void* context) {
  Simulation& s = Sim();
  std::lock_guard<std::mutex> hold(s.lock);
  s.lookHook = hook;
  s.lookContext = context;
}

}  // extern "C"
