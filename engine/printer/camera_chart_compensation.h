#pragma once
// Correction of a photographed camera chart for uneven lighting.  The
// chart's border (first and last row and column) holds neutral patches:
// three grey rows in the middle of the first and last column give the
// camera's tone curve, the white border patches give a plane of the light
// falling on the chart, and every patch is scaled back to even light.
#include <cstdint>

#include "colorlib/measure/meas_data.h"
#include "framework/core/status.h"

// The values of the patch at (row, column): with space -1 the raw row of
// values (as many as the set has channels), otherwise the patch converted
// into space (three values).
QsaStatus QsaGetChartPatchColor(const QsaMeasData* set, int column, int row, double* out, int32_t space);

// (u^gamma - v^gamma) / (u^gamma - w^gamma) of uvw = {u, v, w}.
double QsaGammaRatio(double gamma, const double uvw[3]);

// Corrects the camera RGB values (0..255) of deviceSet in place against the
// chart's known colours in referenceSet; with removeBorder both sets keep
// only their inner patches.  20003 without a device set or for a chart of
// fewer than three rows or columns, 20704 when the device set is not RGB,
// 20719 when the sets do not match or a fit fails; otherwise the status of
// a failed read or store.
QsaStatus QsaCompensateCameraChart(QsaMeasData* deviceSet, QsaMeasData* referenceSet, bool removeBorder);
