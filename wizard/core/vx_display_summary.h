#pragma once
// The display profile's summary on the final page: each calibration
// target beside what the display reached with the new calibration, as
// rows of caption, target and reached value in the user's texts.
#include <string>
#include <vector>

// The targets a display run aimed at and what its measurements reached.
struct VxDisplaySummaryValues {
  bool nativeWhite = false;  // the display's own white was the target
  double targetKelvin = 0;
  bool whiteMeasured = false;
  double measuredWhite[3] = {};  // X, Y, Z; Y in cd/m2
  bool useTargetLuminance = false;
  double targetLuminance = 0;  // cd/m2
  bool blackMeasured = false;
  double blackLuminance = 0;  // cd/m2
  bool nativeGamma = false;  // the display's own tone response was kept
  double targetGamma = 0;
  bool gammaReached = false;
  double reachedGamma = 0;  // of the new profile
  // The calibration's greys showed the display clipping its lightest
  // levels at its own settings: its white is where they merge.
  bool clipped = false;
};

struct VxSummaryRow {
  std::string caption, target, reached;
};

// The heading row first, then white point, white and black luminance,
// gamma, and the contrast when both white and black were measured.
std::vector<VxSummaryRow> VxDisplaySummaryRows(const VxDisplaySummaryValues& values);
