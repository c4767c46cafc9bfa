#pragma once
// Conjugate gradients for A x = b with A symmetric and positive definite,
// given only as its product with a vector: apply(d, q) sets q = A d.
#include <cstddef>
#include <vector>

inline double TsmDot(const std::vector<double>& a, const std::vector<double>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
  return sum;
}

// x moves from its present value; r is b - A x there.  Stops after steps
// steps or once r . r is at most stop.
template <class Apply>
void TsmSolveConjugateGradients(const Apply& apply, std::vector<double>& x, std::vector<double> r, int steps,
                                double stop) {
  std::vector<double> d = r, q(x.size(), 0.0);
  double rr = TsmDot(r, r);
  for (int step = 0; step < steps && rr > stop; ++step) {
    apply(d, q);
    const double alpha = rr / TsmDot(d, q);
    for (size_t i = 0; i < x.size(); ++i) {
      x[i] += alpha * d[i];
      r[i] -= alpha * q[i];
    }
    const double next = TsmDot(r, r);
    for (size_t i = 0; i < d.size(); ++i) d[i] = r[i] + next / rr * d[i];
    rr = next;
  }
}
