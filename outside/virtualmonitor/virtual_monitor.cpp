#include "outside/virtualmonitor/virtual_monitor.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr double kBiasSpan = 0.08;                          // drive offset of a full bias swing

struct ControlRange {
  int code;
  int maximum;
};

constexpr ControlRange kRanges[] = {{0x10, 100}, {0x12, 100}, {0x14, 0x0B}, {0x16, 255}, {0x18, 255},
                                    {0x1A, 255}, {0x6C, 255}, {0x6E, 255}, {0x70, 255}};
constexpr int kTechnologyCode = 0xB6;
constexpr int kVersionCode = 0xDF;

int MaximumOf(int code) {
  for (const ControlRange& r : kRanges) {
    if (r.code == code) return r.maximum;
  }
  return -1;
}

bool IsPreset(int value) {
  return value == kVirtualPresetSrgb || value == kVirtualPreset6500 || value == kVirtualPreset9300 ||
         value == kVirtualPresetUser;
}

// Gains a factory preset uses instead of the user's.
void PresetGains(int preset, const int* user, int* gains) {
  static const int k6500[3] = {255, 246, 228};
  static const int k9300[3] = {224, 236, 255};
  const int* g = preset == kVirtualPreset9300 ? k9300 : preset == kVirtualPresetUser ? user : k6500;
  std::copy(g, g + 3, gains);
}

void XyzOf(double Y, const double* xy, double* xyz) {
  xyz[0] = xy[0] * Y / xy[1];
  xyz[1] = Y;
  xyz[2] = (1 - xy[0] - xy[1]) * Y / xy[1];
}

double Det3(const double m[3][3]) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// The luminances of the three primaries whose sum is the white (Cramer's rule).
void PrimaryLuminances(const VirtualPanel& p, double* Y) {
  const double* xy[3] = {p.red, p.green, p.blue};
  double m[3][3], white[3];
  for (int c = 0; c < 3; ++c) {
    double xyz[3];
    XyzOf(1.0, xy[c], xyz);
    for (int r = 0; r < 3; ++r) m[r][c] = xyz[r];
  }
  // Channels lit together lose the additivity loss: their full-drive sum
  // is that much brighter than the white.
  XyzOf(p.whiteLuminance / (1 - p.additivityLoss), p.nativeWhite, white);
  const double det = Det3(m);
  for (int c = 0; c < 3; ++c) {
    double mc[3][3];
    for (int r = 0; r < 3; ++r) {
      for (int k = 0; k < 3; ++k) mc[r][k] = k == c ? white[r] : m[r][k];
    }
    Y[c] = Det3(mc) / det;
  }
}

// Linear interpolation in a 256-entry table at t in 0..1.
template <typename T>
double Lookup(const T* table, double t) {
  const double at = std::clamp(t, 0.0, 1.0) * 255.0;
  const int i = std::min(static_cast<int>(at), 254);
  return table[i] + (table[i + 1] - table[i]) * (at - i);
}

}  // namespace

VirtualMonitor::VirtualMonitor(const VirtualClock* clock, VirtualPanel panel, VirtualMonitorIdentity identity)
    : clock_(clock), panel_(panel), identity_(std::move(identity)) {
  PrimaryLuminances(panel_, primaryY_);
  XyzOf(panel_.blackLuminance, panel_.blackChromaticity, blackXYZ_);
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) {
      ramp_[c][i] = static_cast<uint16_t>(i * 257);
      internalLut_[c][i] = i / 255.0;
    }
  }
  from_ = Target();
  changedAt_ = clock_->NowMs();
  poweredOnAt_ = changedAt_;
}

int* VirtualMonitor::Control(int code) {
  return const_cast<int*>(static_cast<const VirtualMonitor*>(this)->Control(code));
}

const int* VirtualMonitor::Control(int code) const {
  switch (code) {
    case 0x10: return &brightness_;
    case 0x12: return &contrast_;
    case 0x14: return &preset_;
    case 0x16: return &gain_[0];
    case 0x18: return &gain_[1];
    case 0x1A: return &gain_[2];
    case 0x6C: return &bias_[0];
    case 0x6E: return &bias_[1];
    case 0x70: return &bias_[2];
    default: return nullptr;
  }
}

bool VirtualMonitor::GetVcp(int code, int* maximum, int* current) const {
  if (code == kTechnologyCode || code == kVersionCode) {
    *maximum = code == kTechnologyCode ? 8 : 0xFFFF;
    *current = code == kTechnologyCode ? 3 : 0x0201;
    return true;
  }
  const int* control = Control(code);
  if (!control) return false;
  *maximum = MaximumOf(code);
  *current = *control;
  return true;
}

bool VirtualMonitor::SetVcp(int code, int value) {
  int* control = Control(code);
  if (!control || (code == 0x14 && !IsPreset(value))) return false;
  Retarget();
  *control = std::clamp(value, 0, MaximumOf(code));
  // Touching a gain leaves the factory preset for the user's.
  if (code == 0x16 || code == 0x18 || code == 0x1A) preset_ = kVirtualPresetUser;
  return true;
}

void VirtualMonitor::SetCardRamp(const uint16_t* red, const uint16_t* green, const uint16_t* blue) {
  const uint16_t* channels[3] = {red, green, blue};
  for (int c = 0; c < 3; ++c) std::copy(channels[c], channels[c] + 256, ramp_[c]);
}

void VirtualMonitor::CardRamp(uint16_t* red, uint16_t* green, uint16_t* blue) const {
  uint16_t* channels[3] = {red, green, blue};
  for (int c = 0; c < 3; ++c) std::copy(ramp_[c], ramp_[c] + 256, channels[c]);
}

void VirtualMonitor::SetInternalLut(int channel, const double* table) {
  if (channel < 0 || channel > 2) return;
  for (int i = 0; i < 256; ++i) internalLut_[channel][i] = std::clamp(table[i], 0.0, 1.0);
}

void VirtualMonitor::InternalLut(int channel, double* table) const {
  if (channel < 0 || channel > 2) return;
  std::copy(internalLut_[channel], internalLut_[channel] + 256, table);
}

VirtualMonitor::Drive VirtualMonitor::Target() const {
  Drive d;
  d.backlight = 0.15 + 0.85 * brightness_ / 100.0;
  d.contrast = 0.5 + contrast_ / 100.0;
  int gains[3];
  PresetGains(preset_, gain_, gains);
  for (int c = 0; c < 3; ++c) {
    d.gain[c] = gains[c] / 255.0;
    d.bias[c] = (bias_[c] - 128) / 255.0 * kBiasSpan;
  }
  return d;
}

// Each value has moved from where it stood at the last change towards its
// target by 1 - e^(-t / tau).
VirtualMonitor::Drive VirtualMonitor::Current() const {
  const double elapsed = static_cast<double>(clock_->NowMs() - changedAt_);
  const double w = 1 - std::exp(-std::max(elapsed, 0.0) / panel_.settleTimeConstantMs);
  const Drive to = Target();
  auto mix = [w](double a, double b) { return a + (b - a) * w; };
  Drive d;
  d.backlight = mix(from_.backlight, to.backlight);
  d.contrast = mix(from_.contrast, to.contrast);
  for (int c = 0; c < 3; ++c) {
    d.gain[c] = mix(from_.gain[c], to.gain[c]);
    d.bias[c] = mix(from_.bias[c], to.bias[c]);
  }
  return d;
}

void VirtualMonitor::Retarget() {
  from_ = Current();
  changedAt_ = clock_->NowMs();
}

// Card ramp, the internal table on the signal the monitor receives, then
// contrast and bias and the panel's clipping.
double VirtualMonitor::PanelLevel(int channel, double input, const Drive& d) const {
  const double card = Lookup(ramp_[channel], input) / 65535.0;
  const double corrected = Lookup(internalLut_[channel], card);
  return std::clamp(corrected * d.contrast + d.bias[channel], 0.0, 1.0);
}

// The tone response of the level; a dithered 8-bit panel shows the level
// in quarter steps as the mean light of the two 8-bit levels around it.
double VirtualMonitor::ChannelLight(int channel, double level) const {
  const VirtualTone& tone = panel_.tone[channel];
  if (!panel_.ditheredEightBit) return VirtualToneLight(tone, level);
  const double steps = std::round(std::clamp(level, 0.0, 1.0) * 255 * 4) / 4;
  const double low = std::floor(steps);
  const double share = steps - low;
  if (share == 0) return VirtualToneLight(tone, low / 255);
  return (1 - share) * VirtualToneLight(tone, low / 255) + share * VirtualToneLight(tone, (low + 1) / 255);
}

// One primary's light at its tone (0..1) and gain: its chromaticity moved
// by the panel's shift as far as the tone is from full, less the share
// that the other channels' light takes, more blue while the panel is cold.
void VirtualMonitor::AddPrimary(int c, const double tone[3], const double gain[3], double xyz[3]) const {
  const double* fullXy[3] = {panel_.red, panel_.green, panel_.blue};
  const double xy[2] = {fullXy[c][0] + panel_.primaryShift[c][0] * (1 - tone[c]),
                        fullXy[c][1] + panel_.primaryShift[c][1] * (1 - tone[c])};
  const double others = tone[(c + 1) % 3] * gain[(c + 1) % 3] + tone[(c + 2) % 3] * gain[(c + 2) % 3];
  double light = tone[c] * gain[c] * (1 - panel_.additivityLoss * others / 2);
  if (c == 2) light *= 1 + panel_.warmUpBlue * WarmUpDrift();
  double primary[3];
  XyzOf(primaryY_[c] * light, xy, primary);
  for (int k = 0; k < 3; ++k) xyz[k] += primary[k];
}

// 1 at power-on, falling to 0 as the panel warms up.
double VirtualMonitor::WarmUpDrift() const {
  if (panel_.warmUpLoss == 0 && panel_.warmUpBlue == 0) return 0;
  const double minutes = std::max(0.0, double(clock_->NowMs() - poweredOnAt_)) / 60000.0;
  return std::exp(-minutes / panel_.warmUpMinutes);
}

int64_t VirtualMonitor::OnForMs() const { return clock_->NowMs() - poweredOnAt_; }

void VirtualMonitor::SwitchedOnAgo(int64_t ms) { poweredOnAt_ = clock_->NowMs() - ms; }

VirtualYxy VirtualMonitor::Measure(double r, double g, double b) const {
  const Drive d = Current();
  const double input[3] = {r, g, b};
  double tone[3];
  for (int c = 0; c < 3; ++c) tone[c] = ChannelLight(c, PanelLevel(c, input[c], d));
  double xyz[3];
  for (int k = 0; k < 3; ++k) xyz[k] = blackXYZ_[k];
  for (int c = 0; c < 3; ++c) AddPrimary(c, tone, d.gain, xyz);
  const double backlight = d.backlight * (1 - panel_.warmUpLoss * WarmUpDrift());
  const double sum = xyz[0] + xyz[1] + xyz[2];
  return VirtualYxy{xyz[1] * backlight, xyz[0] / sum, xyz[1] / sum};
}

std::string VirtualMonitor::CapabilityString() const {
  return "(prot(monitor)type(lcd)model(" + identity_.model +
         ")cmds(01 02 03 0C E3 F3)vcp(02 04 05 08 10 12 14(01 05 08 0B) 16 18 1A 52 6C 6E 70 AC AE B6 C8 "
         "C9 D6 DF)mswhql(1)asset_eep(40)mccs_ver(2.1))";
}

std::string VirtualMonitor::KeptSettings() const {
  std::ostringstream out;
  out.precision(17);
  out << "vmonitor-settings 1\n" << brightness_ << ' ' << contrast_ << ' ' << preset_;
  for (int c = 0; c < 3; ++c) out << ' ' << gain_[c] << ' ' << bias_[c];
  out << '\n';
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) out << internalLut_[c][i] << (i == 255 ? '\n' : ' ');
  return out.str();
}

namespace {

// The internal table of kept settings' text; false when it is no such record.
bool KeptTable(const std::string& text, double (*lut)[256]) {
  std::istringstream in(text);
  std::string tag;
  int version = 0, control = 0;
  in >> tag >> version;
  for (int k = 0; k < 9; ++k) in >> control;
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) in >> lut[c][i];
  return in && tag == "vmonitor-settings" && version == 1;
}

}  // namespace

double KeptTablesDifference(const std::string& a, const std::string& b) {
  // Records whose tables are written alike (after the header and the
  // controls' line) hold the same table.
  const std::string header = "vmonitor-settings 1\n";
  const size_t tableOfA = a.find('\n', header.size()), tableOfB = b.find('\n', header.size());
  if (a.compare(0, header.size(), header) == 0 && b.compare(0, header.size(), header) == 0 &&
      tableOfA != std::string::npos && tableOfB != std::string::npos &&
      a.compare(tableOfA, std::string::npos, b, tableOfB, std::string::npos) == 0)
    return 0;
  double first[3][256], second[3][256];
  if (!KeptTable(a, first) || !KeptTable(b, second)) return 2;
  double largest = 0;
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) largest = std::max(largest, std::fabs(first[c][i] - second[c][i]));
  return largest;
}

bool VirtualMonitor::RestoreKeptSettings(const std::string& text) {
  std::istringstream in(text);
  std::string tag;
  int version = 0, brightness = 0, contrast = 0, preset = 0, gain[3] = {}, bias[3] = {};
  double lut[3][256];
  in >> tag >> version >> brightness >> contrast >> preset;
  for (int c = 0; c < 3; ++c) in >> gain[c] >> bias[c];
  for (auto& channel : lut)
    for (double& v : channel) in >> v;
  if (!in || tag != "vmonitor-settings" || version != 1 || !IsPreset(preset)) return false;
  const int values[] = {brightness, contrast, gain[0], gain[1], gain[2], bias[0], bias[1], bias[2]};
  const int codes[] = {0x10, 0x12, 0x16, 0x18, 0x1A, 0x6C, 0x6E, 0x70};
  for (int k = 0; k < 8; ++k) *Control(codes[k]) = std::clamp(values[k], 0, MaximumOf(codes[k]));
  preset_ = preset;
  for (int c = 0; c < 3; ++c) SetInternalLut(c, lut[c]);
  // The monitor stayed on between the programs: its settings show settled
  // and it is warm.
  from_ = Target();
  changedAt_ = clock_->NowMs();
  poweredOnAt_ = changedAt_ - int64_t(60) * 60000;
  return true;
}
