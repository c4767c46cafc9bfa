// The scanning table: a head moving over the table, the printed chart
// lying on it with its strips along the y axis (or turned a little), and
// row scans that read
// the patches the head passes in the order it meets them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "outside/orvixio/simulated_sdk.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Where the chart's patch of a strip position lies on the table: strips
// across x, patches along y, turned by the chart's angle about its first
// patch.
void PatchCentre(const OrvixIOSettings& s, int strip, int position, double centre[2]) {
  const double u = strip * s.tablePitch[1], v = position * s.tablePitch[0];
  const double c = std::cos(s.tableAngle * kPi / 180), n = std::sin(s.tableAngle * kPi / 180);
  centre[0] = s.tableOrigin[0] + u * c - v * n;
  centre[1] = s.tableOrigin[1] + u * n + v * c;
}

// The chart's own coordinates (strip direction, patch direction) of a
// table position.
void ChartPoint(const OrvixIOSettings& s, double x, double y, double chart[2]) {
  const double dx = x - s.tableOrigin[0], dy = y - s.tableOrigin[1];
  const double c = std::cos(s.tableAngle * kPi / 180), n = std::sin(s.tableAngle * kPi / 180);
  chart[0] = dx * c + dy * n;
  chart[1] = -dx * n + dy * c;
}

}  // namespace

bool SimulatedSdk::InsideTable(double x, double y) const {
  return x >= 0 && y >= 0 && x <= settings_.tableSize[0] && y <= settings_.tableSize[1];
}

int SimulatedSdk::GetTablePosition(float* x, float* y) {
  if (!settings_.table) return Fail("Scanning table not connected");
  if (!x || !y) return Fail("No position buffer", kSimBadArgument);
  *x = float(head_[0]);
  *y = float(head_[1]);
  return Succeed();
}

int SimulatedSdk::MoveTable(float x, float y) {
  if (!settings_.table) return Fail("Scanning table not connected");
  if (!InsideTable(x, y)) return Fail("Position outside the table", kSimBadArgument);
  head_[0] = x;
  head_[1] = y;
  return Succeed();
}

int SimulatedSdk::ParkTable() {
  if (!settings_.table) return Fail("Scanning table not connected");
  head_[0] = head_[1] = 0;
  return Succeed();
}

// The patch whose square holds the point; -1 (the paper) elsewhere.
int SimulatedSdk::PatchUnder(double x, double y) {
  const PrintedChart& chart = Chart();
  double chartPoint[2];
  ChartPoint(settings_, x, y, chartPoint);
  // Table positions and pitches are bounded by the settings, so both fit an int.
  return chart.PatchAt(int(std::lround(chartPoint[0] / settings_.tablePitch[1])),
                       int(std::lround(chartPoint[1] / settings_.tablePitch[0])));
}

// The patches whose centres lie within half a pitch of the path, from its
// start to its end, in the order of the path.
std::vector<int> SimulatedSdk::PatchesAlong(double x1, double y1, double x2, double y2) {
  const PrintedChart& chart = Chart();
  const double dx = x2 - x1, dy = y2 - y1, length = std::hypot(dx, dy);
  const double reach = 0.5 * std::min(settings_.tablePitch[0], settings_.tablePitch[1]);
  std::vector<std::pair<double, int>> met;
  for (int strip = 0; length > 0 && strip < chart.StripCount(); ++strip)
    for (int position = 0; position < chart.StripLength(); ++position) {
      const int index = chart.PatchAt(strip, position);
      double c[2];
      PatchCentre(settings_, strip, position, c);
      const double along = ((c[0] - x1) * dx + (c[1] - y1) * dy) / length;
      const double across = std::fabs((c[1] - y1) * dx - (c[0] - x1) * dy) / length;
      if (index >= 0 && across < reach && along > -reach && along < length + reach) met.push_back({along, index});
    }
  std::sort(met.begin(), met.end());
  std::vector<int> patches;
  for (const auto& m : met) patches.push_back(m.second);
  return patches;
}

// The head blurs speed x (3 t + k) millimetres per reading (t the
// integration time of option "2009"); a patch must be longer by the margin.
bool SimulatedSdk::ScanTooFast() {
  const double speed = std::atof(options_.Get("VxTScanSpeed").c_str());
  double t = std::atof(options_.Get("2009").c_str());
  if (!(t > 0)) t = 0.01;
  const double k = t > 0.011 ? 0.00884 : 0.0046;
  return speed * (3 * t + k) > settings_.tablePitch[0] - settings_.scanMargin;
}

int SimulatedSdk::MeasureUnderHead() { return MeasurePatches({PatchUnder(head_[0], head_[1])}); }

int SimulatedSdk::ScanTableRow(float x1, float y1, float x2, float y2) {
  if (options_.Fails(22)) return kSimFailed;
  if (!settings_.table) return Fail("Scanning table not connected");
  if (!InsideTable(x1, y1) || !InsideTable(x2, y2)) return Fail("Position outside the table", kSimBadArgument);
  for (const SimDevice& d : devices_)
    if (d.role == SimDeviceRole::kTableSpectro && !d.reflectanceCalibrated)
      return Fail("The table's instrument needs a calibration", kSimNeedsCalibration);
  samples_.clear();
  head_[0] = x2;
  head_[1] = y2;
  if (ScanTooFast()) return Fail("Patches not recognised: the scan was too fast", kSimScanFailed);
  const std::vector<int> patches = PatchesAlong(x1, y1, x2, y2);
  if (patches.empty()) return Fail("No patches found along the scan", kSimScanFailed);
  return MeasurePatches(patches);
}
