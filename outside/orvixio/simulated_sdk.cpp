/*
 * Keeps the state of the simulated instruments and answers the SDK's option, calibration and key
 * calls from it. The text in deviceType_ selects the current device through Current(), and modes,
 * calibration and serial numbers are then taken from that device. Results pass through Fail and
 * Succeed, which keep "LastError" in step with the returned status. A reflectance reading depends
 * on an earlier Calibrate in a reflectance mode. Key presses from the program, the query counter
 * and the key file meet in PressKey, and CheckKey consumes them.
 */
#include "outside/orvixio/simulated_sdk.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <utility>

namespace {

const char* const kSpectroModes[] = {"SingleEmission", "SingleReflectance", "SingleAmbientLight",
                                     "ScanningReflectance", "ScanningAmbientLight"};

bool IsReflectanceMode(const std::string& mode) {
  return mode == "SingleReflectance" || mode == "ScanningReflectance";
}

std::string JoinModes(const std::vector<std::string>& modes) {
  std::string text;
  for (const std::string& mode : modes) text += (text.empty() ? "" : ";") + mode;
  return text;
}

}  // namespace

// The three noise sources get neighbouring seeds, so draws from one do not shift the sequence of
// another. The order in which devices are added matters: it decides the spectrophotometer numbers
// and which device a reset selects.
SimulatedSdk::SimulatedSdk(const OrvixIOSettings& settings, ScreenSource* screen, MonitorSource* monitor)
    : settings_(settings),
      screen_(screen ? screen : &OrvixIOSystemScreen()),
      monitor_(monitor ? monitor : &OrvixIOSystemMonitor()),
      noise_(settings.seed, settings.noise),
      displayNoise_(DisplayColorimeterRepeatability(settings.displayLt), settings.seed + 1, settings.repeatability),
      stray_(settings.seed + 2) {
  if (settings_.handheld) devices_.push_back({SimDeviceRole::kHandHeld, "104231", "SingleReflectance"});
  if (settings_.table) devices_.push_back({SimDeviceRole::kTableSpectro, "204417", "SingleReflectance"});
  if (settings_.display) devices_.push_back({SimDeviceRole::kDisplay, "300561", "SingleEmission"});
  ResetAll();
}

// The status is separate from the text because a saturated emission reading reports its message
// yet returns kSimOk.
int SimulatedSdk::Fail(const std::string& lastError, int status) {
  options_.Set("LastError", lastError);
  return status;
}

int SimulatedSdk::Succeed() {
  options_.Set("LastError", "no error");
  return kSimOk;
}

// Every option back to its default; the first attached device is current.
void SimulatedSdk::ResetAll() {
  // Clearing comes first, so keys set by the caller vanish as well. Device modes, calibrations,
  // the sensor rectangle and pending key presses are not options in this store and survive.
  options_.Clear();
  options_.Set("LastError", "no error");
  options_.Set("Colorimetric.Illumination", "D50");
  options_.Set("Colorimetric.Observer", "TwoDegree");
  options_.Set("Colorimetric.WhiteBase", "Abs");
  options_.Set("ColorSpaceDescription.Type", "CIEXYZ");
  options_.Set("PhysicalFilter", "2");
  options_.Set("2009", "0.010000");
  options_.Set("VxTScanSpeed", "200");
  options_.Set("VxTScanDelay", "200");
  samples_.clear();
  deviceType_.clear();
  // With no device attached the type stays empty and Current() finds nothing.
  if (!devices_.empty())
    deviceType_ = devices_.front().role == SimDeviceRole::kDisplay ? "OrvixDisplay" : "Orvix0";
}

const SimDevice* SimulatedSdk::Current() const {
  // Tested before the number is parsed, since "Display" would be refused there as not being
  // digits.
  if (deviceType_ == "OrvixDisplay") {
    for (const SimDevice& d : devices_)
      if (d.role == SimDeviceRole::kDisplay) return &d;
    return nullptr;
  }
  // Only "Orvix" and a number names a spectrophotometer (no type at all while no device answers).
  if (deviceType_.compare(0, 5, "Orvix") != 0) return nullptr;
  const std::string number = deviceType_.substr(5);
  // At most three digits are let through, so the conversion below can neither throw nor overflow.
  if (number.size() > 3 || number.find_first_not_of("0123456789") != std::string::npos) return nullptr;
  // Plain "Orvix" counts as number 0. With both spectrophotometers attached "Orvix1" is the table;
  // with the table alone, "Orvix0" is.
  const size_t n = number.empty() ? 0 : std::stoul(number);
  size_t seen = 0;
  for (const SimDevice& d : devices_)
    if (d.role != SimDeviceRole::kDisplay && seen++ == n) return &d;
  return nullptr;
}

SimDevice* SimulatedSdk::Current() { return const_cast<SimDevice*>(std::as_const(*this).Current()); }

std::vector<std::string> SimulatedSdk::ModesOf(const SimDevice& device) const {
  switch (device.role) {
    case SimDeviceRole::kHandHeld:
      return std::vector<std::string>(std::begin(kSpectroModes), std::end(kSpectroModes));
    case SimDeviceRole::kTableSpectro:
      return {"SingleReflectance", "ScanningReflectance"};
    case SimDeviceRole::kDisplay:
      if (settings_.displayAmbient) return {"SingleEmission", "SingleAmbientLight"};
      return {"SingleEmission"};
  }
  return {};
}

int SimulatedSdk::SetDeviceType(const std::string& type) {
  // Only the prefix is checked: "Orvix7" is accepted even if no such device is attached, and later
  // calls then report that no device is connected.
  if (type.compare(0, 5, "Orvix") != 0) return Fail("Unknown device type " + type, kSimBadArgument);
  deviceType_ = type;
  // Samples belong to the device that took them, so a change of type drops them.
  samples_.clear();
  return Succeed();
}

int SimulatedSdk::SetMeasurementMode(const std::string& mode) {
  SimDevice* device = Current();
  if (!device) return Fail("No device connected");
  const std::vector<std::string> modes = ModesOf(*device);
  if (std::find(modes.begin(), modes.end(), mode) == modes.end())
    return Fail("Measurement mode " + mode + " is not supported by this device");
  device->mode = mode;
  return Succeed();
}

int SimulatedSdk::SetOption(const std::string& key, const std::string& value) {
  // The injected fault is tested before anything else, so a failing call changes no setting and
  // keeps the fault's "LastError".
  if (options_.Fails(11)) return kSimFailed;
  if (key == "DeviceType") return SetDeviceType(value);
  if (key == "MeasurementMode") return SetMeasurementMode(value);
  if (key == "Reset") {
    if (value != "All" && value != "VxTAll") return Fail("Unknown reset " + value, kSimBadArgument);
    // Parking comes before the reset, so the "LastError" left behind is the reset's "no error";
    // the result of parking is not passed on.
    if (value == "VxTAll") ParkTable();
    ResetAll();
    return kSimOk;
  }
  if (key == "SensorRect") return SetSensorRect(value);
  if (key == "SerialNumber" || key == "VxTVxSerialNumber" || key == "DeviceSubType" ||
      key == "AvailableMeasurementModes" || key == "LastError")
    return Fail("Option " + key + " cannot be set", kSimBadArgument);
  // Any other key is stored as given, without a check of its name or value.
  options_.Set(key, value);
  return Succeed();
}

// The display sensor moves to "left, top, width, height" (-1, -1: centred).
int SimulatedSdk::SetSensorRect(const std::string& value) {
  if (!OrvixIOParseSensorRect(value, settings_.sensor)) return Fail("SensorRect not understood: " + value, kSimBadArgument);
  return Succeed();
}

std::string SimulatedSdk::SensorRectText() const {
  const int* r = settings_.sensor;
  return std::to_string(r[0]) + "," + std::to_string(r[1]) + "," + std::to_string(r[2]) + "," + std::to_string(r[3]);
}

std::string SimulatedSdk::SubType(const SimDevice* device) const {
  if (!device) return "";
  if (device->role != SimDeviceRole::kDisplay) return "Pro";
  return settings_.displayLt ? "Lt" : "Std";
}

std::string SimulatedSdk::GetOption(const std::string& key) {
  const SimDevice* device = Current();
  if (key == "DeviceType") return deviceType_;
  // Depends on whether a table is attached, not on which device is current.
  if (key == "VxTVxSerialNumber") return settings_.table ? "204417" : "0";
  if (key == "SerialNumber") return device ? device->serial : "-1";
  if (key == "DeviceSubType") return SubType(device);
  if (key == "MeasurementMode") return device ? device->mode : "";
  if (key == "AvailableMeasurementModes") return device ? JoinModes(ModesOf(*device)) : "";
  if (key == "SensorRect") return SensorRectText();
  return options_.Get(key);
}

// The tile fault of the settings, as the calibration reports it.  Options
// "5040" and "5041" set to "0" switch off the tile's cleanliness and
// placement checks.
int SimulatedSdk::CalibrationFault() {
  // An option that was never set reads as empty text, which differs from "0", so both checks are
  // on by default.
  if (settings_.tile == "dirty" && options_.Get("5040") != "0")
    return Fail("Calibration failed: the white tile is dirty");
  if (settings_.tile == "misplaced" && options_.Get("5041") != "0")
    return Fail("Calibration failed: the device is not placed properly");
  return kSimOk;
}

int SimulatedSdk::Calibrate() {
  if (options_.Fails(4)) return kSimFailed;
  SimDevice* device = Current();
  if (!device) return Fail("No device connected");
  // The display colorimeter has no white tile to fault, so it skips this check.
  if (device->role != SimDeviceRole::kDisplay && CalibrationFault() != kSimOk) return kSimFailed;
  // Calibrating in an emission or ambient mode succeeds without setting this flag. Once set, it
  // outlasts mode changes and resets.
  if (IsReflectanceMode(device->mode)) device->reflectanceCalibrated = true;
  return Succeed();
}

bool SimulatedSdk::ReadyForReflectance(const SimDevice& device) {
  if (device.reflectanceCalibrated) return true;
  // Called for its "LastError" text; the caller returns the failing status itself.
  Fail("The device needs a calibration on its white tile");
  return false;
}

int SimulatedSdk::CheckKey(SimKeyCallback* pressed) {
  *pressed = nullptr;
  // With keyEvery at 3, queries 3, 6 and 9 press the key; at 0 the queries are not counted.
  if (settings_.keyEvery > 0 && ++keyQueries_ % settings_.keyEvery == 0) *pressed = PressKey();
  bool written = false;
  const SimKeyCallback callback = TakeWrittenPress(&written);
  // The flag decides rather than the pointer, because a press with no callback set also returns
  // null.
  if (written) *pressed = callback;
  if (!keyPressed_) return kSimFailed;
  // Consumes the press. Presses are not counted, so several before one query are seen as a single
  // one.
  keyPressed_ = false;
  return kSimOk;
}

SimKeyCallback SimulatedSdk::SetKeyCallback(SimKeyCallback callback) {
  SimKeyCallback previous = keyCallback_;
  keyCallback_ = callback;
  return previous;
}

// A press written to the key file (a line) and not seen yet is pressed
// now; the key callback to run for it.
SimKeyCallback SimulatedSdk::TakeWrittenPress(bool* pressed) {
  *pressed = false;
  if (settings_.keyFile.empty()) return nullptr;
  std::ifstream file(settings_.keyFile, std::ios::binary);
  // Counts line ends, so a line still being written is ignored until its newline arrives. A file
  // that cannot be opened counts as zero.
  const int written = int(std::count(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>(), '\n'));
  if (written <= filePresses_) return nullptr;
  // Advances by one press per call: three lines added at once take three calls to be seen.
  ++filePresses_;
  *pressed = true;
  return PressKey();
}

// The hand puts the table's head on its next place before it presses the
// key the program waits for.
SimKeyCallback SimulatedSdk::PressKey() {
  keyPressed_ = true;
  // The head moves only when a callback is set and a full pair of numbers remains. Four numbers
  // serve two presses; after that the head stays where it is.
  if (keyCallback_ && handPlace_ + 1 < settings_.tableHand.size()) {
    head_[0] = settings_.tableHand[handPlace_];
    head_[1] = settings_.tableHand[handPlace_ + 1];
    handPlace_ += 2;
  }
  return keyCallback_;
}

void SimulatedSdk::PlaceHandHeld(int patch, int strip) {
  handPatch_ = patch;
  handStrip_ = strip;
}

const PrintedChart& SimulatedSdk::Chart() {
  // Loaded on first use and kept, even after a failure, which is not retried. Callers have to test
  // chartStatus_ before relying on the patches.
  if (!chart_) {
    chart_ = std::make_unique<PrintedChart>();
    chartStatus_ = chart_->Load(settings_.printer, settings_.chart, settings_.strip);
  }
  return *chart_;
}
