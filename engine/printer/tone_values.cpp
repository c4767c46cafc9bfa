/*
 * Turns spectra into dot areas and builds a tone curve for each channel from predicted tints.
 * QsaComputeToneValues prepares each channel's curve, then ChannelToneValues asks the caller's
 * predict function for the paper, the solid and a row of tints, and passes them to QsaDotArea. The
 * paper white is state held by DensityService, so a call without a paper depends on the last one
 * that gave it.
 */
#include "engine/printer/tone_values.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "colorlib/spaces/spectral_tables.h"
#include "metrics/ochra/density_calculator.h"
#include "metrics/ochra/density_service.h"

namespace {

constexpr int kTints = 11;

// The density filter mode of an ink code: the process inks by their
// filters, any other ink by its densest wavelength.
Norvane::Ochra::DensityFilterMode ModeOfInk(int inkCode) {
  using namespace Norvane::Ochra;
  switch (inkCode) {
    case 0: return FilterCyan;
    case 1: return FilterMagenta;
    case 2: return FilterYellow;
    case 3: return FilterBlack;
    default: return FilterMax;
  }
}

// Reads kQsaSpectrumBands values and narrows them to float, so dot areas carry single precision
// only.
Norvane::Ochra::KvSpectrum ToSpectrum(const double* values) {
  std::vector<float> bands(values, values + kQsaSpectrumBands);
  return Norvane::Ochra::KvSpectrum(bands, Norvane::Ochra::KvMeasureConditions());
}

QsaStatus ChannelToneValues(QsaSpectrumPrediction predict, const QsaMeasData* set, void* engine,
                            toneCurveSet* curves, int channel, int inkCode) {
  double device[10] = {}, paper[kQsaSpectrumBands], solid[kQsaSpectrumBands], sample[kQsaSpectrumBands];
  // With all channels at 0 the prediction is the bare paper; raising this one channel to 100 then
  // gives its solid.
  QsaStatus status = predict(set, engine, device, paper);
  device[channel] = 100;
  if (status == kQsaOk) status = predict(set, engine, device, solid);
  double tints[kTints], areas[kTints];
  for (int k = 0; k < kTints && status == kQsaOk; ++k) {
    // Steps of 10 %: k = 3 gives 30. The area starts as the tint because QsaDotArea writes its
    // result only on success.
    tints[k] = areas[k] = device[channel] = 100.0 * k / (kTints - 1);
    status = predict(set, engine, device, sample);
    // A tint whose dot area cannot be measured keeps its own value as the
    // tone value; the analysis goes on.
    if (status == kQsaOk) QsaDotArea(sample, paper, solid, inkCode, &areas[k]);
  }
  return status == kQsaOk ? curves->SetPoints(channel, kTints, tints, areas) : status;
}

}  // namespace

QsaStatus QsaDotArea(const double* sample, const double* paper, const double* solid, int inkCode, double* percent) {
  if (!percent || !sample || !solid) return kQsaBadArgument;
  try {
    using namespace Norvane::Ochra;
    // Must precede GetDotArea, and stays in force for later calls, even when this one fails.
    if (paper) DensityService::SetPaperWhite(ToSpectrum(paper));
    float fraction = 0.0f;
    if (!Internals::DensityCalculator::GetDotArea(ToSpectrum(solid), ToSpectrum(sample), DIN, ModeOfInk(inkCode),
                                                  fraction)) {
      return kQsaBadArgument;
    }
    *percent = 100.0 * fraction;
    return kQsaOk;
  } catch (...) {
    return kQsaBadArgument;
  }
}

QsaStatus QsaComputeToneValues(QsaSpectrumPrediction predict, const QsaMeasData* set, void* engine,
                               toneCurveSet* curves) {
  if (!predict || !set || !curves) return kQsaBadArgument;
  const icColorSpaceSignature space = QsaMeasDataGetColorSpace(set);
  const bool processInks = space == kQsaSigCMYK || space == kQsaSigCMY || space == kQsaSigGray;
  QsaStatus status = kQsaOk;
  for (int i = 0; i < QsaColorSpaceChannels(space) && i < kQsaToneCurveChannels && status == kQsaOk; ++i) {
    status = curves->Init(space, kTints, i);
    // Code 5 reaches the default case of ModeOfInk, so a 3CLR channel is measured with FilterMax.
    if (status == kQsaOk) status = ChannelToneValues(predict, set, engine, curves, i, processInks ? i : 5);
  }
  return status;
}
