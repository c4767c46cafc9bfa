#include "cmm/transform/simd_level.h"

#include <algorithm>
#include <atomic>

namespace {

// No limit set: the level the processor is best served by.
constexpr int32_t kNoLimit = -1;
std::atomic<int32_t> gLimit{kNoLimit};

QsaSimdLevel ProcessorLevel() {
#if defined(__x86_64__) || defined(_M_X64)
  static const QsaSimdLevel level = __builtin_cpu_supports("avx2") ? kQsaSimdAvx2 : kQsaSimdSse2;
  return level;
#else
  return kQsaSimdScalar;
#endif
}

// AVX2 serves only the table loops that gather, which AMD's processors
// before family 19h gather slowly: the SSE2 loops are faster there.
QsaSimdLevel PreferredLevel() {
#if defined(__x86_64__) || defined(_M_X64)
  static const bool slowGathers = __builtin_cpu_is("amdfam15h") || __builtin_cpu_is("amdfam17h");
  if (ProcessorLevel() == kQsaSimdAvx2 && slowGathers) return kQsaSimdSse2;
#endif
  return ProcessorLevel();
}

}  // namespace

QsaSimdLevel QsaPixelSimdLevel() {
  const int32_t limit = gLimit;
  if (limit == kNoLimit) return PreferredLevel();
  return QsaSimdLevel(std::min<int32_t>(ProcessorLevel(), limit));
}

void QsaLimitPixelSimdLevel(QsaSimdLevel level) { gLimit = std::clamp<int32_t>(level, kQsaSimdScalar, kQsaSimdAvx2); }
