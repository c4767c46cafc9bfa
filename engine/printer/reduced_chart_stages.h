#pragma once
// The stages of the reduced-chart printer model, one builder each, and the
// colour encodings they share.
#include <vector>

#include "engine/printer/reduced_chart_model.h"

// One chart patch: device values (device units) and CIELAB.
struct QsaReducedPatch {
  double device[4];
  double lab[3];
};

// The first count patches of the two sets, the colours as CIELAB.  The
// sets' own statuses, 21002 out of memory.
QsaStatus QsaReadReducedChart(const QsaMeasData* deviceSet, const QsaMeasData* colourSet, int count,
                              std::vector<QsaReducedPatch>* out);

// 8-bit CIELAB: L = L* x 2.55, a = a* + 128, b = b* + 128, each held to 0..255.
void QsaReducedEncode8Bit(const double* lab, double* out);
// The same over 255 (L) and 256 (a, b).
void QsaReducedNormalised8Bit(const double* lab, double* out);

// A coarse stage (RGB 2 points; CMYK the K = 0 and K = 100 slices over
// C, M, Y) from the chart patches on its nodes.
QsaStatus QsaBuildCoarseStage(const std::vector<QsaReducedPatch>& chart, int stage, QsaReducedChartModel* m);
// The 3-point stage predicted from the coarse ones and overwritten by the
// patches on its nodes; for CMYK also the probes and the black curves.
QsaStatus QsaBuildRefinedStage(const std::vector<QsaReducedPatch>& chart, QsaReducedChartModel* m);
// The 17-point stage interpolated from the refined one.
QsaStatus QsaBuildFineStage(QsaReducedChartModel* m);
// CMYK: the black model on the refined stage's dark and near-grey nodes.
QsaStatus QsaBuildBlackNodes(QsaReducedChartModel* m);
// The final table: the fine stage with the grey residual, the yellow
// correction (RGB) and the black model (CMYK).
QsaStatus QsaBuildFinalTable(QsaReducedChartModel* m);
