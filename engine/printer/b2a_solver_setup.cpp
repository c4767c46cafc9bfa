// One output-table build's colour-solver settings and the solve of one
// colour.
#include "colorlib/adapt/chromatic_adaptation.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/spectral.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/printer/b2a_solver.h"

namespace {

// Gathers the settings of one table build once, in the constructor, and then solves each colour
// with a solver of its own. SolveColor runs the solver's set-up calls in their required order and
// stops at the first status that is not kQsaOk. It changes no member, so one colour's solve leaves
// nothing behind for the next.
constexpr double kDefaultPriorityOffset = 40.0;
constexpr double kIdentity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
constexpr int kSpectralDimension = kQsaSpectrumBands;

// The matrix that adapts colours seen under the light to the D50 white;
// the identity when the light has no usable white.
void LightAdaptation(const double* light, double* matrix) {
  // Written first, so that either early return below leaves a complete matrix.
  QsaVectorCopy(9, kIdentity3, matrix);
  double white[3], d50[3] = {QsaD50White[0], QsaD50White[1], QsaD50White[2]};
  if (QsaSpectrumToXYZUnweighted(light, nullptr, &white[0], &white[1], &white[2]) != kQsaOk) return;
  ChromaticAdaptation adaptation;
  if (adaptation.ComputeMatrix(kQsaAdaptCAT02, white, d50, 1.0) != kQsaOk) return;
  adaptation.GetMatrix(matrix);
}

}  // namespace

// The options are copied, but the ink parameters, the separation and the evaluator are kept as
// pointers and must outlive this object.
B2ASolverSetup::B2ASolverSetup(const QsaMulticolorOptions* multicolor, icColorSpaceSignature deviceSpace,
                               const McsOptions* options, const PrinterModelEvaluator* evaluator)
    : inkParams_(multicolor), deviceSpace_(deviceSpace), hasOptions_(options != nullptr), evaluator_(evaluator) {
  if (options) {
    options_ = *options;
  } else {
    QsaInitMcsOptions(&options_);
  }
  const int d = QsaColorSpaceChannels(deviceSpace);
  // Black is the fourth channel, so a separation needs more than three; otherwise the solver would
  // drop a channel that is not black.
  const bool separate = multicolor && multicolor->useSeparation && multicolor->separation && d > 3;
  separation_ = separate ? multicolor->separation : nullptr;
  totalInkLimit_ = multicolor ? multicolor->totalInkLimit : -1.0;
  for (int i = 0; i < kQsaInkChannels; ++i) upper_[i] = multicolor ? multicolor->inkLimits[i] : 100.0;
  QsaVectorCopy(9, kIdentity3, adaptation_);
  QsaVectorCopy(9, kIdentity3, adaptation_ + 9);
  if (multicolor && multicolor->metamerismFlag) {
    LightAdaptation(multicolor->metamerismLight1, adaptation_);
    LightAdaptation(multicolor->metamerismLight2, adaptation_ + 9);
  }
}

QsaStatus B2ASolverSetup::SolveColor(double* start, const QsaColorRec* target, double* error,
                                     const double* preferred, bool foldBlack, bool weighPreferences,
                                     bool optionalTerms) const {
  // A null start is answered before the other arguments are checked, so it gives kQsaOk even
  // without an evaluator.
  if (!start) return kQsaOk;
  const int d = QsaColorSpaceChannels(deviceSpace_);
  if (!evaluator_ || !error || d < 1 || d > kQsaInkChannels) return kQsaBadArgument;
  const double x = hasOptions_ ? options_.PriorityOffset : kDefaultPriorityOffset;
  // The spectrum buffer of the solver holds kQsaSpectrumBands values, so the metamerism term is
  // used only with a model of just that dimension.
  const bool spectral = inkParams_ && inkParams_->metamerismFlag && evaluator_->simpleModel &&
                        evaluator_->simpleModel->Dimension() == kSpectralDimension;
  // The caller's choice counts only when options were given and OptionsOnlyInGmt is not 0. This
  // has to come before shift and SetWeights, which both use the result.
  if (!hasOptions_ || options_.OptionsOnlyInGmt == 0) optionalTerms = true;
  // The modes that the options keep out of a solve are switched off in a
  // copy, so the caller's evaluator never changes.
  PrinterModelEvaluator evaluator = *evaluator_;
  if (evaluator.externalMode && hasOptions_ && options_.UseGopDirect == 0) evaluator.externalMode = false;
  if (evaluator.measuredMode && hasOptions_ && options_.UseTcForOpt == 0) evaluator.measuredMode = false;
  const B2ASolver::Settings settings{d,         deviceSpace_,   &options_,   hasOptions_, inkParams_,
                                     totalInkLimit_, separation_, adaptation_, &evaluator};
  // The settings point to the local evaluator copy, so the solver must not outlive this call.
  B2ASolver solver(settings);
  QsaStatus status = solver.SetStart(start, foldBlack, target, preferred);
  if (status == kQsaOk) status = solver.SetBounds(upper_);
  const bool shift = optionalTerms && inkParams_ && inkParams_->preferenceFlag;
  if (status == kQsaOk) status = solver.SetTargets(shift, x, inkParams_ ? inkParams_->preferenceOffsets : nullptr);
  if (status == kQsaOk) status = solver.SetWeights(weighPreferences, spectral, optionalTerms);
  if (status == kQsaOk) status = solver.Solve(start, error, 5);
  return status;
}
