#pragma once
// Derivative-free coordinate pattern search for small problems (at most
// ten parameters): each coordinate is probed one step down and one step up,
// the first strict improvement is taken, and the step is halved after a
// pass without improvement.
#include "framework/core/status.h"

constexpr int kQsaPatternSearchMaxDimension = 10;

using QsaPatternObjective = double (*)(const double* point, void* data);
// Moves a point into the admissible region, in place.
using QsaPatternConstraint = void (*)(double* point, void* data);

// One run from x with the given first step; x is updated in place.
// 0 once the step fell below minimumStep, 20105 after 5002 passes.
// mask (optional, n ints): coordinates whose mask is 0 never move.
// 20003 for n above 10 or a missing point or callback.
QsaStatus QsaPatternSearchRun(QsaPatternObjective objective, QsaPatternConstraint constrain,
                              double* x, double step, double minimumStep, const int* mask,
                              void* data, int n);

// Restarts the run from its own result, with the full step every time,
// until a run leaves the point where it was; 20105 after 52 moving runs.
QsaStatus QsaPatternSearchMinimize(QsaPatternObjective objective, QsaPatternConstraint constrain,
                                   void* data, int n, double* x, double step, double minimumStep,
                                   const int* mask);
