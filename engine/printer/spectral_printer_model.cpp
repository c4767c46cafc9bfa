// Set-up of the spectral printer model: samples, paper and ink spectra,
// print order, the re-mapping of fitted results to an ink set and the
// predictor.
#include "engine/printer/spectral_printer_model.h"

#include <algorithm>

#include "colorlib/spaces/spectral.h"
#include "engine/printer/layer_optics.h"
#include "engine/printer/spectral_fit_function.h"

namespace {

// A null pointer gives an empty vector.
qsaVectorG<double> SpectrumVector(const double* values) {
  qsaVectorG<double> v;
  if (values) v.SetFromArray(values, 1, kQsaSpectrumBands);
  return v;
}

// Whether two optional spectra differ (a missing one differs from a present one).
bool Differs(const double* a, const double* b) {
  // With a null on either side the pointers themselves decide: two nulls are equal, a single one
  // is a difference.
  if (!a || !b) return a != b;
  return !QsaSpectrumEqual(a, b, 0.0);
}

}  // namespace

// deviceMax holds 100 only until samples are looked at; DeriveFullTones and CheckSamples replace
// it with the chart's largest value.
SpectralPrinterModel::SpectralPrinterModel()
    : characterisationDevice(nullptr),
      characterisationSpectra(nullptr),
      fluorescenceScale(1.0),
      activeCount(0),
      inkCount(0),
      bandCount(kQsaSpectrumBands),
      x(kQsaFirstSurfaceReflectance),
      deviceMax(100.0) {
  ClearProgress();
  for (int i = 0; i < kQsaMaxSpectralInks; ++i) {
    inkUvBase[i] = 0.0;
    positionUvBase[i] = 0.0;
  }
}

SpectralPrinterModel::~SpectralPrinterModel() {
  QsaMeasDataFree(characterisationDevice);
  QsaMeasDataFree(characterisationSpectra);
}

// Marks every stage as open but keeps the data, so the next Fit() starts again from the merging.
void SpectralPrinterModel::ClearProgress() {
  duplicatesMerged = fullTonesDerived = samplesChecked = prepared = false;
  rampsFitted = overprintsFitted = fitOk = false;
}

QsaStatus SpectralPrinterModel::InstallSamples(const qsaMatrixCtG<double>& device, const qsaMatrixCtG<double>& spectra,
                                               const qsaMatrixCtG<double>& uvDeviceRows,
                                               const qsaMatrixCtG<double>& uvSpectraRows,
                                               QsaMeasData* deviceSet, QsaMeasData* spectraSet) {
  // Ownership of the new sets passes at once, before the checks, so the caller must not free them
  // even after kQsaBadArgument. The old ones are freed first; the new sets must therefore be
  // different objects.
  QsaMeasDataFree(characterisationDevice);
  QsaMeasDataFree(characterisationSpectra);
  characterisationDevice = deviceSet;
  characterisationSpectra = spectraSet;
  ClearProgress();
  // Stays 0 until the copies are complete. SetUp refuses a model without inks, so a rejected chart
  // goes no further.
  inkCount = activeCount = 0;
  // UV samples are optional: 0 rows on both sides pass. Otherwise they need the same ink columns
  // as the main chart, since both are searched with the same reference vector.
  const bool uvMatches = uvDeviceRows.Rows() == uvSpectraRows.Rows() &&
                         (uvSpectraRows.Rows() == 0 || (uvSpectraRows.Cols() == kQsaSpectrumBands &&
                                                       uvDeviceRows.Cols() == device.Cols()));
  if (device.Rows() == 0 || device.Rows() != spectra.Rows() || spectra.Cols() != kQsaSpectrumBands ||
      device.Cols() < 1 || device.Cols() > kQsaMaxSpectralInks || !uvMatches) {
    return kQsaBadArgument;
  }
  QsaStatus status = sampleDevice.CopyFrom(device);
  if (status == kQsaOk) status = sampleSpectra.CopyFrom(spectra);
  if (status == kQsaOk) status = uvDevice.CopyFrom(uvDeviceRows);
  if (status == kQsaOk) status = uvSpectra.CopyFrom(uvSpectraRows);
  if (status != kQsaOk) return status;
  inkCount = device.Cols();
  bandCount = spectra.Cols();
  return kQsaOk;
}

// Takes the choice of inks, their order and their spectra from list. After a finished fit the
// stored per-ink results are re-mapped and no new fit is needed; before it, only the inputs of the
// fit are laid out.
QsaStatus SpectralPrinterModel::SetUp(const TColorantList& list, bool copyPaper) {
  if (inkCount == 0) return kQsaBadArgument;
  qsaVectorG<int> order(inkCount);
  if (enabled.Resize(inkCount) != kQsaOk || order.Size() != inkCount) return kQsaOutOfMemory;
  for (int i = 0; i < inkCount; ++i) {
    enabled[i] = list.Colorant(static_cast<int16_t>(i)).IsActive();
    order[i] = list.Colorant(static_cast<int16_t>(i)).Position();
  }
  if (copyPaper) paper.CopyFrom(list.Paper());
  QsaStatus status = SetUpPaperAndInks(list);
  if (status == kQsaOk) status = SetOrder(order);
  if (status == kQsaOk) status = ReorderInkSpectra();
  if (status == kQsaOk && rampsFitted && overprintsFitted) RemapActiveInks();
  // Paper and ink spectra may have changed, so the next fit has to pass through CheckSamples
  // again.
  samplesChecked = false;
  return status;
}

QsaStatus SpectralPrinterModel::SetUpPaperAndInks(const TColorantList& list) {
  paper.CopyFrom(list.Paper());
  prepared = false;
  if (!paper.PaperSpectrum()) return kQsaBadArgument;
  const qsaVectorG<double> paperSpectrum = SpectrumVector(paper.PaperSpectrum());
  // The paper's UV spectrum takes precedence over the brightener; with neither, paperRg comes from
  // the paper spectrum alone. This must precede the ink loop, where paperRg is the default ground
  // against which inkQ is computed.
  if (paper.PaperUVSpectrum()) {
    QsaPaperFromUVPair(paperRg, paperFluorescence, paperSpectrum, SpectrumVector(paper.PaperUVSpectrum()), x);
  } else if (paper.Brightener()) {
    QsaPaperFromBrightener(paperSpectrum, paperFluorescence, paperRg, x);
  } else {
    paperRg = QsaInternalReflectance(paperSpectrum, x);
    paperFluorescence = qsaVectorG<double>(paperRg.Size());
  }
  for (int i = 0; i < inkCount; ++i) {
    const TColorant& c = list.Colorant(static_cast<int16_t>(i));
    qsaVectorG<double> rg = paperRg;
    const bool otherPaper = (c.PaperSpectrum() && Differs(c.PaperSpectrum(), paper.PaperSpectrum())) ||
                            (c.PaperUVSpectrum() && Differs(c.PaperUVSpectrum(), paper.PaperUVSpectrum()));
    if (otherPaper && c.PaperUVSpectrum()) rg = QsaInternalReflectance(SpectrumVector(c.PaperUVSpectrum()), x);
    // An ink without a spectrum stops the set-up; the inks before it have by then been replaced.
    if (!c.InkSpectrum()) return kQsaBadArgument;
    inkQ[i] = QsaInkParameter(SpectrumVector(c.InkSpectrum()), rg, x);
    inkUvBase[i] = 0.0;
  }
  return kQsaOk;
}

// order[i] is the print position of ink i, and order must be a permutation of 0..count - 1: a
// value out of range or used twice is refused before the position tables are touched. For {2, 0,
// 1}, at becomes {1, 2, 0}: ink 1 prints first and ink 0 last.
QsaStatus SpectralPrinterModel::SetOrder(const qsaVectorG<int>& order) {
  if (inkCount != 0 && order.Size() != inkCount) return kQsaBadArgument;
  const int count = order.Size();
  // Without samples the order itself sets the number of active inks.
  if (inkCount == 0) activeCount = count;
  std::vector<int> at(count, -1);
  for (int i = 0; i < count; ++i) {
    if (order[i] < 0 || order[i] >= count || at[order[i]] != -1) return kQsaBadArgument;
    at[order[i]] = i;
  }
  if (positionOfInk.CopyFrom(order) != kQsaOk || inkAtPosition.Resize(count) != kQsaOk) return kQsaOutOfMemory;
  for (int p = 0; p < count; ++p) inkAtPosition[p] = at[p];
  // The active tables start as copies of the full ones, which holds as long as no ink is switched
  // off.
  if (activePositionOfActive.CopyFrom(positionOfInk) != kQsaOk ||
      activeChannelOfPosition.CopyFrom(inkAtPosition) != kQsaOk) {
    return kQsaOutOfMemory;
  }
  return kQsaOk;
}

QsaStatus SpectralPrinterModel::ReorderInkSpectra() {
  if (inkAtPosition.Size() < inkCount) return kQsaBadArgument;
  // inkQ is in chart order, positionQ in print order; the ramp and overprint fits read positionQ.
  for (int p = 0; p < inkCount; ++p) positionQ[p] = inkQ[inkAtPosition[p]];
  activeCount = inkCount;
  // Every ink is active until a fitted model is re-mapped.
  if (activeIndexOfInk.Resize(inkCount) != kQsaOk || inkOfActiveIndex.Resize(inkCount) != kQsaOk) {
    return kQsaOutOfMemory;
  }
  for (int i = 0; i < inkCount; ++i) activeIndexOfInk[i] = inkOfActiveIndex[i] = i;
  return kQsaOk;
}

// The four parameters of a position form one row of positionParams, which must be filled before
// this call.
void SpectralPrinterModel::BuildCurves(int position, double range) {
  const double* p = positionParams.Data() + static_cast<int64_t>(position) * 4;
  QsaBuildCoverageCurve(coverageCurves[position], p, range);
  QsaBuildThicknessCurve(thicknessCurves[position], p[3], range);
}

// Rebuilds the position-indexed data for the enabled inks from inkQ, inkParams and trapRows. Those
// stay complete, so an ink switched off now can come back later without a fit.
void SpectralPrinterModel::RemapActiveInks() {
  std::vector<int> active;  // inks in print order
  for (int p = 0; p < inkAtPosition.Size(); ++p) {
    if (enabled[inkAtPosition[p]]) active.push_back(inkAtPosition[p]);
  }
  const int count = static_cast<int>(active.size());
  activeIndexOfInk.Resize(inkCount);
  inkOfActiveIndex.Resize(count);
  int next = 0;
  for (int ink = 0; ink < inkCount; ++ink) {
    // Channels keep ink order while positions keep print order. With inks printed as 1, 2, 0 and
    // ink 1 switched off, active is {2, 0}, activeIndexOfInk {0, -1, 1}, inkOfActiveIndex {0, 2}
    // and activeChannelOfPosition {1, 0}.
    activeIndexOfInk[ink] = enabled[ink] ? next : -1;
    if (enabled[ink]) inkOfActiveIndex[next++] = ink;
  }
  activeChannelOfPosition.Resize(count);
  activePositionOfActive.Resize(count);
  for (int p = 0; p < count; ++p) {
    activeChannelOfPosition[p] = activeIndexOfInk[active[p]];
    activePositionOfActive[activeChannelOfPosition[p]] = p;
  }
  trapping = qsaMatrixG<double>(count + 1, count + 1);
  positionParams = qsaMatrixG<double>(count, 4);
  for (int i = 0; i <= count; ++i) {
    for (int j = 0; j <= count; ++j) trapping(i, j) = 1.0;
  }
  for (int i = 0; i < count; ++i) {
    const int a = active[i];
    positionQ[i] = inkQ[a];
    positionUvBase[i] = inkUvBase[a];
    for (int k = 0; k < 4; ++k) positionParams(i, k) = inkParams[a][k];
    // The pair is looked up by ink numbers and stored by print positions. Row 0, an ink on bare
    // paper, keeps the 1.0 set above.
    for (int j = 0; j < count; ++j) trapping(i + 1, j + 1) = trapRows[a][active[j] + 1];
    trapping(i + 1, 0) = trapRows[a][0];
    BuildCurves(i, deviceMax);
  }
  activeCount = count;
  // The model counts as prepared from here on: its predictor must show the
  // new inks, not those of the previous set-up.
  SetUpPredictor();
  prepared = true;
}

void SpectralPrinterModel::SetUpPredictor() {
  predictor.SetInkCount(activeCount);
  // All slots are copied, used or not; the predictor reads only the first activeCount of them.
  for (int i = 0; i < kQsaMaxSpectralInks; ++i) {
    predictor.coverageCurves[i].CopyFrom(coverageCurves[i]);
    predictor.thicknessCurves[i].CopyFrom(thicknessCurves[i]);
    predictor.inkSpectra[i].CopyFrom(positionQ[i]);
  }
  predictor.Rg.CopyFrom(paperRg);
  predictor.fluorescenceSource.CopyFrom(paperFluorescence);
  predictor.uvBase = qsaVectorG<double>(kQsaMaxSpectralInks);
  for (int i = 0; i < kQsaMaxSpectralInks; ++i) predictor.uvBase[i] = positionUvBase[i];
  predictor.trapping.CopyFrom(trapping);
  predictor.x = x;
  predictor.channelOf.CopyFrom(activeChannelOfPosition);
  // A negative scale counts as no fluorescence.
  predictor.fluorescenceScale = std::max(fluorescenceScale, 0.0);
  // SetInkCount marks the arrays for re-sizing only when the count grows. Setting activeCount
  // alone would keep the old band count and the old scaled fluorescence whenever the number of
  // inks is unchanged.
  predictor.SetInkCount(0);  // a fresh allocation for the new sizes
  predictor.SetInkCount(activeCount);
}

// Takes over a finished fit, not the samples behind it; with both fitted flags set, Fit() returns
// before it would look at samples. Position-indexed spectra, curves and trapping are not copied
// but rebuilt by RemapActiveInks, so the per-ink results and enabled must be in place before that
// call.
QsaStatus SpectralPrinterModel::CopyFrom(const SpectralPrinterModel& source) {
  inkCount = source.inkCount;
  bandCount = source.bandCount;
  deviceMax = source.deviceMax;
  if (!source.rampsFitted || !source.overprintsFitted) return kQsaBadArgument;
  duplicatesMerged = fullTonesDerived = samplesChecked = prepared = rampsFitted = overprintsFitted = true;
  fitOk = source.fitOk;
  activeCount = source.activeCount;
  x = source.x;
  paper.CopyFrom(source.paper);
  QsaStatus status = paperRg.CopyFrom(source.paperRg);
  if (status == kQsaOk) status = paperFluorescence.CopyFrom(source.paperFluorescence);
  if (status == kQsaOk) status = positionOfInk.CopyFrom(source.positionOfInk);
  if (status == kQsaOk) status = inkAtPosition.CopyFrom(source.inkAtPosition);
  if (status == kQsaOk) status = activePositionOfActive.CopyFrom(source.activePositionOfActive);
  if (status == kQsaOk) status = activeChannelOfPosition.CopyFrom(source.activeChannelOfPosition);
  for (int i = 0; status == kQsaOk && i < kQsaMaxSpectralInks; ++i) {
    status = inkQ[i].CopyFrom(source.inkQ[i]);
    if (status == kQsaOk) status = inkParams[i].CopyFrom(source.inkParams[i]);
    if (status == kQsaOk) status = trapRows[i].CopyFrom(source.trapRows[i]);
    inkUvBase[i] = source.inkUvBase[i];
  }
  if (status == kQsaOk) status = enabled.CopyFrom(source.enabled);
  if (status == kQsaOk) RemapActiveInks();
  return status;
}

// The length tells what values holds: activeCount entries are active inks already, more are all
// inks. With ink 1 of three switched off, {10, 20, 30} becomes {10, 30}.
QsaStatus SpectralPrinterModel::ToActiveInks(const qsaVectorG<double>& values, qsaVectorG<double>& out) const {
  if (values.Size() < activeCount) return kQsaNoConversion;
  if (values.Size() == activeCount) return out.CopyFrom(values);
  const QsaStatus status = out.Resize(activeCount);
  if (status != kQsaOk) return status;
  for (int i = 0; i < activeCount; ++i) out[i] = values[inkOfActiveIndex[i]];
  return kQsaOk;
}

// The way back from ToActiveInks: inks that are switched off get 0, so {10, 30} becomes {10, 0,
// 30} when ink 1 of three is off. A vector of full length is passed on as it is.
QsaStatus SpectralPrinterModel::ToAllInks(const qsaVectorG<double>& values, qsaVectorG<double>& out) const {
  if (values.Size() > inkCount) return kQsaNoConversion;
  if (values.Size() == inkCount) return out.CopyFrom(values);
  const QsaStatus status = out.Resize(inkCount);
  if (status != kQsaOk) return status;
  for (int k = 0; k < inkCount; ++k) {
    const int a = k < activeIndexOfInk.Size() ? activeIndexOfInk[k] : -1;
    out[k] = a >= 0 && a < values.Size() ? values[a] : 0.0;
  }
  return kQsaOk;
}
