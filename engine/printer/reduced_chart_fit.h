#pragma once
// The reduced-chart model brought back to the chart it was built from.
// The model's stages predict most of the device space from few patches,
// and its model of the black ink prints dark colours lighter than the
// measured black ramp; a profile made from the model must still give back
// the colours that were measured.  The differences between the measured
// colours and what the final table gives at the chart's patches are
// spread over the device space by a radial interpolation that meets each
// of them at its patch, and added to every node of the final table.  The
// table's interpolation between its nodes softens such a correction at
// patches that lie between nodes, so the fit is repeated on what is left.
#include "colorlib/measure/meas_data.h"
#include "engine/printer/reduced_chart_model.h"
#include "framework/core/status.h"

// Fits the built model's final table to the first patchCount patches of
// the device set and the colour set (any colour space that converts to
// CIELAB).  20003 without a built model or a set; the sets' own statuses;
// 21002 out of memory.
QsaStatus QsaFitReducedChartModel(QsaReducedChartModel* model, const QsaMeasData* deviceSet,
                                  const QsaMeasData* colourSet);
