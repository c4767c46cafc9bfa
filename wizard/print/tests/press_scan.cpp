/*
 * Everything here starts from four ink percentages, which the Fogra39L press model turns into a
 * reflectance spectrum. SensedRgb carries that spectrum through a sensor's light, filters,
 * balance, flare, mixing and tone curve to code values, while ReferenceXyz takes it straight to
 * XYZ without involving the sensor. The scan, the reference file and the text lines all combine
 * these two results. ChartInks builds the same list on each call because its generator has a fixed
 * seed, so the scan and the reference file agree patch by patch without sharing state.
 */
#include "wizard/print/tests/press_scan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_text_writer.h"

namespace press_scan {

double Gauss(double nm, double centre, double sigma) { return std::exp(-0.5 * (nm - centre) * (nm - centre) / (sigma * sigma)); }

namespace {

double Nm(int band) { return 380.0 + 10.0 * band; }

// The lamp: a blue emitter and its broad yellow phosphor.
double Lamp(double nm) { return Gauss(nm, 450, 11) + 0.72 * Gauss(nm, 568, 52); }

// The colour filters on the sensor (red with a small blue leak).
double Filter(int channel, double nm) {
  switch (channel) {
    case 0: return Gauss(nm, 607, 27) + 0.02 * Gauss(nm, 440, 20);
    case 1: return Gauss(nm, 538, 31);
    default: return Gauss(nm, 457, 23);
  }
}

double Gamma18(double linear) { return std::pow(linear, 1 / 1.8); }

// The scanner's calibration strip.
PressSpectrum WhiteStrip(double) {
  // The strip has no brightener, so the ultraviolet share is ignored. With the scanner's white
  // level of 1, a flat reflectance of 0.465 gives half the strip's signal before flare.
  PressSpectrum strip;
  strip.fill(0.93);
  return strip;
}

// A seeded mixture of the four inks within 300 % of ink.
Inks Mixture(std::mt19937* random) {
  // Totals can reach 370 %, so a draw above 300 % is thrown away whole and drawn again; scaling it
  // down instead would change the ink proportions.
  std::uniform_real_distribution<double> ink(0, 100), black(0, 70);
  for (;;) {
    const Inks inks{ink(*random), ink(*random), ink(*random), black(*random)};
    if (inks[0] + inks[1] + inks[2] + inks[3] <= 300) return inks;
  }
}

}  // namespace

// The white strip read as 250, 0.6 % flare, gamma 1.8.
const Sensor kScanner{Lamp, Filter, 0.0, WhiteStrip, 1.0, 0.006, {1, 0, 0, 0, 1, 0, 0, 0, 1}, Gamma18, 250.0};

PressSpectrum Paper(double uvShare) {
  const double none[4] = {};
  return PressModel::Fogra39L().Reflectance(none, uvShare);
}

std::vector<Inks> ChartInks() {
  std::vector<Inks> inks;
  for (int k = 0; k <= 90; k += 10) inks.push_back({0, 0, 0, double(k)});
  for (double grey : {10.0, 25.0, 40.0, 55.0, 70.0, 85.0}) inks.push_back({grey, grey * 0.78, grey * 0.78, 0});
  // The cube's corner without ink is skipped because the black ramp already starts with bare
  // paper, which leaves 63 of 64 combinations.
  const double levels[] = {0, 30, 65, 100};
  for (double c : levels)
    for (double m : levels)
      for (double y : levels)
        if (c + m + y > 0) inks.push_back({c, m, y, 0});
  // The 10 ramp, 6 grey and 63 cube patches make 79, so 61 mixtures fill the chart to 140.
  std::mt19937 random(39);
  while (int(inks.size()) < kPatches) inks.push_back(Mixture(&random));
  return inks;
}

std::vector<Inks> TestInks(int count) {
  std::vector<Inks> inks;
  // A seed other than the chart's gives a different sequence; a smaller count yields the beginning
  // of a longer list.
  std::mt19937 random(1940);
  while (int(inks.size()) < count) inks.push_back(Mixture(&random));
  return inks;
}

void SensedRgb(const Sensor& sensor, const Inks& inks, double exposure, double rgb[3]) {
  const PressSpectrum reflectance = PressModel::Fogra39L().Reflectance(inks.data(), sensor.uvShare);
  const PressSpectrum white = sensor.white(sensor.uvShare);
  double balanced[3];
  for (int c = 0; c < 3; ++c) {
    double signal = 0, reference = 0;
    for (int b = 0; b < kPressBands; ++b) {
      const double light = sensor.light(Nm(b)) * sensor.sensitivity(c, Nm(b));
      signal += light * reflectance[b];
      // Lamp and filter weight both sums alike, so their absolute heights cancel in the division
      // below.
      reference += light * white[b];
    }
    // Exposure scales the patch's signal but not the flare. On the scanner, a patch reflecting
    // nothing still reads 0.006, which the curve lifts to a code of about 15.
    balanced[c] = sensor.flare + (1 - sensor.flare) * exposure * sensor.whiteLevel * signal / reference;
  }
  for (int c = 0; c < 3; ++c) {
    const double* row = sensor.mix + 3 * c;
    const double mixed = row[0] * balanced[0] + row[1] * balanced[1] + row[2] * balanced[2];
    // Negative mixing terms can push a channel below 0, and bright patches can exceed 1; clamping
    // first keeps the curve's input in range and the code between 0 and fullScale.
    rgb[c] = sensor.fullScale * sensor.encode(std::clamp(mixed, 0.0, 1.0));
  }
}

void ScannedRgb(const Inks& inks, double rgb[3]) { SensedRgb(kScanner, inks, 1.0, rgb); }

void ReferenceXyz(const Inks& inks, double xyz[3]) { PressXyz(PressModel::Fogra39L().Reflectance(inks.data()), xyz); }

std::unique_ptr<THandlePict> ScanOfChart(const SyntheticChart& chart, int width, int height) {
  const std::vector<Inks> inks = ChartInks();
  std::vector<std::array<uint8_t, 3>> codes(inks.size());
  for (size_t i = 0; i < inks.size(); ++i) {
    double rgb[3];
    ScannedRgb(inks[i], rgb);
    for (int c = 0; c < 3; ++c) codes[i][c] = uint8_t(std::lround(rgb[c]));
  }
  return DrawSyntheticScan(chart, width, height, 1, [&](int column, int row, uint8_t* rgb) {
    // Patches run down each strip, so column 2, row 3 is patch 23; the chart passed in must
    // therefore have 14 columns of 10 rows.
    std::copy(codes[column * kStrip + row].begin(), codes[column * kStrip + row].end(), rgb);
  });
}

bool WriteReference(const char* path) {
  const std::vector<Inks> inks = ChartInks();
  QsaMeasDataPtr lab(QsaMeasDataNew(kQsaSigLab, kPatches, kStrip));
  if (!lab) return false;
  for (int i = 0; i < kPatches; ++i) {
    double xyz[3], values[10] = {};
    ReferenceXyz(inks[i], xyz);
    PressLab(xyz, values);
    if (QsaMeasDataSetPatch(lab.get(), i, values) != kQsaOk) return false;
  }
  return QsaMeasDataSaveFile(lab.get(), nullptr, path) == kQsaOk;
}

ScanLine SensedLine(const Sensor& sensor, const Inks& inks, double exposure) {
  ScanLine line;
  SensedRgb(sensor, inks, exposure, line.data());
  ReferenceXyz(inks, line.data() + 3);
  return line;
}

bool WriteScanLines(const std::vector<ScanLine>& lines, const char* path) {
  std::FILE* file = std::fopen(path, "w");
  if (!file) return false;
  for (const ScanLine& l : lines)
    std::fprintf(file, "%.4f %.4f %.4f %.5f %.5f %.5f\n", l[0], l[1], l[2], l[3], l[4], l[5]);
  // Closing flushes buffered lines, so a write failing at that point also gives false.
  return std::fclose(file) == 0;
}

bool WriteScans(const std::vector<Inks>& inks, const char* path) {
  std::vector<ScanLine> lines;
  for (const Inks& ink : inks) lines.push_back(SensedLine(kScanner, ink, 1.0));
  return WriteScanLines(lines, path);
}

}  // namespace press_scan
