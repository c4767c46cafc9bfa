/*
 * Converts between what the target pages show (list entries, slider positions, typed text) and the
 * numbers the calibration works with, and rates a few readings against fixed limits. The functions
 * keep no state. The list conversions come in pairs, entry to value and back; for white point and
 * gamma both directions need the same lt flag, because the two lists number their entries
 * differently.
 */
#include "wizard/monitor/vx_monitor_targets.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/color_space_codes.h"
#include "colorlib/spaces/spectral.h"

// An entry without a fixed temperature, such as the native (8) or the custom one (10), yields
// 5000.
double VxKelvinForSelection(int32_t selection, bool lt) {
  if (lt) return selection == 2 ? 6500.0 : selection == 3 ? 7500.0 : 5000.0;
  switch (selection) {
    case 2: return 5500.0;
    case 3: return 6000.0;
    case 4: return 6500.0;
    case 5: return 7000.0;
    case 6: return 7500.0;
    default: return 5000.0;
  }
}

int32_t VxSelectionForKelvin(double kelvin, bool lt) {
  if (lt) return kelvin <= 6000 ? 1 : kelvin <= 6750 ? 2 : kelvin <= 7750 ? 3 : kVxWhiteCustom;
  // Limits halfway between the 500 K steps, each counted to the lower entry: 5250 gives entry 1,
  // 5300 entry 2. Values below 5000 also end in entry 1, those above 7750 in the custom entry.
  static const double kUpper[] = {5250, 5750, 6250, 6750, 7250, 7750};
  for (int32_t i = 0; i < 6; ++i)
    if (kelvin <= kUpper[i]) return i + 1;
  return kVxWhiteCustom;
}

double VxGammaForSelection(int32_t selection, bool lt) {
  if (lt) return selection == 1 ? 1.8 : 2.2;
  // Entry 21 is gamma 3.0, the last of the 0.1 steps; higher entries, the native one (23)
  // included, come back as 1.0.
  if (selection > 21) return 1.0;
  return 1.0 + (selection - 1) * 0.1;
}

int32_t VxSelectionForGamma(double gamma, bool lt) {
  if (lt) return gamma <= 2.0 ? 1 : 2;
  if (gamma <= 1.0) return 0;
  // Of the 1.5, 1 is the number of the first entry and 0.5 rounds, since the cast cuts off: 2.2
  // gives 12 + 1.5 = 13.5, so entry 13.
  return static_cast<int32_t>((gamma - 1.0) * 10.0 + 1.5);
}

int32_t VxLuminanceEntryFor(double luminance) {
  const int32_t v = static_cast<int32_t>(luminance + 0.5);
  // 119.6 was rounded to 120 and gives 40 / 10 + 3 = 7; 125 is no multiple of 10 and shows as
  // custom.
  if (v >= 80 && v <= 140 && v % 10 == 0) return (v - 80) / 10 + 3;
  return kVxLuminanceCustom;
}

int32_t VxLuminanceOfEntry(int32_t entry) { return entry >= 3 && entry <= 9 ? (entry - 3) * 10 + 80 : 0; }

double VxLeadingNumber(const char* text) {
  if (!text) return 0.0;
  while (*text == ' ' || *text == '\t') ++text;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  return end == text ? 0.0 : value;
}

int32_t VxSnapKelvin(int32_t sliderValue) {
  const int32_t remainder = sliderValue % 100;
  return sliderValue - remainder + (remainder >= 50 ? 100 : 0);
}

bool VxFilterNumberText(const std::string& text, std::string* filtered) {
  std::string kept;
  bool separatorSeen = false;
  for (char c : text) {
    // Without the cast a negative char, as in non-ASCII text, would be undefined behaviour in
    // isdigit.
    if (std::isdigit(static_cast<unsigned char>(c))) {
      kept += c;
    } else if ((c == '.' || c == ',') && !separatorSeen) {
      kept += '.';
      separatorSeen = true;
    }
  }
  *filtered = kept;
  // The comparison follows the assignment, so filtered must not be the same string as text.
  return kept != text;
}

int32_t VxMeasuredLuminanceShown(double luminance) {
  const int32_t value = static_cast<int32_t>(luminance);
  return value < 50 ? 50 : value > 250 ? 250 : value;
}

QsaStatus VxCheckWhiteTile(const double lab[3]) {
  const bool onTile = lab[0] >= 90.0 && std::fabs(lab[1]) <= 10.0 && std::fabs(lab[2]) <= 10.0;
  return onTile ? kQsaOk : kQsaCalibrationFailed;
}

double VxAmbientTemperatureIndicator(double kelvin, double referenceKelvin) {
  const double d = kelvin - referenceKelvin;
  // Grows with the square of the distance: 1000 K gives an exponent of 0.5 and c of about 1.65, so
  // +0.65 above the reference and -0.65 below it. No clamping happens here.
  const double c = std::pow(2.7182, d * d * 5e-7);
  return kelvin >= referenceKelvin ? c - 1.0 : 1.0 - c;
}

double VxAmbientIlluminanceIndicator(double illuminance) {
  // Twice as steep below 55 as above it: 5 gives -1, 155 gives 1.
  return (illuminance - 55.0) * (illuminance < 55.0 ? 0.02 : 0.01);
}

bool VxWhiteNeedsXyMode(double kelvin, const double whiteXYZ[3]) {
  double daylight[3] = {};
  // Whole kelvins as in TVxMonitorWizardData::SettleWhitePoint, so a white derived there from the
  // same temperature matches and needs no x/y mode.
  QsaDaylightWhitePoint(daylight, std::floor(kelvin));
  for (int i = 0; i < 3; ++i)
    if (std::fabs(whiteXYZ[i] - daylight[i]) >= 0.01) return true;
  return false;
}

QsaStatus VxWhiteFromXy(double x, double y, double whiteXYZ[3], int32_t* kelvin) {
  const double yxy[kQsaColorValues] = {100.0, x, y};
  QsaColorRec xyz = {};
  const QsaStatus status = QsaColorConvert(kQsaSigYxy, yxy, kQsaSigXYZ, &xyz);
  // Both outputs are written after this test, so a failed conversion leaves the caller's white and
  // temperature as they were.
  if (status != kQsaOk) return status;
  for (int i = 0; i < 3; ++i) whiteXYZ[i] = xyz.value[i];
  QsaColorRec colour = {};
  colour.space = kQsaSigYxy;
  for (int i = 0; i < 3; ++i) colour.value[i] = yxy[i];
  *kelvin = QsaColorTemperature(colour);
  return kQsaOk;
}
