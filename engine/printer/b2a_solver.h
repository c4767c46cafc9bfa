#pragma once
// The colour solver of a printer's output tables: for one wanted colour it
// finds ink amounts whose predicted colour matches it, with every ink inside
// its limit, the ink sum inside the total limit, extra inks low in neutral
// colours and the inks close to preferred amounts; optionally it also
// prefers cheap inks, colours that change little when an ink varies by 1 %,
// and colours that match under two lights.  With a separation black is not
// a variable: it is generated from cyan, magenta and yellow at every
// evaluation.
#include <vector>

#include "colorlib/separation/separation_param.h"
#include "colorlib/spaces/color_convert.h"
#include "engine/printer/printer_model_evaluator.h"
#include "engine/printer/printer_options.h"
#include "engine/printer/vector_function.h"

// Folds black into cyan, magenta and yellow: each becomes K + (1 - K/100)
// value, and the channels after black move down by one.
void FoldBlackInColor(double* device, int channels);

// One solve: n variables (the device channels, black removed with a
// separation) and m = n + 8 components: L*, a*, b*; ink-limit excess;
// extra-ink excess; the n variables (towards the preferred values); ink
// cost; robustness; metamerism.
class B2ASolver : public Function {
 public:
  struct Settings {
    int channels;  // d, device channels
    icColorSpaceSignature deviceSpace;
    const McsOptions* options;            // never null: defaults stand in
    bool hasOptions;                      // options came from the caller
    const QsaMulticolorOptions* inkParams;  // may be null
    double totalInkLimit;                 // below 0: none (d * 100)
    const QsaSeparationParam* separation;  // may be null
    const double* adaptation;             // two 3 x 3 matrices
    const PrinterModelEvaluator* evaluator;
  };

  explicit B2ASolver(const Settings& settings);

  // Each answers a QsaStatus and is called in this order.
  QsaStatus SetStart(const double* p, bool foldBlack, const QsaColorRec* target, const double* preferred);
  QsaStatus SetBounds(const double* upper);
  QsaStatus SetTargets(bool shift, double x, const double* offsets);
  QsaStatus SetWeights(bool weighPreferences, bool spectral, bool optionalTerms);
  // Writes the solution (d channels, black regenerated) into out and the
  // solver error into error.
  QsaStatus Solve(double* out, double* error, int k);

  // The components at x; a failing prediction answers its status.
  QsaStatus EvaluateComponents(const double* x, double* components);
  void Evaluate(const double* x, double* f, int m) override;
  int Jacobian(const double* x, double* f, double* J) override;

  // The scalar form of the criteria that the unconstrained methods minimise.
  double Objective(const double* x);

  int Variables() const { return n_; }
  int Components() const { return m_; }
  const std::vector<double>& StartValues() const { return start_; }
  const std::vector<double>& Targets() const { return targets_; }
  const std::vector<double>& Weights() const { return weights_; }
  double ExtraInkThreshold() const { return threshold_; }

 private:
  void ToDevice(const double* variables, double* device) const;
  QsaStatus Predict(const double* device, double* lab, double* spectrum) const;
  double Robustness(const double* device, const double* lab) const;
  double ExtraInkExcess(const double* device) const;
  double SolverError(const std::vector<double>& x, int k);
  void RunBoundedLeastSquares(std::vector<double>& x, bool ramp);
  void RunScalarMethod(std::vector<double>& x, int attempt);
  double TotalInkLimit() const;

  Settings s_;
  int d_, n_, m_;
  int maxIter_ = 100;
  double relStep_ = 0.0, stepTol_ = 0.001, resTol_ = 0.0, minSum_ = -1.0, maxSum_ = -1.0;
  bool useStepTest_ = true, stopAtZero_ = false, adaptSteps_ = false, absoluteStepTest_ = false,
       clipEach_ = false;
  double inkCost_[kQsaColorValues];
  double threshold_ = 100.0;
  bool robustness_ = false, metamerism_ = false;
  double preferred_[kQsaColorValues] = {};
  QsaColorRec target_{};
  std::vector<double> start_, lower_, upper_, steps_, targets_, weights_;
  std::vector<double> components_;
};

// One output-table build's solver settings: the options, the evaluator and
// the ink limits, used for any number of colours.
class B2ASolverSetup {
 public:
  // multicolor, options: may be null.
  B2ASolverSetup(const QsaMulticolorOptions* multicolor, icColorSpaceSignature deviceSpace,
                 const McsOptions* options, const PrinterModelEvaluator* evaluator);

  // Solves one colour.  start (d channels) is the start point and receives
  // the solution; target (Lab) null means the colour of the start; preferred
  // null means zeros.  foldBlack folds the start's black into C, M and Y
  // with a separation; weighPreferences and optionalTerms switch weights
  // and optional terms.  Without a start nothing happens.
  QsaStatus SolveColor(double* start, const QsaColorRec* target, double* error, const double* preferred,
                       bool foldBlack, bool weighPreferences, bool optionalTerms) const;

 private:
  const QsaMulticolorOptions* inkParams_;
  icColorSpaceSignature deviceSpace_;
  McsOptions options_;
  bool hasOptions_;
  const PrinterModelEvaluator* evaluator_;
  const QsaSeparationParam* separation_;
  double totalInkLimit_;
  double upper_[kQsaInkChannels];
  double adaptation_[18];
};
