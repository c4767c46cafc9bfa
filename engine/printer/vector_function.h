#pragma once
// A vector-valued function of n variables with m components, and its bounded
// least-squares optimiser: a damped Gauss-Newton method with an active set.
// Variables that run into a bound twice in a row are frozen for the rest of
// the call, a step is cut back at the first bound it would cross, a worse
// step is halved until it improves, and the Jacobian is taken by finite
// differences whenever the function cannot supply it.  The sum of the
// variables may be held inside a second interval; equal sum bounds keep the
// sum fixed by eliminating one variable.
//
// Matrices are row-major plain arrays: a Jacobian of m rows by n columns
// holds the derivative of component j by variable i at j * n + i.
#include <vector>

// Result codes of Function::Minimize.
enum MinimizeStatus : int {
  kMinimizeFinished = 0,       // converged, or too few free variables remain
  kMinimizeIterationLimit = 1,
  kMinimizeSingular = 2,       // the normal matrix is singular
  kMinimizeSumUnreachable = 3, // the start cannot be brought inside the sum bounds
  kMinimizeStoppedAtZero = 4,  // a blocking variable froze at exactly 0
};

class Function {
 public:
  // Sizes the optimiser's working storage once; a call never allocates.
  Function(int n, int m);
  virtual ~Function() = default;
  Function(const Function&) = delete;
  Function& operator=(const Function&) = delete;

  // Component j at x; 0 here.
  virtual double Value(int j, const double* x);
  // f[j] = Value(j, x) for j < m.
  virtual void Evaluate(const double* x, double* f, int m);
  // 0 when f (all m components at x) and J (m x n) were filled; any other
  // answer asks for finite differences and leaves f and J unread.  -1 here.
  virtual int Jacobian(const double* x, double* f, double* J);
  // out[j] = a[j] - b[j].
  virtual void Residual(double* out, const double* a, const double* b, int m);

  // Brings the weighted components close to the targets: minimises
  // sum_j (weights[j] (f_j(x) - targets[j]))^2 with lower <= x <= upper and,
  // where given (exactly -1 means none), minSum <= sum(x) <= maxSum.  Only the
  // variables marked in isFree move; frozen ones are cleared there, so the
  // caller refills it before every call.  steps are the absolute
  // finite-difference steps (and the cap of adapted ones), relStep the
  // relative one.  cost receives the weighted squared distance whenever a
  // point is evaluated.  Up to maxIter + 1 iterations run.  useStepTest
  // converges when every step is within stepTol (absolute, or relative to
  // the variable unless absoluteStepTest); otherwise on a change or cost
  // below resTol.  stopAtZero asks for code 4 when a variable other than
  // exemptIndex freezes at exactly 0; ramp damps the steps during the first
  // half of the iterations; adaptSteps shrinks the difference steps with the
  // step length; clipEach clips each component at a bound instead of scaling
  // the whole step.  Answers a MinimizeStatus; done is set on codes 0 and 1.
  int Minimize(const double* targets, int m, const double* weights, double* x, int n, bool* isFree,
               const double* lower, const double* upper, double minSum, double maxSum, double relStep,
               const double* steps, double* cost, int maxIter, double stepTol, double resTol,
               bool useStepTest, bool* done, bool stopAtZero, int exemptIndex, bool ramp,
               bool adaptSteps, bool absoluteStepTest, bool clipEach);

  // One finite-difference column of the Jacobian at x (values f): the
  // variable i moves by h = max(|x[i]| relStep, diffSteps[i]), backwards
  // when asked.
  void NumericColumn(const double* x, int n, const double* f, int m, double relStep,
                     const double* diffSteps, int i, double* column, bool backward);

 private:
  struct Call;
  int RunIterations(Call& call);
  void FillJacobian(Call& call);
  void FillNumericJacobian(Call& call);
  bool SolveNormalEquations(Call& call);
  void ShapeStep(Call& call, int iteration);
  void LimitStep(Call& call);
  void ApplyLimit(Call& call);
  void EvaluateTrial(Call& call);
  bool Converged(Call& call);
  void HalveStep(Call& call);
  int LineSearch(Call& call, bool* stop);
  int SettleLimitedStep(Call& call, bool* stop);

  // step_ is packed (one entry per free variable); fullStep_ holds it per
  // variable, 0 for the frozen ones.
  std::vector<double> previousPoint_, step_, fullStep_, previousValues_, trialValues_, valueChange_;
  std::vector<double> weightedResidual_, trialResidual_, gradient_, column_, analyticJacobian_;
  std::vector<double> eliminatedColumn_, weightedJacobian_, normalMatrix_, diffSteps_;
  std::vector<int> rowOrder_, rhsOrder_;
  std::vector<double> probePoint_, probeValues_;
};

// out = A^T v for an m x k row-major A (out has k entries).
void OptTransposeTimes(const double* a, int m, int k, const double* v, double* out);
// out = A^T A (k x k) of an m x k row-major A: the upper triangle is
// computed and mirrored.
void OptNormalMatrix(const double* a, int m, int k, double* out);
// Solves A x = b (A k x k, row-major) by Gaussian elimination with partial
// pivoting through the two index arrays (k entries each) instead of moving
// rows; the first row of largest magnitude wins a tie.  A pivot of exactly
// 0 sets singular and stops.  A and b are overwritten.
void OptSolveLinear(double* b, double* a, double* x, int k, bool* singular, int* rowOrder,
                    int* rhsOrder);
