// Readings of the simulated instruments: the display under the
// colorimeter, ambient light, and patches of the printed chart.
#include <cmath>

#include "colorlib/spaces/spectral.h"
#include "colorlib/spaces/tristimulus.h"
#include "outside/orvixio/simulated_sdk.h"
#include "outside/orvixio/spectrum_synthesis.h"

namespace {

constexpr int kAmbientScanSamples = 10;

struct SpaceName {
  const char* text;
  icColorSpaceSignature space;
};
const SpaceName kSpaces[] = {{"CIEXYZ", kQsaSigXYZ}, {"CIELab", kQsaSigLab},  {"CIELuv", kQsaSigLuv},
                             {"CIExyY", kQsaSigYxy}, {"CIELCh", kQsaSigLCh}, {"CIELChuv", kQsaSigLChu}};

}  // namespace

bool SimulatedSdk::AddColourSample(const double xyz[3], bool emission) {
  SimSample sample;
  for (int k = 0; k < 3; ++k) sample.xyz[k] = xyz[k];
  const QsaStatus status = emission ? OrvixIOEmissionSpectrum(xyz, sample.spectrum)
                                    : OrvixIOReflectanceSpectrum(xyz, sample.spectrum);
  if (status != kQsaOk) return false;
  samples_.push_back(sample);
  return true;
}

int SimulatedSdk::MeasureEmission() {
  double xyz[3];
  if (!OrvixIOMeasureScreen(*screen_, *monitor_, settings_.sensor, xyz)) return Fail("The sensor sees no screen");
  const bool saturated = xyz[1] > settings_.saturation;
  if (saturated)
    for (double& v : xyz) v *= settings_.saturation / xyz[1];
  if (!AddColourSample(xyz, true)) return Fail("Measurement failed");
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
  for (int index : patches) {
    double lab[3], xyz[3];
    if (chart.PatchLab(index, lab) != kQsaOk) return Fail("Measurement failed");
    noise_.Apply(lab);
    QsaLabToXYZ(lab, QsaD50White, xyz);
    if (!AddColourSample(xyz, false)) return Fail("Measurement failed");
  }
  return Succeed();
}

// The hand-held instrument reads the patch it rests on (and moves on to
// the next one, as its user does), or scans the next strip.
int SimulatedSdk::MeasureHandHeld(bool scanning) {
  const PrintedChart& chart = Chart();
  std::vector<int> patches;
  if (!scanning) {
    patches.push_back(handPatch_ < chart.PatchCount() ? handPatch_ : -1);
    handPatch_ = chart.PatchCount() > 0 ? (handPatch_ + 1) % chart.PatchCount() : 0;
    return MeasurePatches(patches);
  }
  for (int p = 0; p < chart.StripLength(); ++p)
    if (chart.PatchAt(handStrip_, p) >= 0) patches.push_back(chart.PatchAt(handStrip_, p));
  handStrip_ = chart.StripCount() > 0 ? (handStrip_ + 1) % chart.StripCount() : 0;
  return MeasurePatches(patches);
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
