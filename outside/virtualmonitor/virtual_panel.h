#pragma once
// The physics of a simulated display panel at full backlight, gains 255
// and the identity ramp: its primaries and white, its black and the black's
// own colour, a tone response per channel (a pure power, an sRGB-like
// curve with a linear toe, or an LCD's S-shaped response), the light that
// channels lose when they are lit together, primaries whose chromaticity
// moves with the drive level, an 8-bit panel with temporal dithering, and
// the drift of a panel warming up after it is switched on.
//
// Named kinds: "ideal" (additive, pure powers, nothing of the rest: the
// model a simple display profile fits, for tests that need exact values),
// "office" (an sRGB-like office LCD), "wide" (a wide-gamut LCD) and
// "projector".  The environment variable VMONITOR_PANEL chooses the kind
// of the monitor that a run's programs share.
#include <string>
#include <vector>

enum class VirtualToneShape { kPower, kSrgb, kSCurve };

// One channel's light (0..1) of its drive level (0..1).
struct VirtualTone {
  VirtualToneShape shape = VirtualToneShape::kPower;
  double gamma = 2.2;
  double offset = 0;  // kSrgb: a of ((v + a) / (1 + a))^gamma above the linear toe
  double bend = 0;    // kSCurve: the S bend of the level before the power (0 .. 0.5)
};

double VirtualToneLight(const VirtualTone& tone, double level);

struct VirtualPanel {
  double red[2] = {0.640, 0.330};
  double green[2] = {0.300, 0.600};
  double blue[2] = {0.150, 0.060};
  double nativeWhite[2] = {0.3050, 0.3200};  // about 7000 K
  double whiteLuminance = 300.0;             // without the black
  double blackLuminance = 0.30;
  double blackChromaticity[2] = {0.270, 0.280};  // a bluish leak
  VirtualTone tone[3];
  double settleTimeConstantMs = 150.0;
  // The share of its light that each channel loses when the other two are
  // fully lit (half of it for one of them): white is short of the sum of
  // its primaries by this share.
  double additivityLoss = 0;
  // How far (in x, y) each primary's chromaticity lies from its full-drive
  // one at the lowest drive; it moves linearly with the channel's light.
  double primaryShift[3][2] = {{0, 0}, {0, 0}, {0, 0}};
  // An 8-bit panel that shows quarter steps between its levels by
  // alternating frames (the light a colorimeter sees is their mean).
  bool ditheredEightBit = false;
  // Warm-up after power-on: the share of the luminance missing at first,
  // the share of extra blue light, and their time constant.
  double warmUpLoss = 0;
  double warmUpBlue = 0;
  double warmUpMinutes = 1;
};

// The panel of a kind; false (panel untouched) for a name that is none.
bool VirtualPanelOfKind(const std::string& kind, VirtualPanel* panel);
std::vector<std::string> VirtualPanelKinds();

// The kind named by VMONITOR_PANEL ("ideal" when it is unset or empty);
// false with a message naming the kinds when it names none.
bool VirtualPanelFromEnvironment(VirtualPanel* panel, std::string* error);

// The panel of a run's shared monitor: the kind VMONITOR_PANEL names, or
// the ideal one with the message on the standard error when it names none.
VirtualPanel VirtualPanelChosen();

// The gamma of a channel's tone at mid level, as the monitor's EDID states it.
double VirtualStatedGamma(const VirtualTone& tone);
