#include "engine/printer/tone_values.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "colorlib/spaces/spectral_tables.h"

namespace {

constexpr int kTints = 11;
constexpr double kNoDensity = 9.99;
constexpr int kFirstMaxBand = 3;   // 410 nm
constexpr int kLastMaxBand = 32;   // 700 nm
constexpr int kMiddleBand = 17;    // 550 nm

// The DIN filters from 380 nm: the red, green and blue filters of the
// cyan, magenta and yellow densities (seven-point weights of 74ths) and
// the visual filter (its weights sum to 100).
constexpr double kSeven[7] = {3 / 74.0, 8 / 74.0, 16 / 74.0, 20 / 74.0, 16 / 74.0, 8 / 74.0, 3 / 74.0};
constexpr int kColourFilterFirstBand[3] = {21, 12, 2};  // 590, 500, 400 nm
constexpr double kVisual[kQsaSpectrumBands] = {
    0,         0,          0.0005454,  0.00196655, 0.00778611, 0.02652581, 0.06118588, 0.11655257, 0.2102807,
    0.3616066, 0.62153214, 1.0393795,  1.7921762,  3.079981,   4.771312,   6.322516,   7.6003876,  8.568938,
    9.222837,  9.457845,   9.228659,   8.541516,   7.5473623,  6.3571815,  5.072025,   3.7051337,  2.562605,
    1.6367719, 0.9722966,  0.5302566,  0.2921934,  0.14588082, 0.07534604, 0.03978899, 0.01949865, 0.01001628};

double Density(double weighted) { return weighted > 0 ? -std::log10(weighted) : kNoDensity; }

// DIN density of the filter of ink code 0..3.
double FilterDensity(const double* spectrum, int inkCode) {
  double sum = 0;
  if (inkCode == 3) {
    for (int b = 0; b < kQsaSpectrumBands; ++b) sum += kVisual[b] * spectrum[b];
    return Density(sum) + 2.0;
  }
  for (int j = 0; j < 7; ++j) sum += kSeven[j] * spectrum[kColourFilterFirstBand[inkCode] + j];
  return Density(sum);
}

// The band between 410 and 700 nm where the solid, relative to the
// paper, reflects least; ties go to the band nearest 550 nm.
int DensestBand(const double* relativeSolid) {
  int best = kFirstMaxBand;
  for (int b = kFirstMaxBand + 1; b <= kLastMaxBand; ++b) {
    const bool lower = relativeSolid[b] < relativeSolid[best];
    const bool nearer = relativeSolid[b] == relativeSolid[best] &&
                        std::abs(b - kMiddleBand) < std::abs(best - kMiddleBand);
    if (lower || nearer) best = b;
  }
  return best;
}

// Solid and sample densities relative to the paper; false when the paper
// reflects nothing where it is measured.
bool RelativeDensities(const double* sample, const double* paper, const double* solid, int inkCode, double* ds,
                       double* dt) {
  if (inkCode >= 0 && inkCode <= 3) {
    const double dp = FilterDensity(paper, inkCode);
    *ds = FilterDensity(solid, inkCode) - dp;
    *dt = FilterDensity(sample, inkCode) - dp;
    return dp < kNoDensity;
  }
  double relative[kQsaSpectrumBands];
  for (int b = 0; b < kQsaSpectrumBands; ++b) {
    if (paper[b] <= 0) return false;
    relative[b] = solid[b] / paper[b];
  }
  const int band = DensestBand(relative);
  *ds = Density(relative[band]);
  *dt = Density(sample[band] / paper[band]);
  return true;
}

QsaStatus ChannelToneValues(QsaSpectrumPrediction predict, const QsaMeasData* set, void* engine,
                            toneCurveSet* curves, int channel, int inkCode) {
  double device[10] = {}, paper[kQsaSpectrumBands], solid[kQsaSpectrumBands], sample[kQsaSpectrumBands];
  QsaStatus status = predict(set, engine, device, paper);
  device[channel] = 100;
  if (status == kQsaOk) status = predict(set, engine, device, solid);
  double tints[kTints], areas[kTints];
  for (int k = 0; k < kTints && status == kQsaOk; ++k) {
    tints[k] = device[channel] = 100.0 * k / (kTints - 1);
    status = predict(set, engine, device, sample);
    if (status == kQsaOk) status = QsaDotArea(sample, paper, solid, inkCode, &areas[k]);
  }
  return status == kQsaOk ? curves->SetPoints(channel, kTints, tints, areas) : status;
}

}  // namespace

QsaStatus QsaDotArea(const double* sample, const double* paper, const double* solid, int inkCode, double* percent) {
  if (!percent || !sample || !paper || !solid) return kQsaBadArgument;
  double ds = 0, dt = 0;
  if (!RelativeDensities(sample, paper, solid, inkCode, &ds, &dt)) return kQsaBadArgument;
  const double d = 1 - std::pow(10.0, -ds);
  *percent = std::abs(d) >= 0.01 ? 100 * (1 - std::pow(10.0, -dt)) / d : 0.0;
  return kQsaOk;
}

QsaStatus QsaComputeToneValues(QsaSpectrumPrediction predict, const QsaMeasData* set, void* engine,
                               toneCurveSet* curves) {
  if (!predict || !set || !curves) return kQsaBadArgument;
  const icColorSpaceSignature space = QsaMeasDataGetColorSpace(set);
  const bool processInks = space == kQsaSigCMYK || space == kQsaSigCMY || space == kQsaSigGray;
  QsaStatus status = kQsaOk;
  for (int i = 0; i < QsaColorSpaceChannels(space) && i < kQsaToneCurveChannels && status == kQsaOk; ++i) {
    status = curves->Init(space, kTints, i);
    if (status == kQsaOk) status = ChannelToneValues(predict, set, engine, curves, i, processInks ? i : 5);
  }
  return status;
}
