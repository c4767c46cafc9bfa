/*
 * Minimizes a caller's function by trying single-coordinate steps. QsaPatternSearchMinimize
 * repeats QsaPatternSearchRun from the point it reached, while the run alone evaluates the
 * objective and shrinks the step. Every trial passes through constrain before objective sees it,
 * and data goes unchanged to both callbacks.
 */
#include "engine/numerics/pattern_search.h"

#include <initializer_list>

#include "framework/core/status.h"

namespace {

constexpr int kPassLimit = 5002;
constexpr int kRunLimit = 52;

bool ArgumentsUsable(QsaPatternObjective objective, QsaPatternConstraint constrain,
                     const double* x, int n) {
  return objective && constrain && x && n <= kQsaPatternSearchMaxDimension;
}

}  // namespace

QsaStatus QsaPatternSearchRun(QsaPatternObjective objective, QsaPatternConstraint constrain,
                              double* x, double step, double minimumStep, const int* mask,
                              void* data, int n) {
  if (!ArgumentsUsable(objective, constrain, x, n)) return kQsaBadArgument;
  // This can change x even when no probe improves it, and QsaPatternSearchMinimize then counts the
  // run as moving.
  constrain(x, data);
  int passes = 0;
  while (step >= minimumStep) {
    double best = objective(x, data);
    bool improved = false;
    for (int j = 0; j < n; ++j) {
      if (mask && mask[j] == 0) continue;
      for (double direction : {-1.0, 1.0}) {
        double trial[kQsaPatternSearchMaxDimension];
        for (int i = 0; i < n; ++i) trial[i] = x[i];
        trial[j] += direction * step;
        constrain(trial, data);
        const double value = objective(trial, data);
        if (value < best) {  // NaN never compares smaller
          // Copies the whole trial, since constrain may have shifted other coordinates too.
          for (int i = 0; i < n; ++i) x[i] = trial[i];
          best = value;
          improved = true;
          break;
        }
      }
    }
    // With step 1 and minimumStep 0.25, passes without improvement use 1, 0.5 and 0.25; then 0.125
    // ends the loop.
    if (!improved) step /= 2.0;
    if (++passes >= kPassLimit && step >= minimumStep) return kQsaIterationLimit;
  }
  return kQsaOk;
}

QsaStatus QsaPatternSearchMinimize(QsaPatternObjective objective, QsaPatternConstraint constrain,
                                   void* data, int n, double* x, double step, double minimumStep,
                                   const int* mask) {
  if (!ArgumentsUsable(objective, constrain, x, n)) return kQsaBadArgument;
  for (int runs = 0;;) {
    double saved[kQsaPatternSearchMaxDimension];
    for (int i = 0; i < n; ++i) saved[i] = x[i];
    const QsaStatus status =
        QsaPatternSearchRun(objective, constrain, x, step, minimumStep, mask, data, n);
    bool moved = false;
    for (int i = 0; i < n; ++i) moved = moved || x[i] != saved[i];
    // A run that leaves x exactly as it was is final, and its status is passed on even when that
    // is the iteration limit.
    if (!moved) return status;
    if (++runs >= kRunLimit) return kQsaIterationLimit;
    if (status != kQsaOk) return status;
  }
}
