/*
 * Pulls a finished colour table towards the measured chart by repeated correction. Each pass
 * evaluates the model at every patch, fits a smooth field through the remaining differences and
 * adds that field to all table nodes, so the next pass sees the corrected table. The model must
 * already be built, and its final table is changed in place. A failure in a later pass therefore
 * leaves the corrections of the earlier ones in the table.
 */
#include "engine/printer/reduced_chart_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/numerics/rbf_interpolation.h"
#include "engine/printer/reduced_chart_stages.h"
#include "engine/printer/reduced_chart_synthesis.h"

namespace {

// Passes of the fit, and the largest difference (CIELAB units) it leaves.
constexpr int kFitPasses = 12;
constexpr double kFitTolerance = 0.02;
// Table words per CIELAB unit: L* 100 on 65280, a* and b* 256 on 65535.
constexpr double kWordsPerUnit[3] = {652.8, 65535.0 / 256, 65535.0 / 256};
// L* stops at 65280, which is 100 * 652.8, while a* and b* may use the whole 16-bit range.
constexpr double kWordLimit[3] = {65280, 65535, 65535};

// What the table leaves between the chart's measured colours and its own at
// the chart's patches; the largest difference.
QsaStatus Differences(const QsaReducedChartModel* m, const std::vector<QsaReducedPatch>& chart,
                      std::vector<QsaInterpolationPoint>* at, std::vector<QsaInterpolationPoint>* off,
                      double* worst) {
  *worst = 0;
  // Writes by index, so both point lists must already have the chart's size.
  for (size_t i = 0; i < chart.size(); ++i) {
    double colour[3];
    const QsaStatus status = QsaEvaluateReducedChartModel(m, chart[i].device, colour, false, nullptr);
    if (status != kQsaOk) return status;
    (*at)[i] = {};
    (*off)[i] = {};
    std::copy(chart[i].device, chart[i].device + m->deviceChannels, (*at)[i].begin());
    // Measured less predicted: adding this difference to the table moves it towards the
    // measurement.
    for (int c = 0; c < 3; ++c) (*off)[i][size_t(c)] = chart[i].lab[c] - colour[c];
    *worst = std::max(*worst, std::sqrt(QsaVectorNormSq(3, (*off)[i].data())));
  }
  return kQsaOk;
}

// Adds the interpolated differences to every node of the final table.
void Correct(QsaReducedChartModel* m, const RBFInterpolation& field) {
  const int n = m->deviceChannels, g = m->outputGrid;
  const double top = m->deviceMaximum[0];
  size_t nodes = 1;
  for (int d = 0; d < n; ++d) nodes *= size_t(g);
  for (size_t node = 0; node < nodes; ++node) {
    QsaInterpolationPoint device{};
    size_t rest = node;
    for (int d = n - 1; d >= 0; --d) {
      // The node number is read as digits in base g with the last channel fastest. With g = 17 and
      // top = 255, node 18 has the digits 0, 1, 1 and so the device values 0, 15.9375, 15.9375.
      device[size_t(d)] = double(rest % size_t(g)) * top / (g - 1);
      rest /= size_t(g);
    }
    double delta[10] = {};
    field.Evaluate(device, delta);
    uint16_t* words = m->finalTable + node * 3;
    // The limits apply before the narrowing, since a sum below 0 or above 65535 would not fit the
    // word.
    for (int c = 0; c < 3; ++c)
      words[c] = uint16_t(std::lround(std::clamp(words[c] + delta[c] * kWordsPerUnit[c], 0.0, kWordLimit[c])));
  }
}

}  // namespace

QsaStatus QsaFitReducedChartModel(QsaReducedChartModel* model, const QsaMeasData* deviceSet,
                                  const QsaMeasData* colourSet) {
  if (!model || !model->finalTable || !deviceSet || !colourSet) return kQsaBadArgument;
  std::vector<QsaReducedPatch> chart;
  QsaStatus status = QsaReadReducedChart(deviceSet, colourSet, model->patchCount, &chart);
  if (status != kQsaOk) return status;
  std::vector<QsaInterpolationPoint> at(chart.size()), off(chart.size());
  // Measuring comes first, so a table already within the tolerance stays untouched; using up the
  // passes is not an error.
  for (int pass = 0; pass < kFitPasses; ++pass) {
    double worst = 0;
    status = Differences(model, chart, &at, &off, &worst);
    if (status != kQsaOk || worst <= kFitTolerance) break;
    RBFInterpolation field;
    status = field.Fit(int(chart.size()), model->deviceChannels, at.data(), 3, off.data());
    if (status == kQsaIterationLimit) status = kQsaOk;  // the field is still usable
    if (status != kQsaOk) break;
    Correct(model, field);
  }
  return status;
}
