/*
 * Shifts a CMYK black between cyan, magenta and yellow to lower a cost computed from predicted Lab
 * values. The search varies C and M, BoundInks limits them and BalanceCost derives Y from the
 * fixed sum. One model, built from the two sets, serves all the rounds.
 */
#include "engine/api/black_point_balance.h"

#include <algorithm>
#include <cmath>

#include "engine/numerics/pattern_search.h"
#include "engine/printer/printer_model.h"
#include "engine/printer/printer_model_evaluation.h"

namespace {

constexpr double kFailedCost = 3.4e38;

QsaStatus ModelLab(QsaPrinterModel* model, double c, double m, double y, double k, double* lab) {
  const double device[10] = {c, m, y, k};
  return QsaPrinterModelNodeCallback(kQsaSigCMYK, device, kQsaSigLab, lab, model);
}

// Point (C, M, S = C + M + Y, K): the full black's lightness and tint plus
// the tint of its CMY part.
double BalanceCost(const double* p, void* data) {
  auto* model = static_cast<QsaPrinterModel*>(data);
  // With S 240, C 90 and M 80 leave Y 70; a C + M above S gives 0 rather than a negative ink.
  const double y = std::clamp(p[2] - p[0] - p[1], 0.0, 100.0);
  double full[10] = {}, cmy[10] = {};
  if (ModelLab(model, p[0], p[1], y, p[3], full) != kQsaOk || ModelLab(model, p[0], p[1], y, 0, cmy) != kQsaOk)
    return kFailedCost;
  return std::sqrt(cmy[1] * cmy[1] + cmy[2] * cmy[2]) + full[1] * full[1] + full[2] * full[2] + full[0];
}

void BoundInks(double* p, void*) {
  p[0] = std::clamp(p[0], 0.0, 100.0);
  p[1] = std::clamp(p[1], 0.0, 100.0);
}

}  // namespace

QsaStatus TsmBalanceBlackPoint(QsaMeasData* deviceSet, QsaMeasData* labSet, double* maxima) {
  if (!deviceSet || !labSet || !maxima) return kQsaBadArgument;
  QsaPrinterModel* model = nullptr;
  QsaStatus status = QsaNewPrinterModel(&model);
  if (status == kQsaOk) status = QsaSetupPrinterModel(model, deviceSet, labSet, nullptr);
  const int mask[4] = {1, 1, 0, 0};
  // A round stopped by the iteration limit does not end the loop: the next one goes on from its
  // point. After the last round that status is what the caller gets.
  for (int round = 0; round < 3 && (status == kQsaOk || status == kQsaIterationLimit); ++round) {
    double p[4] = {maxima[0], maxima[1], maxima[0] + maxima[1] + maxima[2], maxima[3]};
    status = QsaPatternSearchMinimize(BalanceCost, BoundInks, model, 4, p, 25, 0.1, mask);
    maxima[0] = p[0];
    maxima[1] = p[1];
    maxima[2] = std::clamp(p[2] - p[0] - p[1], 0.0, 100.0);
  }
  if (model) QsaFreePrinterModel(model);
  return status;
}
