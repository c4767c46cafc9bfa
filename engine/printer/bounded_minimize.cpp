// Function::Minimize: damped Gauss-Newton steps with an active set of
// frozen variables, a bound-limited step length and step halving.
#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/printer/vector_function.h"

namespace {

// A ratio of the step below this freezes a variable at its bound, and a
// step scaled by less than this is not taken at all; a variable that lands
// closer than this to 0 becomes exactly 0.
constexpr double kNegligible = 1e-6;
// Relative slack of the sum bounds when the start point is moved inside.
constexpr double kSumSlack = 1e-6;
constexpr double kNoSumBound = -1.0;

}  // namespace

// The arguments of one call and the state that its iterations share.
struct Function::Call {
  const double* targets;
  int m;
  const double* weights;
  double* x;
  int n;
  bool* isFree;
  const double* lower;
  const double* upper;
  double minSum, maxSum;
  double relStep;
  const double* steps;
  double* cost;
  int maxIter;
  double stepTol, resTol;
  bool useStepTest, stopAtZero;
  int exemptIndex;
  bool ramp, adaptSteps, absoluteStepTest, clipEach;

  bool hasMin = false, hasMax = false;
  int k = 0;                 // free variables
  bool fixedSum = false;     // the sum stays where it is
  int eliminated = -1;       // the variable that carries the fixed sum
  int rememberedBlock = -1;  // the variable that stopped the previous step
  bool sumMark = false;      // the previous step was stopped by a sum bound
  double alpha = 1.0;        // fraction of the step that stays inside the bounds
  int blocking = -1;         // the variable that limits this step
  bool limited = false;
  bool limitedBySum = false;
  double trialCost = 0.0;

  int FirstFree() const {
    for (int i = 0; i < n; ++i) {
      if (isFree[i]) return i;
    }
    return -1;
  }
  void Freeze(int i) {
    if (i >= 0 && isFree[i]) {
      isFree[i] = false;
      --k;
    }
  }
  void Clamp(int i) { x[i] = std::min(upper[i], std::max(lower[i], x[i])); }
  bool SumInside(double sum) const {
    return (!hasMin || sum >= minSum - kSumSlack * std::fabs(minSum)) &&
           (!hasMax || sum <= maxSum + kSumSlack * std::fabs(maxSum));
  }
  // Walks over all variables, each taking up what the sum lacks within its
  // bounds, until the sum lies inside its bounds; false when it never does.
  bool BringSumInside() {
    double sum = QsaVectorSum(n, x);
    double target;
    if (hasMin && minSum > sum) {
      target = minSum;
    } else if (hasMax && maxSum < sum) {
      target = maxSum;
    } else {
      return true;
    }
    for (int i = 0; i < n; ++i) {
      x[i] += target - sum;
      Clamp(i);
      sum = QsaVectorSum(n, x);
      if (SumInside(sum)) return true;
    }
    return false;
  }
};

int Function::Minimize(const double* targets, int m, const double* weights, double* x, int n,
                       bool* isFree, const double* lower, const double* upper, double minSum,
                       double maxSum, double relStep, const double* steps, double* cost, int maxIter,
                       double stepTol, double resTol, bool useStepTest, bool* done, bool stopAtZero,
                       int exemptIndex, bool ramp, bool adaptSteps, bool absoluteStepTest,
                       bool clipEach) {
  *done = false;
  Call call{targets, m,       weights,     x,      n,         isFree,     lower,
            upper,   minSum,  maxSum,      relStep, steps,    cost,       maxIter,
            stepTol, resTol,  useStepTest, stopAtZero, exemptIndex, ramp, adaptSteps,
            absoluteStepTest, clipEach};
  call.hasMin = minSum != kNoSumBound;
  call.hasMax = maxSum != kNoSumBound;
  for (int i = 0; i < n; ++i) call.Clamp(i);
  if (!call.BringSumInside()) return kMinimizeSumUnreachable;
  for (int i = 0; i < n; ++i) call.k += isFree[i] ? 1 : 0;
  call.fixedSum = call.hasMin && call.hasMax && minSum == maxSum;
  if (call.fixedSum) call.eliminated = call.FirstFree();
  QsaVectorCopy(n, steps, diffSteps_.data());
  const int code = RunIterations(call);
  *done = code == kMinimizeFinished || code == kMinimizeIterationLimit;
  return code;
}

int Function::RunIterations(Call& call) {
  for (int iteration = 1; iteration <= call.maxIter + 1; ++iteration) {
    QsaVectorCopy(call.n, call.x, previousPoint_.data());
    FillJacobian(call);
    if (!SolveNormalEquations(call)) return kMinimizeSingular;
    ShapeStep(call, iteration);
    LimitStep(call);
    ApplyLimit(call);
    bool stop = false;
    const int code = LineSearch(call, &stop);
    if (stop) return code;
  }
  return kMinimizeIterationLimit;
}

// The weighted Jacobian at the previous point (m rows by k packed columns)
// and the values there.
void Function::FillJacobian(Call& call) {
  const int n = call.n;
  if (!call.fixedSum &&
      Jacobian(previousPoint_.data(), previousValues_.data(), analyticJacobian_.data()) == 0) {
    for (int j = 0; j < call.m; ++j) {
      int c = 0;
      for (int i = 0; i < n; ++i) {
        if (call.isFree[i]) weightedJacobian_[j * call.k + c++] = call.weights[j] * analyticJacobian_[j * n + i];
      }
    }
    return;
  }
  Evaluate(previousPoint_.data(), previousValues_.data(), call.m);
  FillNumericJacobian(call);
}

// Forward columns (backward at an upper bound).  With a fixed sum the
// eliminated variable leaves the free set, and each column is the
// derivative along raising its variable and lowering the eliminated one.
void Function::FillNumericJacobian(Call& call) {
  const int m = call.m;
  const bool eliminate = call.fixedSum && call.eliminated >= 0;
  if (eliminate) {
    NumericColumn(previousPoint_.data(), call.n, previousValues_.data(), m, call.relStep,
                  diffSteps_.data(), call.eliminated, eliminatedColumn_.data(), false);
    call.Freeze(call.eliminated);
  }
  int c = 0;
  for (int i = 0; i < call.n; ++i) {
    if (!call.isFree[i]) continue;
    const bool backward = !call.fixedSum && previousPoint_[i] + diffSteps_[i] > call.upper[i];
    NumericColumn(previousPoint_.data(), call.n, previousValues_.data(), m, call.relStep,
                  diffSteps_.data(), i, column_.data(), backward);
    for (int j = 0; j < m; ++j) {
      const double slope = column_[j] - (eliminate ? eliminatedColumn_[j] : 0.0);
      weightedJacobian_[j * call.k + c] = call.weights[j] * slope;
    }
    ++c;
  }
}

// Solves the normal equations for the packed step and spreads it over the
// variables; false for a singular normal matrix.
bool Function::SolveNormalEquations(Call& call) {
  const int m = call.m;
  const int k = call.k;
  OptNormalMatrix(weightedJacobian_.data(), m, k, normalMatrix_.data());
  Residual(weightedResidual_.data(), call.targets, previousValues_.data(), m);
  QsaVectorMul(m, weightedResidual_.data(), call.weights, weightedResidual_.data());
  OptTransposeTimes(weightedJacobian_.data(), m, k, weightedResidual_.data(), gradient_.data());
  bool singular = false;
  OptSolveLinear(gradient_.data(), normalMatrix_.data(), step_.data(), k, &singular, rowOrder_.data(),
                 rhsOrder_.data());
  if (singular) return false;
  int c = 0;
  for (int i = 0; i < call.n; ++i) fullStep_[i] = call.isFree[i] ? step_[c++] : 0.0;
  return true;
}

// Adapts the difference steps, damps early steps when ramping, and gives
// the eliminated variable of a fixed sum its share of the step.
void Function::ShapeStep(Call& call, int iteration) {
  const int n = call.n;
  if (call.adaptSteps) {
    const double tenth = 0.1 * QsaVectorNorm(call.k, step_.data());
    for (int i = 0; i < n; ++i) {
      diffSteps_[i] = tenth > call.steps[i] ? call.steps[i] : std::max(tenth, 0.001);
    }
  }
  const int half = call.maxIter / 2;
  if (call.ramp && iteration < half) {
    QsaVectorScale(n, fullStep_.data(), static_cast<double>(iteration) / half, fullStep_.data());
  }
  if (call.fixedSum && call.eliminated >= 0) {
    fullStep_[call.eliminated] = -QsaVectorSum(n, fullStep_.data());
    call.isFree[call.eliminated] = true;
    ++call.k;
  }
}

// Takes the full step and finds the fraction alpha of it that keeps every
// variable, and outside a fixed sum the sum, inside its bounds.  A variable
// on its bound and pushed outward freezes at once.
void Function::LimitStep(Call& call) {
  call.alpha = 1.0;
  call.blocking = -1;
  call.limitedBySum = false;
  for (int i = 0; i < call.n; ++i) {
    if (!call.isFree[i]) continue;
    call.x[i] = previousPoint_[i] + fullStep_[i];
    if (call.x[i] >= call.lower[i] && call.x[i] <= call.upper[i]) continue;
    const double bound = call.x[i] < call.lower[i] ? call.lower[i] : call.upper[i];
    const double ratio = (bound - previousPoint_[i]) / fullStep_[i];
    if (ratio <= call.alpha) {
      call.alpha = ratio;
      call.blocking = i;
    }
    if (ratio < kNegligible) call.Freeze(i);
  }
  if (call.fixedSum || !(call.hasMin || call.hasMax)) return;
  const double newSum = QsaVectorSum(call.n, call.x);
  const double oldSum = QsaVectorSum(call.n, previousPoint_.data());
  double ratio = call.alpha;
  if (call.hasMin && newSum < call.minSum) {
    ratio = (call.minSum - oldSum) / (newSum - oldSum);
  } else if (call.hasMax && newSum > call.maxSum) {
    ratio = (call.maxSum - oldSum) / (newSum - oldSum);
  }
  if (ratio < call.alpha) {
    call.alpha = ratio;
    call.limitedBySum = true;
  }
}

// Cuts a limited step back: to nothing when the fraction is negligible,
// otherwise scaled by it or clipped component by component.
void Function::ApplyLimit(Call& call) {
  call.limited = call.alpha < 1.0;
  if (!call.limited) return;
  const int n = call.n;
  if (call.alpha < kNegligible) {
    call.alpha = 0.0;
    QsaVectorFill(n, fullStep_.data(), 0.0);
    QsaVectorCopy(n, previousPoint_.data(), call.x);
    return;
  }
  for (int i = 0; i < n; ++i) {
    if (!call.isFree[i]) continue;
    double& s = fullStep_[i];
    if (!call.clipEach) {
      s *= call.alpha;
    } else if (call.lower[i] - previousPoint_[i] > s) {
      s = call.lower[i] - previousPoint_[i];
    } else if (s > call.upper[i] - previousPoint_[i]) {
      s = call.upper[i] - previousPoint_[i];
    }
    call.x[i] = previousPoint_[i] + s;
    if (std::fabs(call.x[i]) < kNegligible) call.x[i] = 0.0;
  }
}

void Function::EvaluateTrial(Call& call) {
  const int m = call.m;
  Evaluate(call.x, trialValues_.data(), m);
  Residual(trialResidual_.data(), trialValues_.data(), call.targets, m);
  QsaVectorMul(m, trialResidual_.data(), call.weights, trialResidual_.data());
  call.trialCost = QsaVectorNormSq(m, trialResidual_.data());
  if (call.cost) *call.cost = call.trialCost;
}

bool Function::Converged(Call& call) {
  if (call.useStepTest) {
    for (int i = 0; i < call.n; ++i) {
      if (!call.isFree[i]) continue;
      const double s = std::fabs(fullStep_[i]);
      const bool small =
          s <= call.stepTol || (!call.absoluteStepTest && s <= call.stepTol * std::fabs(previousPoint_[i]));
      if (!small) return false;
    }
    return true;
  }
  Residual(valueChange_.data(), trialValues_.data(), previousValues_.data(), call.m);
  QsaVectorMul(call.m, valueChange_.data(), call.weights, valueChange_.data());
  return QsaVectorNormSq(call.m, valueChange_.data()) < call.resTol || call.trialCost < call.resTol;
}

void Function::HalveStep(Call& call) {
  for (int i = 0; i < call.n; ++i) {
    fullStep_[i] *= 0.5;
    if (call.isFree[i]) call.x[i] = previousPoint_[i] + fullStep_[i];
  }
  call.limited = false;
}

// Evaluates the trial point and halves a worse step until it improves or
// the iteration converges.  stop tells whether the call ends with the code.
int Function::LineSearch(Call& call, bool* stop) {
  const double startCost = QsaVectorNormSq(call.m, weightedResidual_.data());
  for (;;) {
    EvaluateTrial(call);
    const bool worse = call.trialCost > startCost;
    if (!call.limited && Converged(call)) {
      if (worse) {
        QsaVectorCopy(call.n, previousPoint_.data(), call.x);
        EvaluateTrial(call);
      }
      *stop = true;
      return kMinimizeFinished;
    }
    const bool moving = std::any_of(fullStep_.begin(), fullStep_.end(), [](double s) { return s != 0.0; });
    if (worse && moving) {
      HalveStep(call);
      continue;
    }
    if (!call.limited) {
      call.rememberedBlock = -1;
      call.sumMark = false;
      return kMinimizeFinished;
    }
    return SettleLimitedStep(call, stop);
  }
}

// A step stopped by a sum bound twice in a row fixes the sum; a variable
// that stops the step twice in a row (or with nothing of the step left)
// freezes.  The call ends when too few free variables remain.
int Function::SettleLimitedStep(Call& call, bool* stop) {
  if (call.limitedBySum) {
    if (!call.sumMark && call.alpha != 0.0) {
      call.sumMark = true;
    } else {
      call.fixedSum = true;
      call.eliminated = call.FirstFree();
    }
    call.rememberedBlock = -1;
  } else {
    const int b = call.blocking;
    if (b == call.rememberedBlock || call.alpha == 0.0) {
      if (call.alpha > 0.0) call.Freeze(b);
      if (call.fixedSum) call.eliminated = call.FirstFree();
      if (call.stopAtZero && b >= 0 && b != call.exemptIndex && call.x[b] == 0.0) {
        *stop = true;
        return kMinimizeStoppedAtZero;
      }
    } else {
      call.rememberedBlock = b;
    }
    call.sumMark = false;
  }
  const bool enoughFree = call.fixedSum ? call.k > 1 : call.k > 0;
  if (!enoughFree) *stop = true;
  return kMinimizeFinished;
}
