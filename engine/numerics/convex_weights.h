#pragma once
// Weights of the mixture of a few known colours that comes closest to a
// target.  Given m difference vectors v_j (corner j minus the target, n
// values each, stored vector after vector), the weights w_j with sum 1
// (optionally non-negative) that make |sum_j w_j v_j| smallest.
#include "framework/core/status.h"

// Exact affine solution first, then a projected inverse-distance estimate,
// then a cyclic line search over the corners until the squared norm is
// below tolerance.  squaredNorm is optional.
QsaStatus QsaConvexWeights(int n, int m, const double* vectors, double* weights, double tolerance,
                           double* squaredNorm, bool nonNegative);

// Weights with sum 1 minimising the norm; 20003 when m > n + 1.
QsaStatus QsaAffineWeights(int n, int m, const double* vectors, double* weights, double* squaredNorm);

// Inverse-distance prior corrected so that the mix vanishes; the weights
// stay untouched when the bordered matrix is singular (its status).
QsaStatus QsaProjectedPriorWeights(int n, int m, const double* vectors, double* weights,
                                   double* squaredNorm);

// Cyclic line search from initialWeights (or inverse-distance weights when
// absent); at most 100 passes.
QsaStatus QsaRefineConvexWeights(int n, int m, const double* vectors, const double* initialWeights,
                                 double* weights, double tolerance, double* squaredNorm,
                                 bool nonNegative);

// w_j = 1 / |v_j|^power (power <= 0 means 2), normalised; a target on corner
// j gives the unit weight e_j (squaredNorm then left alone).  Status 0.
QsaStatus QsaInverseDistanceWeights(int n, int m, const double* vectors, double power,
                                    double* squaredNorm, double* weights);

// Clears weights not above 0, then scales them to sum 1 (1/m each when the
// sum is about 0).
void QsaNormalizeConvexWeights(int m, double* weights);

// combination = sum_j w_j v_j and its squared norm, each optional;
// 21002 without work memory.
QsaStatus QsaCombineVectors(int n, int m, const double* vectors, const double* weights,
                            double* combination, double* squaredNorm);
