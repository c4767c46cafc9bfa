#pragma once
// Runs of pixels cut at the progress calls of the pixel loops: after pixel
// i for every i that is a multiple of 1024 (0, 1024, 2048 ...) the
// callback gets (i, count); its first non-zero answer is the status, and
// the run still goes on to its last pixel.
#include <algorithm>
#include <cstdint>

#include "cmm/transform/lut_transform.h"

inline constexpr int32_t kQsaProgressStep = 1024;

// convert(first, end) converts pixels [first, end).
template <typename Convert>
QsaStatus QsaRunWithProgress(int32_t count, QsaLutProgressProc progress, Convert&& convert) {
  if (!progress) {
    convert(0, count);
    return kQsaOk;
  }
  QsaStatus status = kQsaOk;
  for (int32_t first = 0; first < count;) {
    // Each piece ends just after a multiple of 1024, the last one at count.
    const int32_t end = first == 0 ? 1 : std::min(count, first + kQsaProgressStep);
    convert(first, end);
    if (((end - 1) % kQsaProgressStep) == 0) {
      const QsaStatus answer = progress(end - 1, count);
      if (status == kQsaOk) status = answer;
    }
    first = end;
  }
  return status;
}

// Channel values per pixel on either side.
struct QsaPixelSteps {
  int in, out;
};

// loop(table, in, out, n, step) over count pixels of T, cut at the
// progress calls.
template <typename T, typename Table, typename Loop>
QsaStatus QsaRunPixelLoop(const Table& table, Loop loop, int32_t count, const void* source, void* destination,
                          QsaPixelSteps step, QsaLutProgressProc progress) {
  const auto* in = static_cast<const T*>(source);
  auto* out = static_cast<T*>(destination);
  return QsaRunWithProgress(count, progress, [&](int32_t first, int32_t end) {
    loop(table, in + size_t(first) * size_t(step.in), out + size_t(first) * size_t(step.out), end - first, step);
  });
}
