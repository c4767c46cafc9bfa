#pragma once
// The vector instructions the pixel loops use: SSE2 on every x86-64
// processor, AVX2 where the processor has it, plain C++ elsewhere.  Every
// level gives the same pixels.
#include <cstdint>

enum QsaSimdLevel : int32_t {
  kQsaSimdScalar = 0,
  kQsaSimdSse2 = 1,
  kQsaSimdAvx2 = 2,
};

// The level the pixel loops use: the best of this processor lowered to
// the limit, or without a limit the one it is best served by (SSE2 where
// its AVX2 gathers are slow).
QsaSimdLevel QsaPixelSimdLevel();
// Tests and benchmarks compare the levels: the pixel loops use at most
// level from now on (kQsaSimdAvx2: the processor's best).
void QsaLimitPixelSimdLevel(QsaSimdLevel level);
