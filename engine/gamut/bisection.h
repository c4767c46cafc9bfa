#pragma once
// Ten halvings of the interval [0, 1] towards the largest value that passes
// a test.
#include "framework/core/status.h"

// step(x, &passed) evaluates x; a failing status ends the search and is
// returned.  *accepted receives the last value that passed (0 when none
// did), so that the caller's result never comes from a failed step.
template <typename Step>
QsaStatus QsaBisectAccepted(Step step, double* accepted) {
  double lo = 0, hi = 1;
  QsaStatus status = kQsaOk;
  for (int i = 0; i < 10 && status == kQsaOk; ++i) {
    double x = (lo + hi) / 2;
    bool passed = false;
    status = step(x, &passed);
    if (status == kQsaOk) (passed ? lo : hi) = x;
  }
  *accepted = lo;
  return status;
}
