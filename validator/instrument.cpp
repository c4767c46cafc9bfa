/*
 * Drives the instrument through the SDK's text options, which are shared by the whole process and
 * therefore guarded by instrumentLock. The helpers in the unnamed namespace expect the lock to be
 * held already. Calibration leaves the instrument in emission mode, which a reading demands, so
 * calibrate before measuring. A nonzero status becomes an exception in CheckInstrumentStatus,
 * except during detection, which ignores failures and searches on.
 */
#include "validator/instrument.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "metrics/utilities/exceptions.h"
#include "outside/orvix/orvix.h"
#include "validator/emission_conditions.h"

using Norvane::Ochra::KvColorVector;
using Norvane::Utilities::Exceptions::RuntimeException;

namespace {

// Not recursive: a function that holds it must not call one that takes it.
std::mutex instrumentLock;
// Set once a connection test has passed, so the next detection can skip the search; guarded by
// instrumentLock.
bool connectedBefore = false;

std::string Option(const char* key) {
  const char* value = OrvixGetOption(key);
  // A std::string must not be built from null, so a null option becomes an empty text.
  return value ? std::string(value) : std::string();
}

bool Holds(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

void SetChecked(const char* key, const char* value) { CheckInstrumentStatus(OrvixSetOption(key, value)); }

// Sample 0 in the given space, illumination and observer.
void ReadSample(const char* illumination, const char* space, float values[3]) {
  SetChecked("Colorimetric.Illumination", illumination);
  SetChecked("Colorimetric.Observer", "TwoDegree");
  SetChecked("ColorSpaceDescription.Type", space);
  CheckInstrumentStatus(OrvixGetTristimulus(values, 0));
}

std::string DetectLocked() {
  // A known connection is only tested again; when that fails, the SDK is reset and both types are
  // tried.
  if (connectedBefore) {
    if (OrvixConnectionTest() == 0) return Option("DeviceType");
    connectedBefore = false;
    OrvixSetOption("Reset", "All");
  }
  for (const char* type : {"OrvixDisplay", "Orvix"}) {
    OrvixSetOption("DeviceType", type);
    if (OrvixConnectionTest() == 0) {
      connectedBefore = true;
      return type;
    }
  }
  return std::string();
}

// L* >= 90 and C* <= 10 on the tile, read in reflectance.
void CheckWhiteTile() {
  SetChecked("MeasurementMode", "SingleReflectance");
  CheckInstrumentStatus(OrvixTriggerMeasurement());
  float lch[3] = {0, 0, 0};
  ReadSample("D50", "CIELCh", lch);
  // In CIELCh lch[0] is the lightness and lch[1] the chroma; 90 and 10 themselves still pass.
  if (lch[0] < 90.0f || lch[1] > 10.0f) throw RuntimeException("Instrument not on white tile", "");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

}  // namespace

std::string DetectInstrument() {
  std::lock_guard<std::mutex> hold(instrumentLock);
  return DetectLocked();
}

std::string GetInstrumentSerialNumber() {
  std::lock_guard<std::mutex> hold(instrumentLock);
  return OrvixConnectionTest() == 0 ? Option("SerialNumber") : std::string();
}

int GetInstrumentKind() {
  // Takes the lock itself, so it must run before this function does.
  const std::string type = DetectInstrument();
  std::lock_guard<std::mutex> hold(instrumentLock);
  const std::string modes = Option("AvailableMeasurementModes");
  if (type == "Orvix") return Holds(modes, "SingleReflectance") ? 1 : 2;
  if (type == "OrvixDisplay") return Holds(modes, "SingleAmbientLight") ? 4 : 3;
  return 0;
}

// Takes no lock, because it is called with the lock held.
void CheckInstrumentStatus(int status) {
  if (status != 0)
    throw RuntimeException("Error while communicating with instrument: " + Option("LastError"), "");
}

void CalibrateInstrument() {
  std::lock_guard<std::mutex> hold(instrumentLock);
  if (Holds(Option("AvailableMeasurementModes"), "SingleReflectance")) CheckWhiteTile();
  // Must follow the tile check, which switches to reflectance.
  SetChecked("MeasurementMode", "SingleEmission");
  CheckInstrumentStatus(OrvixCalibrate());
}

KvColorVector MeasureEmissionXYZ() {
  std::lock_guard<std::mutex> hold(instrumentLock);
  if (Option("MeasurementMode") != "SingleEmission")
    throw RuntimeException("Instrument is not in single emission mode", "");
  CheckInstrumentStatus(OrvixTriggerMeasurement());
  // ReadSample takes sample 0, so there must be exactly one.
  if (OrvixGetNumberOfSamples() != 1) throw RuntimeException("Wrong number of samples available", "");
  float xyz[3] = {0, 0, 0};
  ReadSample("Emission", "CIEXYZ", xyz);
  return KvColorVector(xyz[0], xyz[1], xyz[2], EmissionConditions("CIEXYZ"));
}

void SetInstrumentScreenType(const std::string& screenType) {
  std::lock_guard<std::mutex> hold(instrumentLock);
  SetChecked("ScreenType", screenType.c_str());
}
