#pragma once
// Basis functions of the device-model fits: each takes a pointer to one
// input point (x, y, z and, for four-channel devices, w) and returns a
// double.  The saturating curves s1 and s2 are the colour library's model
// terms; the products and signed squares are the engine's own.
#include "colorlib/numeric/numeric_kernel.h"

using QsaBasisFunction = QsaTermFunction;

constexpr int kQsaBasisTable3Count = 19;
constexpr int kQsaBasisTable4Count = 30;

// Three inputs: 1, x, y, z, s1(x), s1(y), s1(z), s2(x), s2(y), s2(z),
// s1(x+y), s1(x+z), s1(y+z), s2(x+y), s2(x+z), s2(y+z), s1(x+y+z),
// s2(x+y+z), x y z (the colour library's saturating term table).
extern const QsaBasisFunction* const QsaBasisTable3;
// Four inputs: 1, x, y, z, w, x y, x z, x w, y z, y w, z w, x y z, x y w,
// x z w, y z w, x y z w, then the fourteen saturating terms s1(x) .. s2(x+y+z).
extern const QsaBasisFunction QsaBasisTable4[kQsaBasisTable4Count];

// Members the builders combine into lists of their own.
double QsaBasisW(const double* p);
double QsaBasisSignedSquareX(const double* p);  // x |x|
double QsaBasisSignedSquareY(const double* p);
double QsaBasisSignedSquareZ(const double* p);
double QsaBasisXY(const double* p);
double QsaBasisXZ(const double* p);
double QsaBasisYZ(const double* p);
double QsaBasisXW(const double* p);
double QsaBasisYW(const double* p);
double QsaBasisZW(const double* p);
double QsaBasisXYZ(const double* p);
double QsaBasisXYW(const double* p);
double QsaBasisXZW(const double* p);
double QsaBasisYZW(const double* p);
double QsaBasisXYZW(const double* p);
