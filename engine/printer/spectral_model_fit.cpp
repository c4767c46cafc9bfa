// Fitting of the spectral printer model: duplicate merging, full tones from
// the samples, the ramp fits of coverage and thickness, the overprint fits
// of the trapping and the per-ink results.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/printer/layer_optics.h"
#include "engine/printer/spectral_fit_function.h"
#include "engine/printer/spectral_printer_model.h"

namespace {

constexpr double kSameDevice = 0.0001;
// The point at which each ramp's condition is taken and from which the first ramp is solved:
// p0..p2 of the coverage curve, then the thickness p3. With 0.25, 0.5 and 0.75 the eight spline
// coefficients climb in even steps of 0.25, from -0.25 to 1.5.
constexpr double kDefaultParams[4] = {0.25, 0.5, 0.75, 0.9};
// Replaces the -1 of Condition() and rates a ramp without rows, so that such an ink counts as
// badly conditioned instead of sorting below the real ratios.
constexpr double kUnconditioned = 1000000.0;
constexpr double kLeastThreshold = 300.0;
constexpr double kDefaultTrapping = 0.8;
constexpr double kTrappingStart = 0.9;
constexpr int kRampIterations = 1000;
constexpr double kRampStepTolerance = 1e-6;

// One row per group of rows within kSameDevice of each other: the first
// row's device values and the group's mean spectrum.
void MergeRows(qsaMatrixG<double>& device, qsaMatrixG<double>& spectra) {
  // Without spectra there is nothing to average, so the device rows are dropped too and both
  // tables stay equally long. A chart without UV samples takes this path.
  if (spectra.Rows() == 0) {
    device = qsaMatrixG<double>();
    spectra = qsaMatrixG<double>();
    return;
  }
  std::vector<char> taken(device.Rows(), 0);
  int groups = 0;
  for (int r = 0; r < device.Rows(); ++r) {
    if (taken[r]) continue;
    const std::vector<double> reference(device.Data() + static_cast<int64_t>(r) * device.Cols(),
                                        device.Data() + static_cast<int64_t>(r + 1) * device.Cols());
    // Nearness is measured from the first untaken row, not from the group's mean. If B is near A,
    // and C is near B but not near A, then C starts a group of its own.
    qsaVectorG<int> rows = QsaRowsNear(device, reference.data(), kSameDevice);
    std::vector<int> fresh;
    for (int k = 0; k < rows.Size(); ++k) {
      // A row can lie near two references; it stays with the group that claimed it first and is
      // averaged once.
      if (!taken[rows[k]]) fresh.push_back(rows[k]);
    }
    qsaVectorG<int> group(static_cast<int32_t>(fresh.size()));
    for (int k = 0; k < group.Size(); ++k) taken[group[k] = fresh[k]] = 1;
    const qsaVectorG<double> mean = QsaMeanOfColumns(spectra, group);
    // Groups are packed towards the top in place. groups never exceeds r and the rows up to r are
    // already taken, so no row still needed is overwritten; the mean was formed before its row is
    // written.
    for (int c = 0; c < device.Cols(); ++c) device(groups, c) = reference[c];
    for (int c = 0; c < spectra.Cols(); ++c) spectra(groups, c) = mean[c];
    ++groups;
  }
  device.Resize(groups, device.Cols());
  spectra.Resize(groups, spectra.Cols());
}

// Gives deviceMax, the device value that counts as full tone; an empty matrix gives 0.
double LargestMagnitude(const qsaMatrixCtG<double>& m) {
  double largest = 0.0;
  for (int64_t i = 0; i < static_cast<int64_t>(m.Rows()) * m.Cols(); ++i) {
    largest = std::max(largest, std::fabs(m.Data()[i]));
  }
  return largest;
}

// Lays the chosen rows out one after the other with their bands side by side, the order in which
// PredictSamples writes, so that targets and predictions match element by element.
std::vector<double> LogTargets(const qsaMatrixCtG<double>& spectra, const qsaVectorG<int>& rows) {
  std::vector<double> targets(static_cast<size_t>(rows.Size()) * spectra.Cols());
  for (int r = 0; r < rows.Size(); ++r) {
    for (int c = 0; c < spectra.Cols(); ++c) targets[static_cast<size_t>(r) * spectra.Cols() + c] = spectra(rows[r], c);
  }
  QsaLogReflectance(targets.data(), static_cast<int>(targets.size()));
  return targets;
}

}  // namespace

// Runs the stages in the order in which they feed each other: merged samples, full tones and ink
// spectra, ramps, overprints, and last the per-ink copy. Once both fits have run, later calls only
// report the stored outcome: a fit that ended with fitOk false is answered with
// kQsaInvalidSplineRange and is not repeated until a fitted flag is cleared.
QsaStatus SpectralPrinterModel::Fit() {
  if (rampsFitted && overprintsFitted) return fitOk ? kQsaOk : kQsaInvalidSplineRange;
  if (!duplicatesMerged) MergeDuplicates();
  QsaStatus status = kQsaOk;
  if (!fullTonesDerived) {
    auto list = std::make_unique<TColorantList>();
    status = DeriveFullTones(*list, true);
    if (status == kQsaOk) status = SetUp(*list, true);
    if (status != kQsaOk) {
      fitOk = false;
      return status;
    }
  }
  // CheckSamples clears both fitted flags, so from here on ramps and overprints are computed anew,
  // even if one of them had been finished before.
  status = CheckSamples();
  if (status == kQsaOk && !rampsFitted) status = FitInkRamps(nullptr);
  if (status == kQsaOk) {
    if (!overprintsFitted) status = FitOverprints(nullptr);
    // Stored per ink only after both fits succeeded, because RemapActiveInks later reads these
    // values as the finished result.
    if (status == kQsaOk) status = StoreInkParameters();
  }
  fitOk = status == kQsaOk;
  return status;
}

void SpectralPrinterModel::MergeDuplicates() {
  // Merging changes row numbers and spectra, so the checks and fits made on the old rows stop
  // counting.
  prepared = samplesChecked = rampsFitted = overprintsFitted = false;
  MergeRows(sampleDevice, sampleSpectra);
  MergeRows(uvDevice, uvSpectra);
  duplicatesMerged = true;
}

// EnsurePrepared leaves a prepared model alone; this loads the predictor again on each call whose
// Fit() succeeds.
QsaStatus SpectralPrinterModel::Prepare() {
  const QsaStatus status = Fit();
  if (status == kQsaOk) {
    SetUpPredictor();
    prepared = true;
  }
  work.Resize(activeCount);
  return status;
}

QsaStatus SpectralPrinterModel::CheckSamples() {
  bandCount = sampleSpectra.Cols();
  inkCount = sampleDevice.Cols();
  deviceMax = LargestMagnitude(sampleDevice);
  presenceMask = qsaVectorG<double>(inkCount);
  // Needs the position tables that SetOrder fills. It also makes all inks active again, which
  // undoes an earlier re-mapping to fewer inks.
  QsaStatus status = ReorderInkSpectra();
  if (status == kQsaOk && (inkCount != positionOfInk.Size() || sampleDevice.Rows() != sampleSpectra.Rows() ||
                           uvDevice.Rows() != uvSpectra.Rows() || inkCount == 0)) {
    status = kQsaSpectralFitIncomplete;
  }
  samplesChecked = status == kQsaOk;
  prepared = fitOk = rampsFitted = overprintsFitted = false;
  return status;
}

// Takes paper and solid inks from the chart itself. Paper is the mean of the samples with all inks
// at 0, an ink's full tone the mean of those with that ink at deviceMax and the others at 0.
// deviceMax is the largest value of the whole chart: if one ink reaches 100 and another stops at
// 80, the second has no full tone and the result is kQsaBadArgument.
QsaStatus SpectralPrinterModel::DeriveFullTones(TColorantList& list, bool copyPaper) {
  prepared = samplesChecked = false;
  bandCount = sampleSpectra.Cols();
  deviceMax = LargestMagnitude(sampleDevice);
  presenceMask = qsaVectorG<double>(inkCount);
  std::vector<double> reference(inkCount, 0.0);
  spectralPaper derived;
  const qsaVectorG<double> paperMean =
      QsaMeanOfColumns(sampleSpectra, QsaRowsNear(sampleDevice, reference.data(), kSameDevice));
  if (paperMean.Size() == kQsaSpectrumBands) derived.SetPaperSpectrum(paperMean.Data());
  const qsaVectorG<double> uvMean = QsaMeanOfColumns(uvSpectra, QsaRowsNear(uvDevice, reference.data(), kSameDevice));
  if (uvMean.Size() == kQsaSpectrumBands) derived.SetPaperUVSpectrum(uvMean.Data());
  if (!derived.PaperSpectrum() && !derived.PaperUVSpectrum()) return kQsaBadArgument;
  if (copyPaper) list.Paper().CopyFrom(derived);
  for (int i = 0; i < inkCount; ++i) {
    reference.assign(inkCount, 0.0);
    reference[i] = deviceMax;
    const qsaVectorG<int> rows = QsaRowsNear(sampleDevice, reference.data(), kSameDevice);
    if (rows.Size() == 0) return kQsaBadArgument;
    TColorant* colorant = list.GetColorant(static_cast<int16_t>(i));
    if (!colorant) return kQsaBadArgument;
    // The colorant keeps its names; its spectra become those of the chart.
    colorant->SetPaperSpectrum(derived.PaperSpectrum());
    colorant->SetPaperUVSpectrum(derived.PaperUVSpectrum());
    colorant->SetInkSpectrum(QsaMeanOfColumns(sampleSpectra, rows).Data());
    colorant->SetInkName(colorant->InkName());
  }
  enabled = qsaVectorG<bool>(inkCount);
  for (int i = 0; i < inkCount; ++i) enabled[i] = true;
  fullTonesDerived = true;
  return kQsaOk;
}

// Works in two passes. The first builds a fit per print position and rates it with Condition();
// the second solves the fits in sorted order, each starting from the mean result of those already
// solved. One finished minimisation is enough for kQsaOk.
QsaStatus SpectralPrinterModel::FitInkRamps(double* residual) {
  if (!samplesChecked) CheckSamples();
  fitOk = false;
  double total = 0.0;
  positionParams = qsaMatrixG<double>(inkCount, 4);
  std::vector<double> zero(inkCount, 0.0);
  // The paper rows go into each ramp and tie its curves to samples at device 0.
  const qsaVectorG<int> paperRows = QsaRowsWithInkPattern(sampleDevice, zero.data());
  // Per position: paper rows, then the rows with only its ink.
  std::vector<std::unique_ptr<InkRampFit>> fits;
  qsaVectorG<double> cond(inkCount);
  for (int j = 0; j < inkCount; ++j) {
    const int ink = inkAtPosition[j];
    std::vector<double> mask(inkCount, 0.0);
    mask[ink] = 1.0;
    const qsaVectorG<int> inkRows = QsaRowsWithInkPattern(sampleDevice, mask.data());
    qsaVectorG<int> ramp(paperRows.Size() + inkRows.Size());
    for (int k = 0; k < paperRows.Size(); ++k) ramp[k] = paperRows[k];
    for (int k = 0; k < inkRows.Size(); ++k) ramp[paperRows.Size() + k] = inkRows[k];
    auto fit = std::make_unique<InkRampFit>(ramp.Size(), bandCount);
    fit->rg = paperRg;
    fit->fluorescence = paperFluorescence;
    fit->x = x;
    fit->range = deviceMax;
    fit->maxIter = kRampIterations;
    fit->stepTol = kRampStepTolerance;
    fit->q = positionQ[j];
    fit->targets = LogTargets(sampleSpectra, ramp);
    std::vector<double> device(ramp.Size());
    for (int k = 0; k < ramp.Size(); ++k) device[k] = sampleDevice(ramp[k], ink);
    fit->SetDevice(device);
    fit->params.assign(kDefaultParams, kDefaultParams + 4);
    const double c = ramp.Size() > 0 ? fit->Condition() : -1.0;
    cond[j] = c > 0.0 ? c : kUnconditioned;
    fits.push_back(std::move(fit));
  }
  const qsaVectorG<int> sorted = QsaSortPermutation(cond);
  // The middle rating sets the scale. Ratings of 40, 200 and 1000000 give 2 * 200 = 400; with 40,
  // 90 and 1000000 the 180 is raised to 300, so that very good ramps do not shut out slightly
  // worse ones.
  const double threshold = std::max(2.0 * cond[sorted[inkCount / 2]], kLeastThreshold);
  double sum[4] = {0, 0, 0, 0};
  int optimised = 0;
  bool anyDone = false;
  for (int k = 0; k < inkCount; ++k) {
    const int j = sorted[k];
    InkRampFit& fit = *fits[j];
    if (optimised > 0) {
      for (int p = 0; p < 4; ++p) fit.params[p] = sum[p] / optimised;
    }
    double* params = positionParams.Data() + static_cast<int64_t>(j) * 4;
    // Written before the check, so that an ink that fails it still has parameters for its curves:
    // the mean of the inks solved so far.
    std::copy(fit.params.begin(), fit.params.end(), params);
    if (fit.CheckConditioning(threshold) != kQsaOk) {
      // At the first ink there is no result to borrow yet, so its failure ends the fit.
      if (k == 0) return kQsaInvalidSplineRange;
    } else {
      // Solve stands before the || because short-circuiting would otherwise skip each ramp after
      // the first finished one.
      anyDone = fit.Solve(params) || anyDone;
      positionUvBase[j] = fit.base;
      for (int p = 0; p < 4; ++p) sum[p] += params[p];
      ++optimised;
    }
    total += fit.cost;
    BuildCurves(j, deviceMax);
  }
  if (residual) *residual = total;
  prepared = false;
  rampsFitted = true;
  return anyDone ? kQsaOk : kQsaSpectralFitIncomplete;
}

QsaStatus SpectralPrinterModel::FitOverprints(double* residual) {
  if (!samplesChecked) CheckSamples();
  fitOk = false;
  double total = 0.0;
  // Row and column 0 stand for the paper, and print position p is found at p + 1. Entries that no
  // pair overwrites keep 1.0, full thickness.
  trapping = qsaMatrixG<double>(inkCount + 1, inkCount + 1);
  for (int i = 0; i <= inkCount; ++i) {
    for (int j = 0; j <= inkCount; ++j) trapping(i, j) = 1.0;
  }
  OverprintFit fit(bandCount);
  fit.rg = paperRg;
  fit.fluorescence = paperFluorescence;
  fit.x = x;
  double sum = 0.0;
  int measured = 0;
  bool allDone = true;
  std::vector<std::pair<int, int>> unmeasured;
  for (int i = 0; i < inkCount; ++i) {
    for (int j = i + 1; j < inkCount; ++j) {
      std::vector<double> reference(inkCount, 0.0);
      // reference is indexed by ink, the loops by print position; i < j makes i the lower layer.
      reference[inkAtPosition[i]] = reference[inkAtPosition[j]] = deviceMax;
      const qsaVectorG<int> rows = QsaRowsNear(sampleDevice, reference.data(), kSameDevice);
      if (rows.Size() == 0) {
        unmeasured.emplace_back(i, j);
        continue;
      }
      fit.qBelow = positionQ[i];
      fit.qAbove = positionQ[j];
      const qsaVectorG<double> mean = QsaMeanOfColumns(sampleSpectra, rows);
      fit.targets.assign(mean.Data(), mean.Data() + mean.Size());
      QsaLogReflectance(fit.targets.data(), mean.Size());
      fit.params.assign(1, kTrappingStart);
      double tau = 0.0;
      // Solve comes first so that each measured pair gets its tau. Unlike with the ramps, one
      // unfinished pair makes the result kQsaSpectralFitIncomplete, while a chart without
      // overprint samples passes.
      allDone = fit.Solve(&tau) && allDone;
      trapping(i + 1, j + 1) = trapping(j + 1, i + 1) = tau;
      total += fit.cost;
      sum += tau;
      ++measured;
    }
  }
  // With 0.6 and 0.8 measured, the missing pairs get 0.7; kDefaultTrapping serves only when no
  // pair was measured.
  const double mean = measured > 0 ? sum / measured : kDefaultTrapping;
  for (const auto& [i, j] : unmeasured) trapping(i + 1, j + 1) = trapping(j + 1, i + 1) = mean;
  if (residual) *residual = total;
  prepared = false;
  overprintsFitted = true;
  return allDone ? kQsaOk : kQsaSpectralFitIncomplete;
}

// Re-keys the results from print position to ink, so that another print order or choice of inks
// can be served by RemapActiveInks without a new fit.
QsaStatus SpectralPrinterModel::StoreInkParameters() {
  for (int i = 0; i < inkCount; ++i) {
    const int a = inkAtPosition[i];
    inkParams[a] = qsaVectorG<double>(4);
    for (int k = 0; k < 4; ++k) inkParams[a][k] = positionParams(i, k);
    inkUvBase[a] = positionUvBase[i];
  }
  for (int a = 0; a < kQsaMaxSpectralInks; ++a) {
    trapRows[a] = qsaVectorG<double>(kQsaMaxSpectralInks + 1);
    for (int k = 0; k <= kQsaMaxSpectralInks; ++k) trapRows[a][k] = -1.0;
  }
  for (int i = 0; i < inkCount; ++i) {
    for (int j = i + 1; j < inkCount; ++j) {
      const int a = inkAtPosition[i], b = inkAtPosition[j];
      // Both directions get the value, since a later order may put either ink on top. Column 0 is
      // the paper, hence the + 1: inks 0 and 2 fill trapRows[0][3] and trapRows[2][1].
      trapRows[b][a + 1] = trapRows[a][b + 1] = trapping(i + 1, j + 1);
    }
  }
  for (int a = 0; a < inkCount; ++a) trapRows[a][0] = trapRows[a][a + 1] = 1.0;
  return kQsaOk;
}
