#pragma once
// Tone curves of a printer characterised with a reduced chart: each ink's
// predicted single-ink ramp is made to follow the ramp of a standard ink
// set, and the chart's colours are then corrected through the curves and
// the reduced-chart model's table.  Four-channel printers keep identity
// curves and their data stay as measured.
#include <cstdint>
#include <vector>

#include "colorlib/adapt/channel_curves.h"
#include "colorlib/measure/meas_data.h"

inline constexpr int kTsmReferenceTints = 18;
inline constexpr int kTsmChartSteps = 6;

// What the curves of one curve set are made from and the tone tables the
// data correction reads.
struct TsmReducedChartArea {
  QsaChannelCurveRec* curves;  // the curve set (kind 9, flag word 1 once built)
  double paper[3];             // predicted paper, CIELAB
  uint32_t deviceSpace;
  uint32_t colourSpace;
  int16_t referenceCount[kQsaCurveChannels];
  double referenceTints[kQsaCurveChannels][kTsmReferenceTints];  // percent
  double referenceColours[kQsaCurveChannels][kTsmReferenceTints][3];
  int16_t stepCount[kQsaCurveChannels];
  double stepValues[kQsaCurveChannels][kTsmChartSteps];  // device units
  double stepColours[kQsaCurveChannels][kTsmChartSteps][3];
  int16_t tableSize;                                // 256 for three channels, else 100
  std::vector<double> tone[kQsaCurveChannels];      // device units per table position
};

// The reference ramps of the standard ink set: L* per tint (a* and b* for
// the chromatic channel 2).
void TsmSetReducedChartReferences(TsmReducedChartArea* area);

// Builds the tone curves into area->curves from the ramps the printer model
// predicts.  forced makes every channel an identity curve.  Sets the
// curve set's reduced-chart flag when the curves are not to correct the
// data.  20105 when a channel keeps fewer than two usable chart steps;
// prediction and fitting failures are returned.
QsaStatus TsmBuildReducedChartCurves(const QsaMeasData* deviceSet, const QsaMeasData* colourSet,
                                     TsmReducedChartArea* area, bool forced);

// Replaces every patch colour of colourSet (CIELAB) by the model table's
// colour at the device values through the tone curves; colorimetric works
// relative to the model's white.  The tone tables are released.  The
// matrix is accepted but does not change the result.
QsaStatus TsmCorrectReducedChartData(const QsaMeasData* deviceSet, QsaMeasData* colourSet, TsmReducedChartArea* area,
                                     const double* matrix, const uint16_t* modelTable, int grid, bool colorimetric);
