#include "monitorcontrol/precal/monitor_colorimetry.h"

#include <cmath>

namespace {

// Robertson's isotemperature lines: reciprocal megakelvin, u, v, slope t.
struct IsoLine {
  double mired, u, v, t;
};

constexpr IsoLine kLines[31] = {
    {0, 0.18006, 0.26352, -0.24341},    {10, 0.18066, 0.26589, -0.25479},
    {20, 0.18133, 0.26846, -0.26876},   {30, 0.18208, 0.27119, -0.28539},
    {40, 0.18293, 0.27407, -0.30470},   {50, 0.18388, 0.27709, -0.32675},
    {60, 0.18494, 0.28021, -0.35156},   {70, 0.18611, 0.28342, -0.37915},
    {80, 0.18740, 0.28668, -0.40955},   {90, 0.18880, 0.28997, -0.44278},
    {100, 0.19032, 0.29326, -0.47888},  {125, 0.19462, 0.30141, -0.58204},
    {150, 0.19962, 0.30921, -0.70471},  {175, 0.20525, 0.31647, -0.84901},
    {200, 0.21142, 0.32312, -1.0182},   {225, 0.21807, 0.32909, -1.2168},
    {250, 0.22511, 0.33439, -1.4512},   {275, 0.23247, 0.33904, -1.7298},
    {300, 0.24010, 0.34308, -2.0637},   {325, 0.24792, 0.34655, -2.4681},
    {350, 0.25591, 0.34951, -2.9641},   {375, 0.26400, 0.35200, -3.5814},
    {400, 0.27218, 0.35407, -4.3633},   {425, 0.28039, 0.35577, -5.3762},
    {450, 0.28863, 0.35714, -6.7262},   {475, 0.29685, 0.35823, -8.5955},
    {500, 0.30505, 0.35907, -11.324},   {525, 0.31320, 0.35968, -15.628},
    {550, 0.32129, 0.36011, -23.325},   {575, 0.32931, 0.36038, -40.770},
    {600, 0.33724, 0.36051, -116.45}};

// The line's temperature: 10^6 / mired rounded, 10^8 K for mired 0.
double LineKelvin(const IsoLine& line) {
  return line.mired == 0 ? 1e8 : std::round(1e6 / line.mired);
}

double Distance(const IsoLine& line, double u, double v) {
  return ((v - line.v) - (u - line.u) * line.t) / std::sqrt(1 + line.t * line.t);
}

}  // namespace

int CalcCorrelatedColorTemperature(double x, double y) {
  const double d = 6 * y - x + 1.5;
  const double u = 2 * x / d, v = 3 * y / d;
  for (int i = 0; i < 30; ++i) {
    const double di = Distance(kLines[i], u, v);
    const double dn = Distance(kLines[i + 1], u, v);
    if (dn == 0 || di / dn <= 0) {
      const double ti = LineKelvin(kLines[i]), tn = LineKelvin(kLines[i + 1]);
      const double reciprocal = 1 / ti + di / (di - dn) * (1 / tn - 1 / ti);
      const long kelvin = static_cast<long>(1 / reciprocal);
      return static_cast<int>(kelvin / 5 * 5);
    }
  }
  return 0;
}
