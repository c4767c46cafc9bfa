#include <mutex>
#include <string>

#include "outside/orvix/orvix_simulation.h"
#include "outside/orvixio/sdk_option_store.h"
#include "outside/virtualmonitor/virtual_card_file.h"
#include "outside/virtualmonitor/virtual_clock.h"
#include "outside/virtualmonitor/virtual_monitor.h"
#include "outside/virtualmonitor/virtual_settings_file.h"

namespace {

// One process-wide simulation; its own lock keeps the test's controls and
// the SDK calls apart.
struct Simulation {
  std::mutex lock;
  int attached = kOrvixAttachNone;
  SdkOptionStore options;
  int shown[3] = {0, 0, 0};
  double tile[3] = {95.0, 1.0, 90.0};
  float sample[3] = {0, 0, 0};
  int samples = 0;
  int forcedSamples = -1;
  SteadyClock clock;  // the monitor warms up in real time
  VirtualMonitor monitor{&clock, VirtualPanelChosen()};
  // The monitor keeps the settings a program before left it with
  // (VMONITOR_SETTINGS), the card in front of it what the last program loaded.
  Simulation() {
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

// Emission XYZ of the colour on the screen, in cd/m2.
void MeasureScreen(Simulation& s) {
  const VirtualYxy light = s.monitor.Measure(s.shown[0] / 255.0, s.shown[1] / 255.0, s.shown[2] / 255.0);
  s.sample[0] = float(light.x / light.y * light.Y);
  s.sample[1] = float(light.Y);
  s.sample[2] = float((1.0 - light.x - light.y) / light.y * light.Y);
}

void MeasureTile(Simulation& s) {
  for (int i = 0; i < 3; ++i) s.sample[i] = float(s.tile[i]);
}

int Trigger(Simulation& s) {
  if (!Connected(s)) {
    s.options.Set("LastError", "No instrument connected");
    return 1;
  }
  if (s.options.Get("MeasurementMode") == "SingleReflectance") MeasureTile(s);
  else MeasureScreen(s);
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

int OrvixTriggerMeasurement(void) {
  Simulation& s = Sim();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.options.Fails(5) ? 3 : Trigger(s);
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
  s.options.ClearFault();
  s.forcedSamples = -1;
}

void OrvixSimulationShowColor(int r, int g, int b) {
  Simulation& s = Sim();
  std::lock_guard<std::mutex> hold(s.lock);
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

}  // extern "C"
