// The SDK's entry points over one process-wide simulation, each call under
// the simulation's lock.  Key callbacks run after the lock is released, so
// that they may call the SDK themselves.
#include <memory>
#include <mutex>
#include <string>

#include "outside/orvixio/orvixio_simulation.h"
#include "outside/orvixio/simulated_sdk.h"

namespace {


// Settings that cannot be used leave no device attached and say why.
std::unique_ptr<SimulatedSdk> FromEnvironment() {
  OrvixIOSettings settings;
  std::string error;
  if (OrvixIOSettingsFromEnvironment(&settings, &error)) return std::make_unique<SimulatedSdk>(settings);
  OrvixIOSettings none;
  // Cleared by hand, so that no device is attached whatever the defaults are.
  none.handheld = none.table = none.display = false;
  auto sdk = std::make_unique<SimulatedSdk>(none);
  sdk->Options().Set("LastError", error);
  return sdk;
}

// The simulation object can be replaced while the program runs, so the pointer as well as what it
// points to is used under the lock.
struct Instance {
  std::mutex lock;
  std::unique_ptr<SimulatedSdk> sdk = FromEnvironment();
};

Instance& Sim() {
  // Built on the first call of an entry point, which is when the environment is read; the language
  // makes threads racing here wait for one construction.
  static Instance instance;
  return instance;
}

// Runs f on the current simulation and returns its result by value once the lock is released. The
// mutex is not recursive: f must not call an entry point, nor keep its reference after it returns.
template <typename F>
auto Locked(F f) {
  Instance& i = Sim();
  std::lock_guard<std::mutex> hold(i.lock);
  return f(*i.sdk);
}

// Call it without the lock held. A null callback means there is nothing to report.
void Run(OrvixIOKeyCallback callback) {
  if (callback) callback(1, 0);
}

}  // namespace

extern "C" {

int OrvixIOCalibrate(void) {
  return Locked([](SimulatedSdk& s) { return s.Calibrate(); });
}

int OrvixIOTriggerMeasurement(void) {
  return Locked([](SimulatedSdk& s) { return s.TriggerMeasurement(); });
}

int OrvixIOGetSampleCount(void) {
  // The return value is a count rather than a status, so an injected fault shows as -1.
  return Locked([](SimulatedSdk& s) { return s.Options().Fails(6) ? -1 : s.SampleCount(); });
}

int OrvixIOGetSpectrum(float out[36], int sample) {
  return Locked([&](SimulatedSdk& s) { return s.GetSpectrum(out, sample); });
}

int OrvixIOGetTristimulus(float out[3], int sample) {
  return Locked([&](SimulatedSdk& s) { return s.GetTristimulus(out, sample); });
}

int OrvixIOSetOption(const char* key, const char* value) {
  // Refused before the simulation is touched, so LastError keeps its earlier text.
  if (!key || !value) return kSimBadArgument;
  return Locked([&](SimulatedSdk& s) { return s.SetOption(key, value); });
}

const char* OrvixIOGetOption(const char* key) {
  // The caller reads the text after this call has ended, so Hand supplies the pointer instead of a
  // local string. A null key gives an empty text.
  return Locked([&](SimulatedSdk& s) { return s.Options().Hand(key ? s.GetOption(key) : std::string()); });
}

int OrvixIOCheckKey(void) {
  SimKeyCallback pressed = nullptr;
  const int result = Locked([&](SimulatedSdk& s) { return s.CheckKey(&pressed); });
  Run(pressed);
  return result;
}

// A key press written to the key file is seen here too: a program that
// waits for the table's key by its callback polls only the connection.
int OrvixIOCheckDevice(void) {
  SimKeyCallback pressed = nullptr;
  const int result = Locked([&](SimulatedSdk& s) {
    bool written = false;
    // Taken before the fault check, so a press still reaches the callback when this call is made
    // to fail.
    pressed = s.TakeWrittenPress(&written);
    return s.Options().Fails(14) ? int(kSimFailed) : s.CheckDevice();
  });
  Run(pressed);
  return result;
}

OrvixIOKeyCallback OrvixIOSetKeyCallback(OrvixIOKeyCallback callback) {
  return Locked([&](SimulatedSdk& s) { return s.SetKeyCallback(callback); });
}

int OrvixIOGetTablePosition(float* x, float* y) {
  return Locked([&](SimulatedSdk& s) { return s.GetTablePosition(x, y); });
}

int OrvixIOMoveTable(float x, float y) {
  return Locked([&](SimulatedSdk& s) { return s.MoveTable(x, y); });
}

int OrvixIOParkTable(void) {
  return Locked([](SimulatedSdk& s) { return s.ParkTable(); });
}

int OrvixIOScanTableRow(float x1, float y1, float x2, float y2) {
  return Locked([&](SimulatedSdk& s) { return s.ScanTableRow(x1, y1, x2, y2); });
}

int OrvixIOCheckTable(void) {
  return Locked([](SimulatedSdk& s) { return s.CheckTable(); });
}

// The text is parsed over the settings from the environment, so both must be usable. If either is
// refused, the running simulation stays as it was except for LastError.
int OrvixIOSimulationConfigure(const char* text) {
  return Locked([&](SimulatedSdk& s) {
    OrvixIOSettings settings;
    std::string error;
    if (!OrvixIOSettingsFromEnvironment(&settings, &error) || !OrvixIOParseSettings(text ? text : "", &settings, &error)) {
      s.Options().Set("LastError", error);
      return int(kSimBadArgument);
    }
    // This destroys the object s refers to, so nothing after it may use s. Sim() takes no lock and
    // can be called here.
    Sim().sdk = std::make_unique<SimulatedSdk>(settings);
    return int(kSimOk);
  });
}

void OrvixIOSimulationPressKey(void) {
  // Locked has returned, and so released the lock, before Run starts.
  Run(Locked([](SimulatedSdk& s) { return s.PressKey(); }));
}

void OrvixIOSimulationPlaceHandHeld(int patch, int strip) {
  Locked([&](SimulatedSdk& s) {
    s.PlaceHandHeld(patch, strip);
    return 0;
  });
}

void OrvixIOSimulationFailNext(int ordinal, const char* lastError) {
  Locked([&](SimulatedSdk& s) {
    s.Options().FailNext(ordinal, lastError ? lastError : "");
    return 0;
  });
}

}  // extern "C"
