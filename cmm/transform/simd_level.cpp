#include "cmm/transform/simd_level.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int32_t> gLimit{kQsaSimdAvx2};

QsaSimdLevel ProcessorLevel() {
#if defined(__x86_64__) || defined(_M_X64)
  static const QsaSimdLevel level = __builtin_cpu_supports("avx2") ? kQsaSimdAvx2 : kQsaSimdSse2;
  return level;
#else
  return kQsaSimdScalar;
#endif
}

}  // namespace

QsaSimdLevel QsaPixelSimdLevel() { return QsaSimdLevel(std::min<int32_t>(ProcessorLevel(), gLimit)); }

void QsaLimitPixelSimdLevel(QsaSimdLevel level) { gLimit = std::clamp<int32_t>(level, kQsaSimdScalar, kQsaSimdAvx2); }
