#pragma once
// Weighted cubic smoothing-spline fit of noisy, irregularly spaced points:
// the natural cubic spline S minimising
//   sum_i w[i] (y[i] - S(x[i]))^2 + integral of S''(x)^2 dx,
// and the banded LU decomposition without pivoting that solves its
// pentadiagonal system.
#include "framework/core/status.h"

// n + 1 points (n >= 6 intervals, x strictly increasing, every w > 0).
// On [x[i], x[i+1]]: S = a[i] + b[i] t + c[i] t^2 + d[i] t^3, t = x - x[i].
// a, b, c, d each hold n + 1 doubles (c[0] = c[n] = 0; b[n] is work space).
// 20103 for fewer than six intervals, non-increasing abscissae or a weight
// not above 0; 20102 for a vanishing pivot; 21002 without work memory.
QsaStatus QsaSmoothingSplineFit(int n, const double* x, const double* y, const double* w,
                                double* a, double* b, double* c, double* d);

// In-place LU (Doolittle) of an n x n band matrix stored full, row-major,
// addressed only inside the band.  20102 when a pivot of the first n - 1
// columns is below 1.2e-7 in magnitude.
QsaStatus QsaBandLUDecompose(double* matrix, int n, int lowerWidth, int upperWidth);

// Solves with the factors of QsaBandLUDecompose; the solution replaces rhs.
// 20103 for n below 3.
QsaStatus QsaBandLUSolve(int n, int lowerWidth, int upperWidth, const double* factors,
                         double* rhs);
