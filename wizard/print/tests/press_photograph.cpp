#include "wizard/print/tests/press_photograph.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "wizard/print/tests/photographing_camera.h"

namespace press_photograph {
namespace {

using press_scan::Gauss;
using press_scan::Inks;

// Planck's law at 5600 K, relative to its value at 560 nm.
double Flash(double nm) {
  const double c2 = 1.4388e7;  // second radiation constant, nm K
  auto planck = [&](double l) { return std::pow(l, -5) / (std::exp(c2 / (l * 5600)) - 1); };
  return planck(nm) / planck(560);
}

// The sensor's filters behind the infrared cut-off (half at 655 nm).
double Filter(int channel, double nm) {
  const double cut = 1 / (1 + std::exp((nm - 655) / 9));
  switch (channel) {
    case 0: return cut * (Gauss(nm, 598, 34) + 0.06 * Gauss(nm, 445, 22));
    case 1: return cut * Gauss(nm, 530, 42);
    default: return cut * Gauss(nm, 462, 30);
  }
}

// The sRGB-like curve: a straight toe, then a power of 1/2.4.
double SrgbLike(double linear) {
  return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

// The lens's fall-off at a pixel (cos^4 of the angle off the axis).
double LensFallOff(double x, double y, int width, int height) {
  constexpr double kFocal = 3000;
  const double r2 = ((x - width / 2.0) * (x - width / 2.0) + (y - height / 2.0) * (y - height / 2.0)) / (kFocal * kFocal);
  return 1 / ((1 + r2) * (1 + r2));
}

// The pixel of the chart point (s, t).
void PixelOf(const SyntheticChart& place, double s, double t, double* x, double* y) {
  const double* p = place.perspective;
  const double w = p[6] * s + p[7] * t + p[8];
  *x = (p[0] * s + p[1] * t + p[2]) / w;
  *y = (p[3] * s + p[4] * t + p[5]) / w;
}

std::array<double, 3> Lab(const Inks& inks) {
  double xyz[3];
  std::array<double, 3> lab;
  press_scan::ReferenceXyz(inks, xyz);
  PressLab(xyz, lab.data());
  return lab;
}

double Distance(const std::array<double, 3>& a, const double* b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// How far the inks' colour is from the wanted one, plus a little for the
// grey that the three colour inks build together: the chart's greys are
// printed with black ink, as charts' greys are of pigments that reflect
// evenly.
double Cost(const Inks& inks, const std::array<double, 3>& lab, const double* wanted) {
  return Distance(lab, wanted) + 0.02 * std::min({inks[0], inks[1], inks[2]});
}

// Inks within the press's range and 340 % in all.
bool Printable(const Inks& inks) {
  double total = 0;
  for (double v : inks) {
    if (v < 0 || v > 100) return false;
    total += v;
  }
  return total <= 340;
}

// The nearest of a coarse grid of the press's colours, refined one ink at
// a time in halving steps.
Inks NearestInks(const std::vector<std::pair<Inks, std::array<double, 3>>>& grid, const double lab[3]) {
  auto best = std::min_element(grid.begin(), grid.end(), [&](const auto& a, const auto& b) {
    return Cost(a.first, a.second, lab) < Cost(b.first, b.second, lab);
  });
  Inks inks = best->first;
  double distance = Cost(inks, best->second, lab);
  for (double step = 8; step > 0.02; step /= 2) {
    for (bool better = true; better;) {
      better = false;
      for (int k = 0; k < 4; ++k)
        for (double sign : {-1.0, 1.0}) {
          Inks tried = inks;
          tried[k] += sign * step;
          if (!Printable(tried)) continue;
          const double d = Cost(tried, Lab(tried), lab);
          if (d < distance) distance = d, inks = tried, better = true;
        }
    }
  }
  return inks;
}

}  // namespace

// Balanced on the chart's paper, which it reads at 90 % of full scale in
// even light of 1; 0.3 % flare.
const press_scan::Sensor kCamera{Flash, Filter, 0.5, press_scan::Paper, 0.90, 0.003,
                                 {1.52, -0.40, -0.12, -0.22, 1.38, -0.16, 0.02, -0.42, 1.40}, SrgbLike, 255.0};

std::vector<Inks> InksOfReferences(const QsaMeasData* references) {
  std::vector<std::pair<Inks, std::array<double, 3>>> grid;
  for (double k : {0.0, 20.0, 40.0, 60.0, 80.0})
    for (double c = 0; c <= 100; c += 10)
      for (double m = 0; m <= 100; m += 10)
        for (double y = 0; y <= 100; y += 10)
          if (Printable({c, m, y, k})) grid.push_back({{c, m, y, k}, Lab({c, m, y, k})});
  std::vector<Inks> chart;
  for (int i = 0; i < QsaMeasDataGetCount(references); ++i) {
    double xyz[10] = {}, lab[3];
    QsaMeasDataGetPatch(references, i, xyz);
    PressLab(xyz, lab);
    chart.push_back(NearestInks(grid, lab));
  }
  return chart;
}

std::unique_ptr<THandlePict> PhotographOfChart(const std::vector<Inks>& chart, const SyntheticChart& place, int width,
                                               int height) {
  std::vector<std::array<uint8_t, 3>> codes(chart.size());
  for (size_t i = 0; i < chart.size(); ++i) {
    const int column = int(i) / place.rows, row = int(i) % place.rows;
    const double s = (column + 0.5) / place.columns, t = (row + 0.5) / place.rows;
    double x, y, rgb[3];
    PixelOf(place, s, t, &x, &y);
    press_scan::SensedRgb(kCamera, chart[i], camera_test::LightAt(s, t) * LensFallOff(x, y, width, height), rgb);
    for (int c = 0; c < 3; ++c) codes[i][c] = uint8_t(std::lround(rgb[c]));
  }
  return DrawSyntheticScan(place, width, height, 2, [&](int column, int row, uint8_t* rgb) {
    const auto& code = codes[column * place.rows + row];
    std::copy(code.begin(), code.end(), rgb);
  });
}

bool WriteCheckLines(const std::vector<Inks>& chart, const QsaMeasData* references, const char* chartPath,
                     const char* testPath) {
  std::vector<press_scan::ScanLine> chartLines, testLines;
  for (size_t i = 0; i < chart.size(); ++i) {
    press_scan::ScanLine line = press_scan::SensedLine(kCamera, chart[i], camera_test::kEvenLight);
    double xyz[10] = {};
    QsaMeasDataGetPatch(references, int(i), xyz);
    std::copy(xyz, xyz + 3, line.begin() + 3);
    chartLines.push_back(line);
  }
  std::vector<Inks> beside = press_scan::ChartInks();
  const std::vector<Inks> mixtures = press_scan::TestInks(200);
  beside.insert(beside.end(), mixtures.begin(), mixtures.end());
  for (const Inks& inks : beside) testLines.push_back(press_scan::SensedLine(kCamera, inks, camera_test::kEvenLight));
  return press_scan::WriteScanLines(chartLines, chartPath) && press_scan::WriteScanLines(testLines, testPath);
}

}  // namespace press_photograph
