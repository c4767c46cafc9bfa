#pragma once
// Unconstrained minimisers of a scalar function of n variables: the
// Nelder-Mead downhill simplex, Powell's direction-set method and the
// Polak-Ribiere conjugate-gradient method; the last two share a line
// minimisation of golden-section bracketing and Brent's parabolic
// interpolation.  None of them reports failure: the iteration and
// evaluation limits end a search quietly with the point reached.
//
// Every function and gradient takes the caller's context, and the line
// minimisation keeps its state on the stack of one call, so searches are
// reentrant and never see anything of an earlier one.
#include "colorlib/numeric/shared_matrix.h"

using ScalarFunction = double (*)(const qsaVectorG<double>& x, void* context);
using ScalarGradient = void (*)(const qsaVectorG<double>& x, qsaVectorG<double>& gradient, void* context);
using LineFunction1D = double (*)(double t, void* context);

// A scalar function with its context.
struct ScalarObjective {
  ScalarFunction function;
  void* context;
  double operator()(const qsaVectorG<double>& x) const { return function(x, context); }
};

// |a| with the sign of b (b >= 0 gives +|a|).
double CopySign(double a, double b);

// Sum of each coordinate over the n + 1 vertices (rows) of the simplex.
void SimplexColumnSums(const qsaMatrixG<double>& simplex, qsaVectorG<double>& sums);
// Moves the worst vertex through the opposite face by the factor (-1
// reflects, 2 expands, 0.5 contracts) and keeps the trial vertex when it is
// better than the worst; answers the trial value either way.
double SimplexTry(qsaMatrixG<double>& simplex, qsaVectorG<double>& values, qsaVectorG<double>& sums,
                  const ScalarObjective& f, int worst, double factor);
// Nelder-Mead on an (n + 1) x n simplex with its n + 1 values.  Converged
// when the relative spread of the values is below ftol; row 0 then holds
// the best vertex.  After 5000 evaluations it returns with the simplex as
// it stands.
void SimplexMinimize(qsaMatrixG<double>& simplex, qsaVectorG<double>& values, double ftol,
                     const ScalarObjective& f, int* evaluations);

// Brackets a minimum from a and b: on return f(b) is below f(a) and f(c).
void BracketMinimum(double* a, double* b, double* c, double* fa, double* fb, double* fc,
                    LineFunction1D f, void* context);
// Brent's method inside the bracket (a, b, c); answers the smallest value
// found and its abscissa in xmin.
double BrentMinimum(double a, double b, double c, LineFunction1D f, void* context, double tol,
                    double* xmin);
// Moves point to the minimum along direction, which becomes the actual
// displacement; answers the minimum value.
double LineMinimize(qsaVectorG<double>& point, qsaVectorG<double>& direction, const ScalarObjective& f);

// Powell's method from point along the columns of directions (n x n,
// updated).  iterations receives the sweeps run (at most 200), value the
// function at the returned point.
void DirectionSetMinimize(qsaVectorG<double>& point, qsaMatrixG<double>& directions, double ftol,
                          int* iterations, double* value, const ScalarObjective& f);
// Polak-Ribiere from point with the given gradient (at most 200
// iterations); stops where the gradient is exactly zero.
void ConjugateGradientMinimize(qsaVectorG<double>& point, double ftol, int* iterations, double* value,
                               const ScalarObjective& f, ScalarGradient gradient);
