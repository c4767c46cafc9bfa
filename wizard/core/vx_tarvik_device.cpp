/*
 * Drives a measuring instrument through the SDK's option texts and function table. SelectKind
 * stores the kind, makes this device the SDK's current one and, for emissive kinds, calibrates it.
 * A measurement is then triggered, by the program or by a key seen in PollKey, and fetched by one
 * of the read methods. The flag pending_ links the two halves: a trigger sets it, a read clears
 * it, and PollKey starts nothing while it is set. Kind, measurement mode and calibration marks
 * depend on each other, so the kind has to be stored before a mode is set.
 */
#include "wizard/core/vx_tarvik_device.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "colorlib/spaces/spectral.h"
#include "colorlib/spaces/tristimulus.h"
#include "framework/core/messages.h"
#include "framework/core/same_text.h"
#include "framework/core/string_tables.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_device_beep.h"

namespace {

struct ModeRow {
  const char* text;
  int32_t emissive;  // 1 emissive kinds, 0 reflective, 2 ambient (kind 4 only)
  int32_t scanning;
};

// Indexed by the measurement mode number, so the rows must keep the order of the mode constants.
// Slot 0 is a filler that VxMeasurementModeText never hands out.
const ModeRow kModes[kMeasurementModeSlots] = {{nullptr, 0, 0},
                                               {"SingleEmission", 1, 0},
                                               {"SingleReflectance", 0, 0},
                                               {"SingleAmbientLight", 2, 0},
                                               {"ScanningReflectance", 0, 1},
                                               {"ScanningAmbientLight", 2, 1}};

// Indexes the table without a range check; SetMeasurementMode tests the mode through
// VxMeasurementModeText first.
bool ModeAllowsKind(int32_t mode, int32_t kind) {
  switch (kModes[mode].emissive) {
    case 0: return VxIsReflectiveKind(kind);
    case 1: return VxIsEmissiveKind(kind);
    default: return kind == kDeviceEmissiveAmbient;
  }
}

struct SpaceRow {
  uint32_t code;
  const char* text;
};

// The colour spaces the SDK can be asked for by name. GetColorValue refuses a space that has no
// row here.
const SpaceRow kSpaces[] = {{kQsaSigXYZ, "CIEXYZ"}, {kQsaSigLab, "CIELab"}, {kQsaSigLuv, "CIELuv"},
                            {kQsaSigYxy, "CIExyY"}, {kQsaSigLCh, "CIELCh"}, {kQsaSigLChu, "CIELChuv"}};

const char* SpaceText(uint32_t code) {
  for (const SpaceRow& row : kSpaces)
    if (row.code == code) return row.text;
  return nullptr;
}

// The SDK's callback brings two numbers and no device, so the device that installed last is
// remembered here to receive them.
std::atomic<TTarvikDevice*> g_keyDevice{nullptr};

void ForwardKeyEvent(int32_t a, int32_t b) {
  if (TTarvikDevice* device = g_keyDevice.load()) device->OnKeyEvent(a, b);
}

}  // namespace

const char* VxMeasurementModeText(int32_t mode) {
  return mode >= 1 && mode < kMeasurementModeSlots ? kModes[mode].text : nullptr;
}

TTarvikDevice* VxGetKeyDevice() { return g_keyDevice.load(); }

QsaStatus VxMeasureColor(TTarvikDevice* device, uint32_t space, double* out3) {
  if (!device) return kQsaNoDevice;
  // When the trigger fails, for example by saturation, nothing is read and out3 stays as the
  // caller left it.
  QsaStatus status = device->TriggerMeasurement();
  if (status == kQsaOk) status = device->ReadColor(space, out3);
  return status;
}

TTarvikDevice::TTarvikDevice(const char* id) : TDevice(id) {
  if (IsDisplay()) SetKindField(kDeviceEmissiveAmbient);
  SetSetting24(5);
  if (HasId(kDeviceVxDisplayCRT)) screenType_ = kScreenCRT;
  if (HasId(kDeviceVxDisplayLCD)) screenType_ = kScreenLCD;
}

TTarvikDevice::~TTarvikDevice() {
  // Stopped before anything else goes, since this thread runs the handler that PollKey requested.
  keyThread_.Stop();
  if (!keyCallbackInstalled_) return;
  VxOrvixIO().setKeyCallback(previousSdkCallback_);
  TTarvikDevice* self = this;
  // Cleared only while it still names this device, so the entry of a device that installed later
  // survives.
  g_keyDevice.compare_exchange_strong(self, nullptr);
}

QsaStatus TTarvikDevice::IsKindSupported(int32_t kind) {
  if (kind == kDeviceEmissive) return kQsaOk;
  if (VxIsReflectiveKind(kind) || kind == kDeviceEmissiveAmbient)
    return IsDisplay() ? kQsaKindNotSupported : kQsaOk;
  return kQsaKindNotSupported;
}

QsaStatus TTarvikDevice::SelectKind(int32_t kind, int16_t variant) {
  // Stored before any check, because the calibration further down tests its mode against GetKind.
  // A failed selection therefore still leaves the new kind in place.
  StoreKind(kind, variant);
  if (IsDisplay() && screenType_ == kScreenUnknown) return kQsaNoDevice;
  // The reset and new selection are skipped when the SDK already serves this device and it
  // answers.
  if (!VxSdkDeviceAnswers() || !VxIsCurrentSdkDevice(GetId())) {
    VxResetSdk();
    if (VxSelectDeviceById(GetId()) != kQsaOk) return kQsaNoDevice;
  }
  if (!VxSdkDeviceAnswers()) return kQsaNoDevice;
  if (VxIsReflectiveKind(kind)) {
    // Reflective kinds need no calibration here, just the beep; CalibrateIfNeeded covers them
    // later. The base method is called directly, so the SDK's own beep option is not touched.
    TDevice::SetBeep(1);
    return kQsaOk;
  }
  if (VxIsEmissiveKind(kind)) return SelectEmissiveKind();
  return kQsaKindNotSupported;
}

QsaStatus TTarvikDevice::SelectEmissiveKind() {
  // Read before the reset, so that the very same instrument can be selected again afterwards, even
  // with several of one type connected. A serial of -1 means none was reported, and the selection
  // is then skipped.
  const int32_t serial = VxGetDeviceSerialNumber();
  VxResetSdk();
  if (serial != -1) VxSelectDeviceBySerial(serial);
  // Every screen type other than LCD is sent as CRT, including the unknown type that an instrument
  // other than a display colorimeter can have at this point.
  if (!VxSetSdkOption("ScreenType", screenType_ == kScreenLCD ? "LCD" : "CRT")) {
    TDevice::SetBeep(0);
    return kQsaDeviceCallFailed;
  }
  const int32_t mode = kModeSingleEmission;
  const QsaStatus status = CalibrateWithPrompts(&mode, 1, 0, nullptr);
  TDevice::SetBeep(0);
  return status;
}

QsaStatus TTarvikDevice::Reconnect() {
  VxResetSdk();
  const QsaStatus status = VxSelectDeviceById(GetId());
  if (status != kQsaOk) return status;
  // A successful selection is not enough; the instrument must also answer.
  return VxSdkDeviceAnswers() ? kQsaOk : kQsaNoDevice;
}

QsaStatus TTarvikDevice::GetMeasurementDescriptor(char* out) {
  if (!out) return kQsaBadArgument;
  const int32_t kind = GetKind();
  std::string text;
  // Builds the text from what the kind makes meaningful. An emissive kind with filter option "2"
  // gives "Illumination=Emission  Filter=UVcut"; the second reflective kind leaves out
  // illumination and observer and starts with the white base.
  if (VxIsEmissiveKind(kind)) {
    text = "Illumination=Emission  ";
  } else {
    if (kind != kDeviceReflectiveSecond) text = "Illumination=D50  ObserverAngle=2\xB0  ";
    // The SDK's text is cut so that the descriptor always fits its buffer.
    text += "WhiteBase=" + std::string(VxGetSdkOption("Colorimetric.WhiteBase")).substr(0, 63) + "  ";
  }
  const int filter = std::atoi(VxGetSdkOption("PhysicalFilter"));
  // A text that is not a number becomes 0 in atoi and so ends as "Filter=Undefined".
  text += filter == 1 ? "Filter=No" : filter == 2 ? "Filter=UVcut" : "Filter=Undefined";
  std::snprintf(out, kDeviceDescriptorSize, "%s", text.c_str());
  return kQsaOk;
}

QsaStatus TTarvikDevice::CalibrateInMode(int32_t allowed) {
  if (!allowed) return kQsaKindNotSupported;
  QsaStatus status = kQsaOk;
  // The error text is fetched directly after the failure, before the next SDK call can replace it.
  if (VxOrvixIO().calibrate() != 0) status = VxCalibrationFailureStatus(VxGetSdkOption("LastError"));
  VxSetSdkFlag("VxTHoldPosition", false);
  return status;
}

QsaStatus TTarvikDevice::CalibrateEmission() { return CalibrateInMode(VxIsEmissiveKind(GetKind())); }

QsaStatus TTarvikDevice::CalibrateReflectance() { return CalibrateInMode(VxIsReflectiveKind(GetKind())); }

int32_t TTarvikDevice::PollKey() {
  // A set pending_ ends the poll before the key is looked at, so holding the key down cannot start
  // a second measurement until the first is read or dropped. A checkKey result of 0 means the key
  // is pressed.
  if (pending_ || VxOrvixIO().checkKey() != 0) return pending_;
  // The measurement is triggered first, on this thread; the handler then
  // runs on the device's one key thread, never beside another of its runs.
  TriggerMeasurement();
  if (VxIsReflectiveKind(GetKind()) && keyHandler_) keyThread_.Request(keyHandler_, keyHandlerArg_);
  return pending_;
}

QsaStatus TTarvikDevice::ClearPendingMeasurement() {
  pending_ = 0;
  return kQsaOk;
}

QsaStatus TTarvikDevice::TriggerMeasurement() {
  QsaStatus status = kQsaOk;
  const int32_t kind = GetKind();
  if (VxIsReflectiveKind(kind) || VxIsEmissiveKind(kind)) {
    VxOrvixIO().triggerMeasurement();
    pending_ = 1;
  } else {
    pending_ = 0;
    status = kQsaKindNotSupported;
  }
  // Checked for every kind, and it outranks the status so far: a saturated reading is reported as
  // such even though the trigger itself went through.
  const QsaStatus saturated = VxSaturationStatus(VxGetSdkOption("LastError"));
  return saturated != kQsaOk ? saturated : status;
}

QsaStatus TTarvikDevice::ColorFromSdk(uint32_t space, double* out3) {
  float tristimulus[3] = {};
  // Illumination, observer and space are set each time, because other calls may have left
  // different options behind; the first one refused ends the chain before anything is read.
  if (!VxSetSdkOption("Colorimetric.Illumination", "D50") || !VxSetSdkOption("Colorimetric.Observer", "TwoDegree") ||
      !VxSetSdkOption("ColorSpaceDescription.Type", "CIEXYZ") || VxOrvixIO().getTristimulus(tristimulus, 0) != 0)
    return kQsaDeviceCallFailed;
  const double xyz[3] = {tristimulus[0], tristimulus[1], tristimulus[2]};
  return QsaColorConvertTristimulus(kQsaSigXYZ, xyz, static_cast<icColorSpaceSignature>(space), out3);
}

QsaStatus TTarvikDevice::ReadColor(uint32_t space, double* out3) {
  double spectrum[kDeviceSpectrumBands];
  QsaStatus status = ReadSampleColor(space, out3, spectrum, 0);
  // The colour is normally computed from the spectrum; when that fails, the SDK's own tristimulus
  // value takes its place.
  if (status != kQsaOk) status = ColorFromSdk(space, out3);
  if (status == kQsaOk) BeepIfWanted();
  // Cleared after a failure too, otherwise PollKey would ignore the key from then on.
  pending_ = 0;
  return status;
}

QsaStatus TTarvikDevice::ReadSpectrum(double* out36) {
  const QsaStatus status = ReadSampleSpectrum(out36, 0);
  if (status == kQsaOk) BeepIfWanted();
  pending_ = 0;
  return status;
}

void TTarvikDevice::SetBeep(int32_t on) {
  // When this instrument refuses the option, the stored flag keeps its old value, so flag and
  // instrument stay in step. Other instruments just have the flag stored.
  if (HasId(kDeviceTarvik) && !VxSetSdkFlag("Beep", on != 0)) return;
  TDevice::SetBeep(on);
}

QsaStatus TTarvikDevice::CalibrateIfNeeded() {
  const int32_t mode = VxIsReflectiveKind(GetKind()) ? kModeSingleReflectance : kModeSingleEmission;
  // Marks are kept per mode, but CalibrateWithPrompts clears them all first. Going from
  // reflectance to emission and back therefore calibrates again at each change.
  if (calibrated_[mode]) return kQsaOk;
  return CalibrateWithPrompts(&mode, 1, 0, nullptr);
}

int32_t TTarvikDevice::SupportsCrtAmbientLight() {
  return HasId(kDeviceVxDisplayCRT) && IsMeasurementModeSupported(kModeSingleAmbientLight) == kQsaOk ? 1 : 0;
}

QsaStatus TTarvikDevice::CalibrateDefault() {
  const int32_t mode = kModeSingleEmission;
  // The last argument skips the ambient light shortcut, so a display colorimeter is really
  // calibrated and not just switched to the mode.
  return Calibrate(&mode, 1, 1);
}

QsaStatus TTarvikDevice::IsMeasurementModeSupported(int32_t mode) {
  const char* text = VxMeasurementModeText(mode);
  if (!text) return kQsaBadArgument;
  const std::string previous = VxGetSdkOption("MeasurementMode");
  QsaStatus status = kQsaKindNotSupported;
  // The option is read back because accepting a text does not prove that the SDK took it over. The
  // former mode is restored below whatever the outcome, so probing leaves the mode as it was.
  if (VxSetSdkOption("MeasurementMode", text) && QsaSameText(VxGetSdkOption("MeasurementMode"), text)) status = kQsaOk;
  VxSetSdkOption("MeasurementMode", previous.c_str());
  return status;
}

QsaStatus TTarvikDevice::SelectKindQuiet(int32_t kind) {
  const int32_t saved = showPrompts_;
  showPrompts_ = 0;
  // Needed besides showPrompts_: for a display colorimeter CalibrateWithPrompts ignores that flag
  // and asks unless callerAsked_ is set.
  callerAsked_ = true;
  const QsaStatus status = SelectKind(kind, 0);
  callerAsked_ = false;
  showPrompts_ = saved;
  return status;
}

QsaStatus TTarvikDevice::GetColorValue(uint32_t space, double* out3) {
  const char* text = SpaceText(space);
  if (!text) return kQsaKindNotSupported;
  float values[3] = {};
  if (!VxSetSdkOption("Colorimetric.Observer", "TwoDegree") || !VxSetSdkOption("ColorSpaceDescription.Type", text) ||
      VxOrvixIO().getTristimulus(values, 0) != 0)
    return kQsaDeviceCallFailed;
  const bool yxy = space == kQsaSigYxy;  // the SDK answers x, y, Y
  // Moves the luminance to the front: 0.31, 0.33, 80 from the SDK is returned as 80, 0.31, 0.33.
  // Other spaces keep their order.
  out3[0] = yxy ? values[2] : values[0];
  out3[1] = yxy ? values[0] : values[1];
  out3[2] = yxy ? values[1] : values[2];
  return kQsaOk;
}

QsaStatus TTarvikDevice::SetMeasurementMode(int32_t mode) {
  // The text lookup must come first, as it rejects mode numbers that would index past the table in
  // ModeAllowsKind.
  if (!VxMeasurementModeText(mode) || !ModeAllowsKind(mode, GetKind())) return kQsaKindNotSupported;
  scanning_ = kModes[mode].scanning;
  if (!VxSetSdkOption("MeasurementMode", kModes[mode].text)) return kQsaDeviceCallFailed;
  if (scanning_ && !VxSetSdkOption("Recognition", "yes")) return kQsaDeviceCallFailed;
  return kQsaOk;
}

QsaStatus TTarvikDevice::Calibrate(const int32_t* modes, int32_t count, int32_t skipAmbientCheck) {
  const int32_t saved = showPrompts_;
  // Silences the question for this call; a display colorimeter without skipAmbientCheck still goes
  // by callerAsked_.
  showPrompts_ = 0;
  const QsaStatus status = CalibrateWithPrompts(modes, count, skipAmbientCheck, nullptr);
  showPrompts_ = saved;
  return status;
}

QsaStatus TTarvikDevice::CalibrateWithPrompts(const int32_t* modes, int32_t count, int32_t skipAmbientCheck,
                                              void* owner) {
  bool prompt = showPrompts_ != 0;
  if (IsDisplay() && !skipAmbientCheck) {
    // A colorimeter that measures ambient light calibrates itself.
    if (IsMeasurementModeSupported(kModeSingleAmbientLight) != kQsaKindNotSupported) {
      QsaStatus status = kQsaOk;
      // On this path the modes are only set, in order, and the calibration marks stay untouched.
      for (int32_t i = 0; i < count && status == kQsaOk; ++i) status = SetMeasurementMode(modes[i]);
      return status;
    }
    prompt = !callerAsked_;
  }
  // All marks go before the first attempt, so a cancelled question leaves no mode counted as
  // calibrated.
  for (int32_t& flag : calibrated_) flag = 0;
  QsaStatus status = kQsaOk;
  for (int32_t i = 0; i < count && status == kQsaOk; ++i) {
    status = SetMeasurementMode(modes[i]);
    if (status != kQsaOk) break;
    if (prompt) {
      // One question covers the whole list, and it comes after the first mode was accepted, so an
      // unsupported mode fails without bothering the user. Two modes mean one question and two
      // calibrations; if the second fails, the first keeps its mark.
      prompt = false;
      if (AskToCalibrate(IsDisplay() ? kCalibrateDisplayQuestion : kCalibrateSpectroQuestion, owner) != kQsaOk)
        return kQsaCancelled;
    }
    if (VxOrvixIO().calibrate() != 0) status = VxCalibrationFailureStatus(VxGetSdkOption("LastError"));
    calibrated_[modes[i]] = status == kQsaOk ? 1 : 0;
  }
  VxSetSdkFlag("VxTHoldPosition", false);
  return status;
}

void TTarvikDevice::ClearCalibrations() {
  for (int32_t& flag : calibrated_) flag = 0;
  scanning_ = 0;
  pending_ = 0;
  // With the type forgotten, SelectKind refuses a display colorimeter until a screen type is set
  // again.
  screenType_ = kScreenUnknown;
}

QsaStatus TTarvikDevice::ReadScan(uint32_t space, double (*colours)[3], double (*spectra)[kDeviceSpectrumBands],
                                  int32_t max, int32_t* count) {
  // Cleared before the checks, so a refused scan does not block the key either.
  pending_ = 0;
  if (count) *count = 0;
  if (!VxIsReflectiveKind(GetKind()) || !scanning_) return kQsaKindNotSupported;
  int32_t samples = VxOrvixIO().getSampleCount();
  if (samples < 0) return kQsaDeviceCallFailed;
  // The caller's arrays hold max entries; of 12 samples with a max of 10, the first 10 are read.
  if (samples > max) samples = max;
  double colour[3];
  double spectrum[kDeviceSpectrumBands];
  for (int32_t i = 0; i < samples; ++i) {
    // Either array may be null; the values then go to a local buffer that each sample overwrites.
    const QsaStatus status = ReadSampleColor(space, colours ? colours[i] : colour, spectra ? spectra[i] : spectrum, i);
    if (status != kQsaOk) return status;
    // Counted sample by sample, so after a failure at index 2 the caller sees 2 and can use those
    // entries.
    if (count) *count = i + 1;
  }
  BeepIfWanted();
  return kQsaOk;
}

int32_t TTarvikDevice::IsDisplayLt() {
  return QsaSameText(VxGetSdkOption("DeviceType"), "OrvixDisplay") && QsaSameText(VxGetSdkOption("DeviceSubType"), "Lt") ? 1 : 0;
}

int32_t TTarvikDevice::IsCalibratedFor(int32_t mode) const {
  return mode >= 0 && mode < kMeasurementModeSlots ? calibrated_[mode] : 0;
}

int32_t TTarvikDevice::IsConnected() {
  if (VxSdkDeviceAnswers()) return 1;
  // Tries both instrument families when the current setting gets no answer. A success leaves the
  // SDK switched to the family that answered.
  for (const char* type : {"Orvix", "OrvixDisplay"})
    if (VxSetSdkOption("DeviceType", type) && VxSdkDeviceAnswers()) return 1;
  return 0;
}

const char* TTarvikDevice::GetShortName() const {
  return HasId(kDeviceTarvik) || HasId(kDeviceVxIO) ? "VxPro" : "VxDisp";
}

int32_t TTarvikDevice::HasShortName(const char* text) const { return text && QsaSameText(GetShortName(), text) ? 1 : 0; }

int32_t TTarvikDevice::IsKeyPressed() { return VxOrvixIO().checkKey() == 0 ? 1 : 0; }

QsaStatus TTarvikDevice::SetPatchIntensity(int32_t on) {
  return QsaToStatus(VxOrvixIO().setOption("PatchIntensity", on ? "Bleak" : "Auto"));
}

const char* TTarvikDevice::GetDisplayName() const {
  if (HasId(kDeviceTarvik)) return "orvix";
  return HasId(kDeviceVxIO) ? "orvix io" : "orvix display";
}

QsaStatus TTarvikDevice::SetOption2009(double value) {
  char text[64];
  // The SDK takes numbers as text, here with six decimals, so 0.1234567 is sent as "0.123457" and
  // GetOption2009 reads back the rounded value.
  std::snprintf(text, sizeof text, "%f", value);
  return VxSetSdkOption("2009", text) ? kQsaOk : kQsaDeviceCallFailed;
}

double TTarvikDevice::GetOption2009() {
  double value = 0.0;
  // An empty or unreadable option text counts as 0.0.
  return std::sscanf(VxGetSdkOption("2009"), "%lf", &value) == 1 ? value : 0.0;
}

void TTarvikDevice::SetKeyHandler(TVxKeyHandler handler, int32_t argument) {
  keyHandler_ = handler;
  keyHandlerArg_ = argument;
}

void TTarvikDevice::InstallKeyCallback(TVxKeyCallback callback, int32_t data) {
  // The callback and its data are in place before the SDK is hooked, and g_keyDevice is set last,
  // so on a first installation no event reaches this object half prepared.
  keyCallback_ = callback;
  keyCallbackData_ = data;
  const OrvixIOKeyCallback previous = VxOrvixIO().setKeyCallback(ForwardKeyEvent);
  // A second installation keeps the callback from before the first.
  if (!keyCallbackInstalled_) previousSdkCallback_ = previous;
  keyCallbackInstalled_ = 1;
  g_keyDevice.store(this);
}

void TTarvikDevice::OnKeyEvent(int32_t a, int32_t b) {
  if (keyCallback_) keyCallback_(a, b, keyCallbackData_);
}

QsaStatus TTarvikDevice::ReadSampleSpectrum(double* out36, int32_t sample) {
  float values[kOrvixIOSpectrumBands] = {};
  if (VxOrvixIO().getSpectrum(values, sample) != 0) return kQsaDeviceCallFailed;
  // The caller's buffer must hold all kOrvixIOSpectrumBands values; it is left alone when the SDK
  // call fails.
  for (int i = 0; i < kOrvixIOSpectrumBands; ++i) out36[i] = values[i];
  return kQsaOk;
}

QsaStatus TTarvikDevice::ReadSampleColor(uint32_t space, double* out3, double* spectrum36, int32_t sample) {
  QsaStatus status = ReadSampleSpectrum(spectrum36, sample);
  if (status != kQsaOk) return status;
  const auto target = static_cast<icColorSpaceSignature>(space);
  // The kind decides the conversion: reflective spectra take the plain one, emissive spectra the
  // scaled one with the 2 degree observer. The spectrum has been filled in by then, even if the
  // conversion fails.
  if (VxIsReflectiveKind(GetKind())) return QsaSpectrumToColor(spectrum36, nullptr, nullptr, target, out3);
  if (VxIsEmissiveKind(GetKind())) return QsaSpectrumToColorScaled(spectrum36, &QsaObserver2Deg, target, out3);
  return kQsaKindNotSupported;
}

QsaStatus TTarvikDevice::AskToCalibrate(int32_t stringId, void* owner) {
  return QsaMessageBox(QsaGetString(stringId), kQsaBoxOkCancel, nullptr, owner, 0);
}

void TTarvikDevice::Beep() { VxDeviceBeep(); }

void TTarvikDevice::BeepIfWanted() {
  // SelectKind turns the flag on for reflective kinds and off for emissive ones, so by default a
  // long series of screen measurements runs silently.
  if (GetBeep()) Beep();
}
