/*
 * Searches for the minimum of a caller's function by three separate routes. SimplexMinimize uses
 * function values alone and moves the vertices of a simplex through SimplexTry.
 * DirectionSetMinimize and ConjugateGradientMinimize choose directions and pass each to
 * LineMinimize, which reduces the function to one of a single step t, brackets a minimum with
 * BracketMinimum and narrows it with BrentMinimum. LineMinimize overwrites both the point and the
 * direction, so its callers keep their own copy of a direction they need again.
 */
#include "engine/printer/scalar_minimizers.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kSimplexEvaluationLimit = 5000;
constexpr double kSimplexTiny = 1e-10;
constexpr int kSweepLimit = 200;
constexpr double kSweepTiny = 1e-25;
constexpr double kGradientTiny = 1e-18;
constexpr double kGolden = 1.618034;
constexpr double kGrowthLimit = 100.0;
constexpr double kParabolaTiny = 1e-20;
constexpr int kBrentIterationLimit = 100;
constexpr double kGoldenSection = 0.381966;
constexpr double kBrentAbsoluteTolerance = 2.220446049250313e-19;
constexpr double kLineTolerance = 1e-8;

double Square(double x) { return x * x; }

void CopyRow(const qsaMatrixG<double>& matrix, int row, qsaVectorG<double>& out) {
  for (int j = 0; j < matrix.Cols(); ++j) out[j] = matrix(row, j);
}

// The function along one line: start + t * direction.
struct Line {
  const qsaVectorG<double>& start;
  const qsaVectorG<double>& direction;
  qsaVectorG<double> probe;
  const ScalarObjective& f;
};

double LineFunction(double t, void* context) {
  auto* line = static_cast<Line*>(context);
  for (int j = 0; j < line->start.Size(); ++j) line->probe[j] = line->start[j] + t * line->direction[j];
  return line->f(line->probe);
}

struct SimplexRanks {
  int best, worst, nextWorst;
};

// The best vertex is the first of the smallest values.
SimplexRanks RankVertices(const qsaVectorG<double>& y) {
  // Worst and nextWorst start as two different vertices, and the test i != r.worst below keeps
  // them apart when the loop meets the worst one again. Values {3, 1, 2} give best 1, worst 0 and
  // nextWorst 2.
  SimplexRanks r{0, y[0] > y[1] ? 0 : 1, y[0] > y[1] ? 1 : 0};
  for (int i = 0; i < y.Size(); ++i) {
    if (y[i] < y[r.best]) r.best = i;
    if (y[i] > y[r.worst]) {
      r.nextWorst = r.worst;
      r.worst = i;
    } else if (y[i] > y[r.nextWorst] && i != r.worst) {
      r.nextWorst = i;
    }
  }
  return r;
}

void SwapIntoFirstRow(qsaMatrixG<double>& simplex, qsaVectorG<double>& values, int row) {
  std::swap(values[0], values[row]);
  for (int j = 0; j < simplex.Cols(); ++j) std::swap(simplex(0, j), simplex(row, j));
}

// Moves every vertex but the best halfway towards it and evaluates it.
void ShrinkTowards(qsaMatrixG<double>& simplex, qsaVectorG<double>& values, int best,
                   const ScalarObjective& f, qsaVectorG<double>& vertex) {
  for (int i = 0; i < simplex.Rows(); ++i) {
    if (i == best) continue;
    for (int j = 0; j < simplex.Cols(); ++j) simplex(i, j) = 0.5 * (simplex(i, j) + simplex(best, j));
    CopyRow(simplex, i, vertex);
    values[i] = f(vertex);
  }
}

}  // namespace

double CopySign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

void SimplexColumnSums(const qsaMatrixG<double>& simplex, qsaVectorG<double>& sums) {
  for (int j = 0; j < simplex.Cols(); ++j) {
    double sum = 0.0;
    for (int i = 0; i < simplex.Rows(); ++i) sum += simplex(i, j);
    sums[j] = sum;
  }
}

double SimplexTry(qsaMatrixG<double>& simplex, qsaVectorG<double>& values, qsaVectorG<double>& sums,
                  const ScalarObjective& f, int worst, double factor) {
  const int n = simplex.Cols();
  // The trial is (1 - factor) times the centroid of the other vertices plus factor times the worst
  // one. Because sums includes the worst vertex, f2 takes that share out again. With n = 2 and
  // factor -1, f1 is 1 and f2 is 2, so the trial is the other two vertices added up minus the
  // worst.
  const double f1 = (1.0 - factor) / n;
  const double f2 = f1 - factor;
  qsaVectorG<double> trial(n);
  for (int j = 0; j < n; ++j) trial[j] = sums[j] * f1 - simplex(worst, j) * f2;
  const double value = f(trial);
  if (value < values[worst]) {
    values[worst] = value;
    for (int j = 0; j < n; ++j) {
      // The difference must be taken before the row is overwritten; it keeps sums current without
      // adding up the columns again.
      sums[j] += trial[j] - simplex(worst, j);
      simplex(worst, j) = trial[j];
    }
  }
  return value;
}

void SimplexMinimize(qsaMatrixG<double>& simplex, qsaVectorG<double>& values, double ftol,
                     const ScalarObjective& f, int* evaluations) {
  const int n = simplex.Cols();
  *evaluations = 0;
  if (n < 1 || simplex.Rows() != n + 1) return;
  qsaVectorG<double> sums(n), vertex(n);
  SimplexColumnSums(simplex, sums);
  for (;;) {
    const SimplexRanks r = RankVertices(values);
    const double lo = values[r.best], hi = values[r.worst];
    if (2.0 * std::fabs(hi - lo) / (std::fabs(lo) + std::fabs(hi) + kSimplexTiny) < ftol) {
      SwapIntoFirstRow(simplex, values, r.best);
      return;
    }
    if (*evaluations >= kSimplexEvaluationLimit) return;
    *evaluations += 2;
    const double reflected = SimplexTry(simplex, values, sums, f, r.worst, -1.0);
    if (reflected <= values[r.best]) {
      // The reflected vertex already sits in row r.worst, so factor 2 moves it twice as far from
      // the centroid. It stays where it is if the longer step is no better.
      SimplexTry(simplex, values, sums, f, r.worst, 2.0);
    } else if (reflected >= values[r.nextWorst]) {
      const double before = values[r.worst];
      // The contraction starts from whatever the row holds now, which is the reflected vertex if
      // that beat the old worst. That is why before is read after the reflection and not taken
      // from hi.
      if (SimplexTry(simplex, values, sums, f, r.worst, 0.5) >= before) {
        ShrinkTowards(simplex, values, r.best, f, vertex);
        *evaluations += n;
        SimplexColumnSums(simplex, sums);
      }
    } else {
      // Two evaluations were counted in advance, but a reflection of middling value is kept
      // without a second try.
      --*evaluations;
    }
  }
}

void BracketMinimum(double* a, double* b, double* c, double* fa, double* fb, double* fc,
                    LineFunction1D f, void* context) {
  *fa = f(*a, context);
  *fb = f(*b, context);
  if (*fb > *fa) {
    std::swap(*a, *b);
    std::swap(*fa, *fb);
  }
  *c = *b + kGolden * (*b - *a);
  *fc = f(*c, context);
  while (*fb > *fc) {
    const double r = (*b - *a) * (*fb - *fc);
    const double q = (*b - *c) * (*fb - *fa);
    // u is the turning point of the parabola through a, b and c. The divisor keeps its sign but
    // not a size below 2e-20, so three points on a line give a distant u, which limit then caps,
    // instead of a division by zero. For (t - 5)^2 from a = 0 and b = 1, c is 2.618 and u is 5.
    double u = *b - ((*b - *c) * q - (*b - *a) * r) /
                        (2.0 * CopySign(std::max(std::fabs(q - r), kParabolaTiny), q - r));
    const double limit = *b + kGrowthLimit * (*c - *b);
    double fu;
    if ((*b - u) * (u - *c) > 0.0) {  // the parabola's minimum lies between b and c
      fu = f(u, context);
      // A value below f(c) closes the bracket as b, u, c, and one above f(b) closes it as a, b, u.
      // Anything between shows no minimum yet, so a golden step past c follows.
      if (fu < *fc) {
        *a = *b, *b = u, *fa = *fb, *fb = fu;
        return;
      }
      if (fu > *fb) {
        *c = u, *fc = fu;
        return;
      }
      u = *c + kGolden * (*c - *b);
      fu = f(u, context);
    } else if ((*c - u) * (u - limit) > 0.0) {  // between c and the growth limit
      fu = f(u, context);
      // Still falling at u, so the points move up by one and a further golden step is tried at
      // once. In the example of (t - 5)^2, b becomes 2.618, c 5 and u 8.854; the shift after the
      // branches then leaves the bracket 2.618, 5, 8.854.
      if (fu < *fc) {
        *b = *c, *c = u, u = *c + kGolden * (*c - *b);
        *fb = *fc, *fc = fu, fu = f(u, context);
      }
    } else if ((u - limit) * (limit - *c) >= 0.0) {
      u = limit;
      fu = f(u, context);
    } else {
      u = *c + kGolden * (*c - *b);
      fu = f(u, context);
    }
    *a = *b, *b = *c, *c = u;
    *fa = *fb, *fb = *fc, *fc = fu;
  }
}

namespace {

// Brent's search state: the bracket (a, b), the best point x, the second
// best w and the previous w, v, with their values.
struct BrentState {
  double a, b, x, w, v, fx, fw, fv;
  // d is the latest step and e the length the next parabolic step is measured against. Starting e
  // at 0 makes the first step a golden section.
  double d = 0.0, e = 0.0;
};

// The next step: parabolic through x, w, v when it is acceptable, else a
// golden section into the larger part of the bracket.
void ChooseBrentStep(BrentState& s, double tol1, double middle) {
  const double tol2 = 2.0 * tol1;
  if (std::fabs(s.e) > tol1) {
    const double r = (s.x - s.w) * (s.fx - s.fv);
    double q = (s.x - s.v) * (s.fx - s.fw);
    double p = (s.x - s.v) * q - (s.x - s.w) * r;
    q = 2.0 * (q - r);
    if (q > 0.0) p = -p;
    q = std::fabs(q);
    const double previous = s.e;
    s.e = s.d;
    // The step p / q must be shorter than half of previous and land strictly inside (a, b). With q
    // made positive beforehand, this is tested without dividing, and q = 0 is turned down here.
    if (!(std::fabs(p) >= std::fabs(0.5 * q * previous) || p <= q * (s.a - s.x) || p >= q * (s.b - s.x))) {
      s.d = p / q;
      const double u = s.x + s.d;
      if (u - s.a < tol2 || s.b - u < tol2) s.d = CopySign(tol1, middle - s.x);
      return;
    }
  }
  s.e = s.x >= middle ? s.a - s.x : s.b - s.x;
  s.d = kGoldenSection * s.e;
}

// The better of x and u stays inside the bracket (u on a tie) and the other becomes an end. A
// worse u can still replace w or v, which shape the next parabola; while those coincide with x or
// each other, u is taken whatever its value.
void TakeBrentPoint(BrentState& s, double u, double fu) {
  if (fu <= s.fx) {
    (u >= s.x ? s.a : s.b) = s.x;
    s.v = s.w, s.w = s.x, s.x = u;
    s.fv = s.fw, s.fw = s.fx, s.fx = fu;
    return;
  }
  (u < s.x ? s.a : s.b) = u;
  if (fu <= s.fw || s.w == s.x) {
    s.v = s.w, s.w = u;
    s.fv = s.fw, s.fw = fu;
  } else if (fu <= s.fv || s.v == s.x || s.v == s.w) {
    s.v = u;
    s.fv = fu;
  }
}

}  // namespace

double BrentMinimum(double a, double b, double c, LineFunction1D f, void* context, double tol,
                    double* xmin) {
  BrentState s{std::min(a, c), std::max(a, c), b, b, b, 0.0, 0.0, 0.0};
  s.fx = s.fw = s.fv = f(b, context);
  for (int iteration = 0; iteration < kBrentIterationLimit; ++iteration) {
    const double middle = 0.5 * (s.a + s.b);
    const double tol1 = tol * std::fabs(s.x) + kBrentAbsoluteTolerance;
    // Rearranged, this says that the farther end of the bracket is within 2 * tol1 of x. The
    // absolute part of tol1 keeps it above zero when x is 0.
    if (std::fabs(s.x - middle) <= 2.0 * tol1 - 0.5 * (s.b - s.a)) break;
    ChooseBrentStep(s, tol1, middle);
    const double u = std::fabs(s.d) >= tol1 ? s.x + s.d : s.x + CopySign(tol1, s.d);
    TakeBrentPoint(s, u, f(u, context));
  }
  *xmin = s.x;
  return s.fx;
}

double LineMinimize(qsaVectorG<double>& point, qsaVectorG<double>& direction, const ScalarObjective& f) {
  const int n = point.Size();
  qsaVectorG<double> start(n), along(n);
  start.CopyFrom(point);
  along.CopyFrom(direction);
  Line line{start, along, qsaVectorG<double>(n), f};
  double a = 0.0, b = 1.0, c, fa, fb, fc, t;
  BracketMinimum(&a, &b, &c, &fa, &fb, &fc, LineFunction, &line);
  const double value = BrentMinimum(a, b, c, LineFunction, &line, kLineTolerance, &t);
  for (int j = 0; j < n; ++j) {
    // Scaling the direction first makes the point move by exactly what the caller gets back: with
    // t = 0.5, {2, 4} becomes {1, 2}.
    direction[j] *= t;
    point[j] += direction[j];
  }
  return value;
}

void DirectionSetMinimize(qsaVectorG<double>& point, qsaMatrixG<double>& directions, double ftol,
                          int* iterations, double* value, const ScalarObjective& f) {
  const int n = point.Size();
  qsaVectorG<double> previous(n), direction(n), extrapolated(n);
  previous.CopyFrom(point);
  *value = f(point);
  for (*iterations = 1;; ++*iterations) {
    const double before = *value;
    int biggest = 0;
    double biggestDrop = 0.0;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) direction[j] = directions(j, i);
      const double start = *value;
      *value = LineMinimize(point, direction, f);
      if (start - *value > biggestDrop) biggestDrop = start - *value, biggest = i;
    }
    if (2.0 * (before - *value) <= ftol * (std::fabs(before) + std::fabs(*value)) + kSweepTiny) return;
    if (*iterations == kSweepLimit) return;
    for (int j = 0; j < n; ++j) {
      extrapolated[j] = 2.0 * point[j] - previous[j];
      direction[j] = point[j] - previous[j];
      previous[j] = point[j];
    }
    const double fe = f(extrapolated);
    if (fe >= before) continue;
    // With before 10, value 6, biggestDrop 3 and fe 4, t is 4 - 108 = -104 and the sweep's overall
    // direction is adopted. With biggestDrop 1 and fe 8 it is 108 - 4 = 104 and the old set stays.
    const double t = 2.0 * (before - 2.0 * *value + fe) * Square(before - *value - biggestDrop) -
                     biggestDrop * Square(before - fe);
    if (t >= 0.0) continue;
    *value = LineMinimize(point, direction, f);
    for (int j = 0; j < n; ++j) {
      // The direction with the biggest drop gives way because it is likely to be a large part of
      // the new one, and keeping both would push the columns towards linear dependence.
      directions(j, biggest) = directions(j, n - 1);
      directions(j, n - 1) = direction[j];
    }
  }
}

void ConjugateGradientMinimize(qsaVectorG<double>& point, double ftol, int* iterations, double* value,
                               const ScalarObjective& f, ScalarGradient gradient) {
  const int n = point.Size();
  qsaVectorG<double> g(n), h(n), xi(n);
  double fp = f(point);
  *value = fp;
  *iterations = 0;
  gradient(point, xi, f.context);
  for (int j = 0; j < n; ++j) xi[j] = h[j] = g[j] = -xi[j];
  for (int iteration = 1; iteration <= kSweepLimit; ++iteration) {
    double gg = 0.0;
    for (int j = 0; j < n; ++j) gg += g[j] * g[j];
    // Leaving here also keeps a zero gg out of the division for gamma.
    if (gg == 0.0) return;  // the gradient vanished: a stationary point
    *iterations = iteration;
    *value = LineMinimize(point, xi, f);
    if (2.0 * std::fabs(*value - fp) <= ftol * (std::fabs(*value) + std::fabs(fp) + kGradientTiny)) return;
    fp = *value;
    gradient(point, xi, f.context);
    double dgg = 0.0;
    // g still holds the negated old gradient and xi now the new one, so each term is (new - old) *
    // new. The previous direction comes from h, because LineMinimize has rescaled xi and the
    // gradient call has overwritten it.
    for (int j = 0; j < n; ++j) dgg += (xi[j] + g[j]) * xi[j];
    const double gamma = dgg / gg;
    for (int j = 0; j < n; ++j) {
      g[j] = -xi[j];
      h[j] = g[j] + gamma * h[j];
      xi[j] = h[j];
    }
  }
}
