/*
 * Turns one set of calibration targets and measurements into rows of finished text.
 * VxDisplaySummaryRows puts the rows in order, and a helper for each quantity chooses between a
 * formatted number, a fixed text and the dashes of kMissing, so that a value that was not measured
 * does not show as 0. The number formats come from the string tables, except the two for gamma,
 * which are fixed here.
 */
#include "wizard/core/vx_display_summary.h"

#include <cmath>
#include <cstdio>

#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/spectral.h"
#include "framework/core/string_tables.h"

namespace {

enum : int32_t {
  kTextNative = 90706,
  kTextLuminanceFormat = 90710,
  kTextWhiteLuminance = 90711,
  kTextWhitePoint = 90712,
  kTextGamma = 90713,
  kTextBlackLuminanceFormat = 90714,
  kTextTarget = 90716,
  kTextKelvinFormat = 90718,
  kTextBlackLuminance = 90870,
  kTextReached = 90872,
  kTextNotSet = 90873,
  kTextContrast = 90920,
  kTextContrastFormat = 90924,
};

constexpr char kMissing[] = "---";

// The string tables hand out one buffer: every text is copied at once.
std::string Text(int32_t id) { return QsaGetString(id); }

// The format must take exactly one double, also when it comes from the string tables; a result
// beyond 63 characters is cut.
std::string Format(const std::string& format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format.c_str(), value);
  return text;
}

// Unlike the luminance formats, this one is given an int and needs an integer conversion.
std::string Kelvin(int kelvin) {
  char text[64];
  std::snprintf(text, sizeof text, Text(kTextKelvinFormat).c_str(), kelvin);
  return text;
}

// The correlated colour temperature of the white, normalised to Y = 100.
std::string ReachedKelvin(const VxDisplaySummaryValues& v) {
  // Y is the divisor below, so a white without luminance shows as missing.
  if (!v.whiteMeasured || !(v.measuredWhite[1] > 0)) return kMissing;
  QsaColorRec white{};
  white.space = kQsaSigXYZ;
  // A white of 190, 200, 218 becomes 95, 100, 109: the ratios stay, only the luminance goes.
  for (int i = 0; i < 3; ++i) white.value[i] = v.measuredWhite[i] * 100.0 / v.measuredWhite[1];
  return Kelvin(QsaColorTemperature(white));
}

VxSummaryRow WhitePointRow(const VxDisplaySummaryValues& v) {
  const std::string target = v.nativeWhite ? Text(kTextNative) : Kelvin(int(std::lround(v.targetKelvin)));
  return {Text(kTextWhitePoint), target, ReachedKelvin(v)};
}

VxSummaryRow LuminanceRow(const VxDisplaySummaryValues& v, bool white) {
  if (!white)
    return {Text(kTextBlackLuminance), kMissing,
            v.blackMeasured ? Format(Text(kTextBlackLuminanceFormat), v.blackLuminance) : kMissing};
  const std::string format = Text(kTextLuminanceFormat);
  return {Text(kTextWhiteLuminance),
          v.useTargetLuminance ? Format(format, v.targetLuminance) : Text(kTextNotSet),
          v.whiteMeasured ? Format(format, v.measuredWhite[1]) : kMissing};
}

VxSummaryRow GammaRow(const VxDisplaySummaryValues& v) {
  return {Text(kTextGamma), v.nativeGamma ? Text(kTextNative) : Format("%.1f", v.targetGamma),
          v.gammaReached ? Format("%.2f", v.reachedGamma) : kMissing};
}

}  // namespace

std::vector<VxSummaryRow> VxDisplaySummaryRows(const VxDisplaySummaryValues& v) {
  std::vector<VxSummaryRow> rows = {
      {"", Text(kTextTarget), Text(kTextReached)},
      WhitePointRow(v),
      LuminanceRow(v, true),
      LuminanceRow(v, false),
      GammaRow(v),
  };
  // A black of 0 would divide by zero, so the row is then left out altogether. A white of 250 over
  // a black of 0.3 gives 833.33, shown from 833.
  if (v.whiteMeasured && v.blackMeasured && v.blackLuminance > 0)
    rows.push_back({Text(kTextContrast), kMissing,
                    Format(Text(kTextContrastFormat), std::round(v.measuredWhite[1] / v.blackLuminance))});
  return rows;
}
