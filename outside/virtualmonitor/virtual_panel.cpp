#include "outside/virtualmonitor/virtual_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// ((v + a) / (1 + a))^gamma above the point where the line through the
// origin touches it (v0 = a / (gamma - 1)), that line below.
double SrgbLikeLight(const VirtualTone& tone, double v) {
  const double a = tone.offset;
  if (a <= 0 || tone.gamma <= 1) return std::pow(v, tone.gamma);
  const double toe = a / (tone.gamma - 1);
  if (v >= toe) return std::pow((v + a) / (1 + a), tone.gamma);
  return v * std::pow((toe + a) / (1 + a), tone.gamma) / toe;
}

// The level bent into an S (darker shadows, brighter highlights, the ends
// and the middle kept), then raised to the gamma.
double SCurveLight(const VirtualTone& tone, double v) {
  const double bent = v + tone.bend * v * (1 - v) * (2 * v - 1);
  return std::pow(std::clamp(bent, 0.0, 1.0), tone.gamma);
}

VirtualTone Power(double gamma) { return VirtualTone{VirtualToneShape::kPower, gamma, 0, 0}; }
VirtualTone SrgbLike(double gamma, double offset) { return VirtualTone{VirtualToneShape::kSrgb, gamma, offset, 0}; }
VirtualTone SCurve(double gamma, double bend) { return VirtualTone{VirtualToneShape::kSCurve, gamma, 0, bend}; }

void Set(double* xy, double x, double y) {
  xy[0] = x;
  xy[1] = y;
}

// Additive primaries, one pure power for every channel: the simple
// display model exactly.
VirtualPanel Ideal() {
  VirtualPanel p;
  for (VirtualTone& t : p.tone) t = Power(2.2);
  return p;
}

// An office LCD made to the sRGB standard: sRGB-like curves that differ a
// little between the channels, a bluish black, a few per cent of
// additivity failure, dithered 8-bit panel, a short warm-up.
VirtualPanel Office() {
  VirtualPanel p;
  Set(p.red, 0.640, 0.330);
  Set(p.green, 0.305, 0.595);
  Set(p.blue, 0.151, 0.062);
  Set(p.nativeWhite, 0.3080, 0.3230);
  p.whiteLuminance = 260;
  p.blackLuminance = 0.26;
  Set(p.blackChromaticity, 0.265, 0.275);
  p.tone[0] = SrgbLike(2.40, 0.055);
  p.tone[1] = SrgbLike(2.35, 0.050);
  p.tone[2] = SrgbLike(2.50, 0.065);
  p.additivityLoss = 0.025;
  const double shift[3][2] = {{-0.010, 0.006}, {0.008, -0.010}, {0.004, 0.010}};
  std::copy(&shift[0][0], &shift[0][0] + 6, &p.primaryShift[0][0]);
  p.ditheredEightBit = true;
  p.warmUpLoss = 0.03;
  p.warmUpBlue = 0.01;
  p.warmUpMinutes = 1.0;
  return p;
}

// A wide-gamut LCD: primaries near the wide RGB standards, S-shaped
// responses, more crosstalk and primaries that move more.
VirtualPanel Wide() {
  VirtualPanel p;
  Set(p.red, 0.680, 0.310);
  Set(p.green, 0.210, 0.700);
  Set(p.blue, 0.150, 0.055);
  Set(p.nativeWhite, 0.3030, 0.3150);
  p.whiteLuminance = 320;
  p.blackLuminance = 0.32;
  Set(p.blackChromaticity, 0.260, 0.265);
  p.tone[0] = SCurve(2.20, 0.12);
  p.tone[1] = SCurve(2.25, 0.10);
  p.tone[2] = SCurve(2.15, 0.14);
  p.additivityLoss = 0.035;
  const double shift[3][2] = {{-0.012, 0.008}, {0.015, -0.020}, {0.005, 0.012}};
  std::copy(&shift[0][0], &shift[0][0] + 6, &p.primaryShift[0][0]);
  p.ditheredEightBit = true;
  p.warmUpLoss = 0.03;
  p.warmUpBlue = 0.01;
  p.warmUpMinutes = 1.2;
  return p;
}

// A projector on its screen: a lamp's bluish white, a grey black, flat
// S-shaped responses, a white segment that makes mixtures brighter than
// the sum of their primaries, a lamp that takes minutes to warm up.
VirtualPanel Projector() {
  VirtualPanel p;
  Set(p.red, 0.645, 0.335);
  Set(p.green, 0.320, 0.580);
  Set(p.blue, 0.155, 0.070);
  Set(p.nativeWhite, 0.2950, 0.3100);
  p.whiteLuminance = 140;
  p.blackLuminance = 0.9;
  Set(p.blackChromaticity, 0.290, 0.305);
  p.tone[0] = SCurve(2.10, 0.18);
  p.tone[1] = SCurve(2.00, 0.20);
  p.tone[2] = SCurve(1.90, 0.22);
  p.additivityLoss = -0.06;
  const double shift[3][2] = {{0.004, -0.002}, {-0.006, 0.004}, {0.002, 0.006}};
  std::copy(&shift[0][0], &shift[0][0] + 6, &p.primaryShift[0][0]);
  p.ditheredEightBit = true;
  p.warmUpLoss = 0.08;
  p.warmUpBlue = -0.02;
  p.warmUpMinutes = 2.0;
  return p;
}

struct Kind {
  const char* name;
  VirtualPanel (*make)();
};
const Kind kKinds[] = {{"ideal", Ideal}, {"office", Office}, {"wide", Wide}, {"projector", Projector}};

}  // namespace

double VirtualToneLight(const VirtualTone& tone, double level) {
  const double v = std::clamp(level, 0.0, 1.0);
  switch (tone.shape) {
    case VirtualToneShape::kSrgb: return SrgbLikeLight(tone, v);
    case VirtualToneShape::kSCurve: return SCurveLight(tone, v);
    case VirtualToneShape::kPower: break;
  }
  return std::pow(v, tone.gamma);
}

double VirtualStatedGamma(const VirtualTone& tone) { return std::log(VirtualToneLight(tone, 0.5)) / std::log(0.5); }

bool VirtualPanelOfKind(const std::string& kind, VirtualPanel* panel) {
  for (const Kind& k : kKinds) {
    if (kind != k.name) continue;
    *panel = k.make();
    return true;
  }
  return false;
}

std::vector<std::string> VirtualPanelKinds() {
  std::vector<std::string> names;
  for (const Kind& k : kKinds) names.push_back(k.name);
  return names;
}

bool VirtualPanelFromEnvironment(VirtualPanel* panel, std::string* error) {
  const char* value = std::getenv("VMONITOR_PANEL");
  const std::string kind = value && *value ? value : "ideal";
  if (VirtualPanelOfKind(kind, panel)) return true;
  std::string names;
  for (const std::string& name : VirtualPanelKinds()) names += (names.empty() ? "" : ", ") + name;
  if (error) *error = "VMONITOR_PANEL names no panel kind: \"" + kind + "\" (kinds: " + names + ")";
  return false;
}

VirtualPanel VirtualPanelChosen() {
  VirtualPanel panel;
  std::string error;
  if (!VirtualPanelFromEnvironment(&panel, &error)) std::fprintf(stderr, "%s; the ideal panel answers\n", error.c_str());
  return panel;
}
