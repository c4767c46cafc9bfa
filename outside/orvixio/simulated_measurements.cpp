// Readings of the simulated instruments: the display under the
// colorimeter, ambient light, and patches of the printed chart.
#include <algorithm>
#include <cmath>

#include "colorlib/spaces/spectral.h"
#include "colorlib/spaces/tristimulus.h"
#include "outside/orvixio/simulated_sdk.h"
#include "outside/orvixio/spectrum_synthesis.h"

namespace {

constexpr int kAmbientScanSamples = 10;
constexpr double kApertureMm = 4.0;  // the hand-held instrument's measuring spot

struct SpaceName {
  const char* text;
  icColorSpaceSignature space;
};
const SpaceName kSpaces[] = {{"CIEXYZ", kQsaSigXYZ}, {"CIELab", kQsaSigLab},  {"CIELuv", kQsaSigLuv},
                             {"CIExyY", kQsaSigYxy}, {"CIELCh", kQsaSigLCh}, {"CIELChuv", kQsaSigLChu}};

}  // namespace

bool SimulatedSdk::AddEmissionSample(const double xyz[3]) {
  SimSample sample;
  for (int k = 0; k < 3; ++k) sample.xyz[k] = xyz[k];
  if (OrvixIOEmissionSpectrum(xyz, sample.spectrum) != kQsaOk) return false;
  samples_.push_back(sample);
  return true;
}

void SimulatedSdk::AddReflectanceSample(PressSpectrum reflectance) {
  noise_.Apply(&reflectance);
  SimSample sample;
  std::copy(reflectance.begin(), reflectance.end(), sample.spectrum);
  PressXyz(reflectance, sample.xyz);
  samples_.push_back(sample);
}

// The light under the sensor, scattered as the colorimeter states it over
// the time it integrates at that light.
int SimulatedSdk::MeasureEmission() {
  double xyz[3];
  if (!OrvixIOMeasureScreen(*screen_, *monitor_, settings_.sensor, xyz)) return Fail("The sensor sees no screen");
  const double seconds =
      DisplayIntegrationSeconds(DisplayColorimeterRepeatability(settings_.displayLt), std::max(xyz[1], 0.0));
  for (double& v : xyz) v = displayNoise_.Read(v, seconds);
  const bool saturated = xyz[1] > settings_.saturation;
  if (saturated)
    for (double& v : xyz) v *= settings_.saturation / xyz[1];
  if (!AddEmissionSample(xyz)) return Fail("Measurement failed");
  return saturated ? Fail("Sensor is saturated", kSimOk) : Succeed();
}

// Daylight or black body of the configured temperature, scaled to the
// configured illuminance (Y in lux), with a slow flicker over a series.
int SimulatedSdk::MeasureAmbient(int count) {
  double spectrum[36], xyz[3];
  if (QsaIlluminantSpectrum(spectrum, settings_.ambientKelvin) != kQsaOk ||
      QsaSpectrumToXYZScaled(spectrum, nullptr, xyz) != kQsaOk || !(xyz[1] > 0))
    return Fail("Measurement failed");
  for (int i = 0; i < count; ++i) {
    const double scale = settings_.ambientLux / xyz[1] * (1.0 + 0.01 * std::sin(i * 0.7));
    SimSample sample;
    for (int b = 0; b < 36; ++b) sample.spectrum[b] = spectrum[b] * scale;
    for (int k = 0; k < 3; ++k) sample.xyz[k] = xyz[k] * scale;
    samples_.push_back(sample);
  }
  return Succeed();
}

// The printed patches with the instrument's scatter; the paper for -1.
int SimulatedSdk::MeasurePatches(const std::vector<int>& patches) {
  const PrintedChart& chart = Chart();
  if (chartStatus_ != kQsaOk) return Fail("No printed chart: status " + std::to_string(chartStatus_));
  for (int index : patches) AddReflectanceSample(chart.PatchReflectance(index));
  return Succeed();
}

// A strip read by hand from its patch firstPatch on: the hand strays
// sideways by the strip's offset (strip_error, 1 sigma); where the
// measuring spot crosses the patches' edge it takes in that share of the
// neighbouring strip's patches (the paper beyond the chart).
int SimulatedSdk::MeasureStrip(int strip, int firstPatch) {
  const PrintedChart& chart = Chart();
  if (chartStatus_ != kQsaOk) return Fail("No printed chart: status " + std::to_string(chartStatus_));
  const double offset = settings_.stripError * strayNormal_(stray_);
  const double margin = 0.5 * (settings_.tablePitch[1] - kApertureMm);
  const double share = std::clamp((std::fabs(offset) - margin) / kApertureMm, 0.0, 0.5);
  const int neighbour = strip + (offset > 0 ? 1 : -1);
  for (int p = firstPatch; p < chart.StripLength(); ++p) {
    const int index = chart.PatchAt(strip, p);
    if (index < 0) continue;
    PressSpectrum r = chart.PatchReflectance(index);
    if (share > 0) {
      const PressSpectrum beside = chart.PatchReflectance(chart.PatchAt(neighbour, p));
      for (int b = 0; b < kPressBands; ++b) r[b] = (1 - share) * r[b] + share * beside[b];
    }
    AddReflectanceSample(r);
  }
  return Succeed();
}

// The hand-held instrument reads the patch it rests on (and moves on to
// the next one, as its user does), or scans the next strip (the slipped
// swipe misses the strip's first patch, and the strip is swiped again).
int SimulatedSdk::MeasureHandHeld(bool scanning) {
  const PrintedChart& chart = Chart();
  if (!scanning) {
    const int patch = handPatch_ < chart.PatchCount() ? handPatch_ : -1;
    handPatch_ = chart.PatchCount() > 0 ? (handPatch_ + 1) % chart.PatchCount() : 0;
    return MeasurePatches({patch});
  }
  const int strip = handStrip_;
  if (++swipes_ == settings_.slip) return MeasureStrip(strip, 1);  // the user sees the refusal and swipes it again
  handStrip_ = chart.StripCount() > 0 ? (handStrip_ + 1) % chart.StripCount() : 0;
  return MeasureStrip(strip);
}

int SimulatedSdk::TriggerMeasurement() {
  if (options_.Fails(5)) return kSimFailed;
  SimDevice* device = Current();
  if (!device) return Fail("No device connected");
  samples_.clear();
  const std::string& mode = device->mode;
  if (mode == "SingleEmission") return MeasureEmission();
  if (mode == "SingleAmbientLight") return MeasureAmbient(1);
  if (mode == "ScanningAmbientLight") return MeasureAmbient(kAmbientScanSamples);
  if (!ReadyForReflectance(*device)) return kSimFailed;
  if (device->role == SimDeviceRole::kTableSpectro) return MeasureUnderHead();
  return MeasureHandHeld(mode == "ScanningReflectance");
}

int SimulatedSdk::GetSpectrum(float out[36], int sample) {
  if (options_.Fails(7)) return kSimFailed;
  if (!out || sample < 0 || sample >= SampleCount()) return Fail("No such sample", kSimBadArgument);
  for (int b = 0; b < 36; ++b) out[b] = float(samples_[sample].spectrum[b]);
  return Succeed();
}

// In the space of "ColorSpaceDescription.Type"; CIExyY comes as x, y, Y.
int SimulatedSdk::GetTristimulus(float out[3], int sample) {
  if (options_.Fails(8)) return kSimFailed;
  if (!out || sample < 0 || sample >= SampleCount()) return Fail("No such sample", kSimBadArgument);
  const std::string name = options_.Get("ColorSpaceDescription.Type");
  for (const SpaceName& s : kSpaces) {
    if (name != s.text) continue;
    double colour[3];
    if (QsaColorConvertTristimulus(kQsaSigXYZ, samples_[sample].xyz, s.space, colour) != kQsaOk)
      return Fail("Colour conversion failed");
    const bool xyY = s.space == kQsaSigYxy;
    for (int k = 0; k < 3; ++k) out[k] = float(xyY ? colour[(k + 1) % 3] : colour[k]);
    return Succeed();
  }
  return Fail("Unknown colour space " + name, kSimBadArgument);
}
