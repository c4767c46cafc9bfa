/*
 * Searches for the cyan and magenta of a CMYK black that a printer model predicts as dark and
 * neutral. TsmBalanceBlackPoint builds the model from both sets and hands it through the pattern
 * search to BlackCost. Each round restarts from the maxima the previous one wrote back.
 */
#include "engine/api/black_balance.h"

#include <algorithm>
#include <cmath>

#include "engine/numerics/pattern_search.h"
#include "engine/printer/printer_model.h"
#include "engine/printer/printer_model_evaluation.h"

namespace {

constexpr double kFailedCost = 3.4e38;
constexpr int kRounds = 3;
constexpr double kFirstStep = 25, kSmallestStep = 0.1;

// From maxima 60, 50, 40 the sum is 150; C 80 and M 75 would need Y -5, which becomes 0, so the
// next round starts from 155.
double Yellow(const double* point) { return std::clamp(point[2] - point[0] - point[1], 0.0, 100.0); }

// The point is (C, M, C + M + Y, K): the Lab blacks with and without K
// through the model; their chroma, and the lightness of the full one.
double BlackCost(const double* point, void* model) {
  const double full[10] = {point[0], point[1], Yellow(point), point[3]};
  const double noBlack[10] = {point[0], point[1], Yellow(point), 0};
  double lab1[10] = {}, lab2[10] = {};
  if (QsaPrinterModelNodeCallback(kQsaSigCMYK, full, kQsaSigLab, lab1, model) != kQsaOk ||
      QsaPrinterModelNodeCallback(kQsaSigCMYK, noBlack, kQsaSigLab, lab2, model) != kQsaOk)
    return kFailedCost;
  // Tint counts squared with K and linearly without: a 3, b 4 in both and L 12 cost 5 + 25 + 12 =
  // 42.
  return std::hypot(lab2[1], lab2[2]) + lab1[1] * lab1[1] + lab1[2] * lab1[2] + lab1[0];
}

void HoldInkRange(double* point, void*) {
  point[0] = std::clamp(point[0], 0.0, 100.0);
  point[1] = std::clamp(point[1], 0.0, 100.0);
}

}  // namespace

QsaStatus TsmBalanceBlackPoint(QsaMeasData* deviceSet, QsaMeasData* colorSet, double* maxima) {
  if (!deviceSet || !colorSet || !maxima) return kQsaBadArgument;
  QsaPrinterModel* model = nullptr;
  QsaStatus status = QsaNewPrinterModel(&model);
  if (status == kQsaOk) status = QsaSetupPrinterModel(model, deviceSet, colorSet, nullptr);
  const int mask[4] = {1, 1, 0, 0};  // the sum and K stay
  for (int round = 0; status == kQsaOk && round < kRounds; ++round) {
    double point[4] = {maxima[0], maxima[1], maxima[0] + maxima[1] + maxima[2], maxima[3]};
    status = QsaPatternSearchMinimize(BlackCost, HoldInkRange, model, 4, point, kFirstStep, kSmallestStep, mask);
    // Written before the loop tests the status, so the round that ends the loop also updates the
    // maxima.
    maxima[0] = point[0];
    maxima[1] = point[1];
    maxima[2] = Yellow(point);
  }
  QsaFreePrinterModel(model);
  return status;
}
