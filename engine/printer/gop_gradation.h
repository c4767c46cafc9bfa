#pragma once
// The gradation correction of the multicolour engine: per channel of the
// replacement inks, the device value to print for a nominal value so that
// the predicted tone value (dot area) equals the one the colorant's
// gradation wants.
#include <cstdint>

#include "colorlib/separation/tone_curve_set.h"

class GopEngine;

inline constexpr int kQsaGradationTableSize = 101;

struct GopGradation {
  GopEngine* engine;
  toneCurveSet gradationCurves;  // per channel: nominal value -> wanted tone value
  toneCurveSet toneValueCurves;  // per channel: device value -> predicted tone value
  int32_t hasGradation[kQsaToneCurveChannels];
  double tableY[kQsaToneCurveChannels][kQsaGradationTableSize];  // corrected device value at 0, 1, ..., 100
  double tableX[kQsaGradationTableSize];
  int32_t active;

  // Engine null, no gradation, tables 0, not active.
  void Clear();
  // Builds the tables from the replacement inks' gradations and the
  // engine's predictions.  20003 without engine, for an ink count outside
  // 2..15, for a gradation of more than 32 points or a curve that cannot
  // be prepared; the tone-value analysis' failure otherwise.  The
  // correction is active only after a successful preparation.
  QsaStatus Prepare(GopEngine* owner);
  // values[i] := corrected value for every channel with a gradation; 0.
  QsaStatus Apply(double* values) const;
  bool IsActive() const { return active != 0; }

 private:
  // Channel i's curve through the colorant's gradation points.
  QsaStatus SetUpChannel(int32_t channel, icColorSpaceSignature space);
  void BuildTables(int32_t channels);
};
