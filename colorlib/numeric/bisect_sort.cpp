// Bisection of increasing functions and a quicksort driven by callbacks.
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"

void QsaBisect(QsaBisectFunction f, double target, double lo, double hi, int32_t maxIter, double* out, void* user) {
  double mid = (lo + hi) / 2.0;
  double fLo = f(lo, user);
  double fHi = f(hi, user);
  double fMid = f(mid, user);
  for (int32_t iteration = 0; iteration < maxIter; ++iteration) {
    if (std::fabs(fMid - target) < kQsaNumericZero || std::fabs(hi - lo) < kQsaNumericZero) break;
    // The search moves up only while the function rises over the interval. When fHi is not above
    // fLo, the upper end comes down instead, which drives the result towards lo.
    if (fMid < target && fHi > fLo) {
      lo = mid;
      fLo = fMid;
    } else {
      hi = mid;
      fHi = fMid;
    }
    mid = (lo + hi) / 2.0;
    fMid = f(mid, user);
  }
  *out = mid;
}

void QsaQuickSort(int32_t lo, int32_t hi, QsaSortCompare compare, QsaSortSwap swap, void* data, void* user) {
  const auto before = [&](int32_t i, int32_t j) { return compare(i, j, data, user) < 0; };
  while (lo < hi) {
    // The pivot is tracked by position; it moves with the swaps.
    int32_t pivot = static_cast<int32_t>((static_cast<int64_t>(lo) + hi) / 2);
    int32_t i = lo, j = hi;
    do {
      while (i <= hi && before(i, pivot)) ++i;
      while (j >= lo && before(pivot, j)) --j;
      if (j < i) break;
      // The exchange below carries the pivot element to the other position, so its index must
      // follow before swap runs.
      if (i == pivot) {
        pivot = j;
      } else if (j == pivot) {
        pivot = i;
      }
      // i and j can be equal here, as with three sorted elements where both scans stop at the
      // middle, so swap must accept the same position twice.
      swap(i, j, data, user);
      ++i;
      --j;
    } while (i < j);
    // Only the left part recurses; the loop continues with i..hi.
    QsaQuickSort(lo, j, compare, swap, data, user);
    lo = i;
  }
}
