#pragma once
// Synthetic patches from the reduced-chart printer model: the model is
// evaluated on a fixed design of device values and the results are
// appended to the calculation's device and colour sets, so that the
// ordinary printer profile is computed from several hundred patches.  For
// RGB the lightness of near-neutral colours can then be refined along a
// fixed tone curve: measured patches are lifted towards it, synthetic ones
// moved away from it by the same rule.
#include <array>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "engine/printer/reduced_chart_model.h"
#include "framework/core/status.h"

// The refinement curve: lightness over L* 0..100.
inline constexpr int kQsaRefinementCurveLength = 101;
// With refineGrey the points (0, 0.04), (0.1, 0.12), (0.35, 0.4025),
// (0.5, 0.515), (0.75, 0.75), (1, 1), else the identity.
QsaStatus QsaFillRefinementCurve(bool refineGrey, double curve[kQsaRefinementCurveLength]);

// The device values of the synthetic patches in the order they are
// appended (device units: 0..255 for three channels, 0..100 for four).
std::vector<std::array<double, 4>> QsaSyntheticDesign(int deviceChannels);

// CIELAB of one device value through the model's final table; with refine
// the lightness of near-neutral values is moved away from the curve.
QsaStatus QsaEvaluateReducedChartModel(const QsaReducedChartModel* model, const double* deviceValues, double out[3],
                                       bool refine, const double* curve);

// Lifts the lightness of the near-neutral patches 0 .. limit - 2 of the
// colour set towards the curve; 0 without work when a set is missing,
// else the status of the last read or store.
QsaStatus QsaRefineChartGrey(const QsaMeasData* deviceSet, QsaMeasData* colourSet, int limit, const double* curve);

// Appends the synthetic design evaluated through the model to both sets
// (CMYK sets lose their measured patches first, RGB sets keep them).  The
// first failure stops the appending and is returned.
QsaStatus QsaSynthesizeModelPatches(const QsaReducedChartModel* model, QsaMeasData* deviceSet,
                                    QsaMeasData* colourSet);

// The grey refinement of an RGB chart's sets after the synthesis: the
// measured near-neutral patches 0 .. 41 lifted towards the curve of
// QsaFillRefinementCurve(refineGrey), the synthetic ones (from the 45th
// patch on) moved away from it.  20003 for a missing set; the first
// failure of a read or store.
QsaStatus QsaRefineSynthesizedGrey(const QsaMeasData* deviceSet, QsaMeasData* colourSet, bool refineGrey);
