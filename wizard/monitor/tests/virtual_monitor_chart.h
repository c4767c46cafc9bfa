#pragma once
// Monitor wizard data holding a test chart measured on the virtual
// monitor through a card ramp that is not the identity, with that monitor's
// card as the process's gamma ramps.
#include <cmath>
#include <cstdint>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "wizard/core/tests/virtual_monitor_calibration.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"

namespace monitor_test {

// A ramp as the calibration optimiser could leave it: each channel a
// little lower and bent its own way.
inline void TestRamp(uint16_t ramp[3][256]) {
  const double scale[3] = {0.97, 0.93, 1.0}, bend[3] = {0.95, 1.0, 1.08};
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) ramp[c][i] = uint16_t(std::lround(65535.0 * scale[c] * std::pow(i / 255.0, bend[c])));
}

// The device values of the chart: a 6 x 6 x 6 grid (216 patches).
inline std::vector<double> ChartLevels() { return {0, 51, 102, 153, 204, 255}; }

// Fills the data's reference set (RGB 0..255) and measured set (XYZ,
// cd/m2) with the chart as measure(rgb, xyz) reads it.
template <typename Measure>
void MeasureChart(TVxMonitorWizardData* data, Measure measure) {
  const std::vector<double> levels = ChartLevels();
  const int n = int(levels.size() * levels.size() * levels.size());
  data->referenceData = QsaMeasDataNew(kQsaSigRGB, n, 0);
  data->sampleData = QsaMeasDataNew(kQsaSigXYZ, n, 0);
  int i = 0;
  for (double r : levels)
    for (double g : levels)
      for (double b : levels) {
        double rgb[10] = {r, g, b}, xyz[10] = {};
        measure(rgb, xyz);
        QsaMeasDataSetPatch(data->referenceData, i, rgb);
        QsaMeasDataSetPatch(data->sampleData, i++, xyz);
      }
}

struct VirtualMonitorChart {
  // blackLuminance: the panel's (bluish) black in cd/m2.
  explicit VirtualMonitorChart(double blackLuminance = 0.12) : VirtualMonitorChart(Panel(blackLuminance)) {}
  explicit VirtualMonitorChart(const VirtualPanel& panel) : monitor(&clock, panel), ramps(&monitor), ui(&monitor) {
    TestRamp(ramp);
    monitor.SetCardRamp(ramp[0], ramp[1], ramp[2]);
  }
  // The panel at 120 cd/m2: the measured sets hold XYZ up to 200.
  static VirtualPanel Panel(double blackLuminance) {
    VirtualPanel panel;
    panel.whiteLuminance = 120.0;
    panel.blackLuminance = blackLuminance;
    return panel;
  }
  // Fills the data's reference set (RGB 0..255) and measured set (XYZ, cd/m2).
  void Measure(TVxMonitorWizardData* data) const {
    MeasureChart(data, [this](double* rgb, double* xyz) { ui.Measure(rgb, xyz); });
  }
  ManualClock clock;
  VirtualMonitor monitor;
  VirtualMonitorRamps ramps;
  VirtualColorimeterUI ui;
  uint16_t ramp[3][256];
};

// The controls the pre-calibration leaves on the virtual monitor of the
// default panel (full backlight, contrast and gains down: white near 117
// cd/m2, black 0.30 cd/m2 bluish), then the ramp the calibration optimiser
// loads for D65 and gamma 2.2.
inline void PreCalibrate(VirtualMonitorChart* chart) {
  const int controls[][2] = {{0x10, 100}, {0x12, 16}, {0x16, 255}, {0x18, 246}, {0x1A, 229}};
  for (const auto& c : controls) chart->monitor.SetVcp(c[0], c[1]);
  chart->clock.Advance(10000);
  uint16_t identity[256];
  for (int i = 0; i < 256; ++i) identity[i] = uint16_t(i * 257);
  chart->monitor.SetCardRamp(identity, identity, identity);
  CalibrationColor measurements[kCalibrationRecords];
  MeasureCalibrationColors(chart->ui, measurements);
  const double d65[3] = {95.04, 100.0, 108.88};
  CalibrationOptimizer* optimizer = CreateCalibrationOptimizer();
  optimizer->SetTargets(d65, 2.2);
  optimizer->SetMeasurementData(measurements);
  optimizer->SetUserInterface(&chart->ui);
  optimizer->Run();
  optimizer->Release();
  chart->monitor.CardRamp(chart->ramp[0], chart->ramp[1], chart->ramp[2]);
}

}  // namespace monitor_test
