#pragma once
// Singular value decomposition by Golub-Kahan-Reinsch (Householder
// bidiagonalisation, then implicitly shifted QR sweeps), the pseudo-inverse
// built on it, and the condition number of a matrix.
#include "colorlib/numeric/shared_matrix.h"
#include "framework/core/status.h"

// sqrt(a^2 + b^2) without overflow or destructive underflow.
double QsaHypot(double a, double b);

// A = U diag(w) V^T for an m x n row-major matrix a, which is replaced by U
// (m x n); w receives n non-negative, unsorted singular values, v the n x n
// matrix V.  A value that has not converged after 30 QR sweeps is accepted
// as it stands.  21002 without work memory, 20003 for a missing array or a
// size not above 0.
QsaStatus QsaSvdDecompose(int m, int n, double* a, double* w, double* v);

// The n x m pseudo-inverse of an m x n matrix (m >= n, else 20003):
// singular values not above 1e-5 times the largest count as 0.  a is
// overwritten by the decomposition.  21002 without work memory.
QsaStatus QsaPseudoInverse(int m, int n, double* a, double* inverse);

// The decomposition on the matrix template: A (m x n) is replaced by U, w
// becomes the n singular values and V the n x n matrix.  The status of
// reshaping w or V (2001 for a shared buffer), else that of the kernel.
QsaStatus QsaSingularValueDecomposition(qsaMatrixG<double>& A, qsaVectorG<double>& w, qsaMatrixG<double>& V);

// Largest over smallest of the min(m, n) singular values of a copy of the
// matrix; -1 when the decomposition fails, the matrix is empty, or the
// smallest value is below 1e-6 times the largest.
double QsaConditionNumber(const qsaMatrixCtG<double>& matrix);
