#include "wizard/print/tests/press_scan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_text_writer.h"
#include "outside/press/press_model.h"

namespace press_scan {
namespace {

double Gauss(double nm, double centre, double sigma) { return std::exp(-0.5 * (nm - centre) * (nm - centre) / (sigma * sigma)); }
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

constexpr double kWhiteStrip = 0.93;  // reflectance of the scanner's calibration strip, read as full scale
constexpr double kFlare = 0.006;      // share of the full scale that stray light adds everywhere
constexpr double kEncodingGamma = 1.8;
constexpr double kFullScale = 250.0;  // the code value of the white strip

// A seeded mixture of the four inks within 300 % of ink.
Inks Mixture(std::mt19937* random) {
  std::uniform_real_distribution<double> ink(0, 100), black(0, 70);
  for (;;) {
    const Inks inks{ink(*random), ink(*random), ink(*random), black(*random)};
    if (inks[0] + inks[1] + inks[2] + inks[3] <= 300) return inks;
  }
}

}  // namespace

std::vector<Inks> ChartInks() {
  std::vector<Inks> inks;
  for (int k = 0; k <= 90; k += 10) inks.push_back({0, 0, 0, double(k)});
  for (double grey : {10.0, 25.0, 40.0, 55.0, 70.0, 85.0}) inks.push_back({grey, grey * 0.78, grey * 0.78, 0});
  const double levels[] = {0, 30, 65, 100};
  for (double c : levels)
    for (double m : levels)
      for (double y : levels)
        if (c + m + y > 0) inks.push_back({c, m, y, 0});
  std::mt19937 random(39);
  while (int(inks.size()) < kPatches) inks.push_back(Mixture(&random));
  return inks;
}

std::vector<Inks> TestInks(int count) {
  std::vector<Inks> inks;
  std::mt19937 random(1940);
  while (int(inks.size()) < count) inks.push_back(Mixture(&random));
  return inks;
}

void ScannedRgb(const Inks& inks, double rgb[3]) {
  const PressSpectrum reflectance = PressModel::Fogra39L().Reflectance(inks.data(), 0.0);  // no ultraviolet
  for (int c = 0; c < 3; ++c) {
    double signal = 0, white = 0;
    for (int b = 0; b < kPressBands; ++b) {
      const double light = Lamp(Nm(b)) * Filter(c, Nm(b));
      signal += light * reflectance[b];
      white += light * kWhiteStrip;
    }
    const double linear = std::clamp(kFlare + (1 - kFlare) * signal / white, 0.0, 1.0);
    rgb[c] = kFullScale * std::pow(linear, 1 / kEncodingGamma);
  }
}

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

bool WriteScans(const std::vector<Inks>& inks, const char* path) {
  std::FILE* file = std::fopen(path, "w");
  if (!file) return false;
  for (const Inks& ink : inks) {
    double rgb[3], xyz[3];
    ScannedRgb(ink, rgb);
    ReferenceXyz(ink, xyz);
    std::fprintf(file, "%.4f %.4f %.4f %.5f %.5f %.5f\n", rgb[0], rgb[1], rgb[2], xyz[0], xyz[1], xyz[2]);
  }
  return std::fclose(file) == 0;
}

}  // namespace press_scan
