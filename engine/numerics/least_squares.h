#pragma once
// Linear least-squares kernels of the device-model fits.  A design matrix of
// m basis vectors over N samples is stored basis by basis (element (j, g) at
// j * N + g); a coefficient matrix of n outputs and m basis functions output
// by output (coefficient (i, j) at i * m + j).
#include "engine/numerics/basis_functions.h"
#include "framework/core/status.h"

// Most coefficients of a projection, outputs of a series, and values per
// input point or target of the regression driver.
constexpr int kQsaLeastSquaresMax = 32;

// dot(a, b) / (|a| |b|); 0 when |a| |b| is not above 1.2e-6.
double QsaVectorCosine(int n, const double* a, const double* b);

// Divides every weight by the largest (the maximum starts at 0); every
// weight becomes 1 when that maximum is below 1.2e-6.
void QsaNormalizeWeightsToMax(double* weights, int n);

// Coefficients of m basis vectors X fitted to the N values y with optional
// sample weights w (null for none; non-negative, else 20003).  The weighted
// design is reduced to a triangle by orthogonal reflections and solved
// through the triangle's singular value decomposition: the system is
// singular (20104) when the smallest singular value is not above 1e-10
// times the largest, whatever the scale of the entries.  With
// dropOnFailure the last basis vector is dropped (coefficient 0) until the
// system can be solved.  useFallback is accepted and not used: the
// decomposition needs no second solver.  21002 without work memory.
QsaStatus QsaWeightedLeastSquares(int m, int N, const double* X, const double* y, const double* w,
                                  double* coef, bool useFallback, bool dropOnFailure);

// As above, but when the full basis cannot be solved, searches the subsets
// that leave out k = 1, 2, ... basis vectors (in lexicographic order) for
// the first solvable one; left-out coefficients are 0.  coef holds m values.
QsaStatus QsaLeastSquaresDroppingBasis(int m, int N, const double* X, const double* y,
                                       const double* w, double* coef);

// Unweighted fit of y on m <= 32 basis vectors, solved as above:
// fitted (N values; y itself when N = m) and coef (m values) are each
// optional.  20003 for fewer samples than coefficients or more than 32
// coefficients, 20104 for a singular basis, 21002 without work memory.
QsaStatus QsaLeastSquaresProjection(int N, int m, const double* X, const double* y,
                                    double* fitted, double* coef);

// out[i] = sum_j coefficients[i * m + j] * table[j](point), i < n <= 32.
QsaStatus QsaEvaluateBasisSeries(int m, const QsaBasisFunction* table, const double* coefficients,
                                 const double* point, int n, double* out);

using QsaFitInputCallback = QsaStatus (*)(int sample, double* point, void* context);
using QsaFitTargetCallback = QsaStatus (*)(int sample, double* target, void* context);
using QsaFitWeightCallback = double (*)(int sample, int output, const double* point,
                                        const double* target, void* context);

// Fits one coefficient row per output (n <= 32) over N samples fetched
// through the callbacks.  With m = 3 and sumConstraint (n values) only two
// coefficients are free and each row sums to its constraint.  residual
// (optional) receives the summed squared distance of the fitted series from
// the targets; weightPoint (optional) replaces the input point passed to
// getWeight.  inputCount is passed through and not used.
QsaStatus QsaFitBasisFunctions(int N, int inputCount, QsaFitInputCallback getInput,
                               void* inputContext, int n, QsaFitTargetCallback getTarget,
                               void* targetContext, QsaFitWeightCallback getWeight,
                               void* weightContext, int m, const QsaBasisFunction* table,
                               double* coef, double* residual, const double* sumConstraint,
                               const double* weightPoint);
