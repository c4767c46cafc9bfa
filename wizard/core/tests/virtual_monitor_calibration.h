#pragma once
// The virtual monitor behind the calibration: its video card as the
// process's gamma ramps and a colorimeter on its screen as the calibrator's
// host, which records every request.  The colorimeter reads exactly, or
// scatters its readings as the roads' display colorimeter does.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "colorlib/spaces/tristimulus.h"
#include "framework/platform/gamma_ramps.h"
#include "outside/orvixio/reading_noise.h"
#include "outside/virtualmonitor/virtual_monitor.h"
#include "wizard/core/vx_calibrator.h"

class VirtualMonitorRamps : public QsaGammaRamps {
 public:
  explicit VirtualMonitorRamps(VirtualMonitor* monitor) : monitor_(monitor) {
    previous_ = QsaInstallGammaRamps(this);
  }
  ~VirtualMonitorRamps() override { QsaInstallGammaRamps(previous_); }
  QsaStatus Read(int screen, uint16_t* ramp) override {
    monitor_->CardRamp(ramp, ramp + 256, ramp + 512);
    return kQsaOk;
  }
  QsaStatus Write(int screen, const uint16_t* ramp) override {
    monitor_->SetCardRamp(ramp, ramp + 256, ramp + 512);
    ++writes;
    return kQsaOk;
  }
  int writes = 0;

 private:
  VirtualMonitor* monitor_;
  QsaGammaRamps* previous_;
};

class VirtualColorimeterUI : public CalibratorUI {
 public:
  explicit VirtualColorimeterUI(VirtualMonitor* monitor) : monitor_(monitor) {}

  // Absolute XYZ (cd/m2) of device values 0..255 on the monitor now, the
  // light itself (a bright white's X and Z are not cut at the colour
  // library's relative 200, as the display colorimeter's are not).
  void Measure(const double device[3], double xyz[3]) const {
    const VirtualYxy light = monitor_->Measure(device[0] / 255.0, device[1] / 255.0, device[2] / 255.0);
    const double y = light.y > 0.01 ? light.y : 0.01;
    xyz[0] = light.Y * light.x / y;
    xyz[1] = light.Y;
    xyz[2] = light.Y * (1 - light.x - light.y) / y;
  }
  // From now on each reading scatters as the display colorimeter's maker
  // states, integrating longer in low light; seeded.
  void ScatterAsStated(uint32_t seed) { scatter_.emplace(DisplayColorimeterRepeatability(false), seed, true); }
  // What the colorimeter reads of device values 0..255.
  void Read(const double device[3], double xyz[3]) {
    Measure(device, xyz);
    if (!scatter_) return;
    const double seconds = DisplayIntegrationSeconds(DisplayColorimeterRepeatability(false), std::max(xyz[1], 0.0));
    for (int k = 0; k < 3; ++k) xyz[k] = scatter_->Read(xyz[k], seconds);
  }
  QsaStatus MeasureColor(const CalibrationColor& request, icColorSpaceSignature space,
                         CalibrationColor* measured) override {
    requests.push_back(request.value[0]);
    spaces.push_back(space);
    Read(request.value, measured->value);
    if (distort) distort(request.value[0], measured->value);
    return requests.size() == failAt ? failure : QsaStatus(kQsaOk);
  }
  void ShowStatusText(const char* text) override { passes.push_back(requests.back()); }
  QsaStatus ReportProgress(int32_t step, int32_t total) override {
    progress.push_back(step);
    return kQsaOk;
  }
  void Cancel() override {}
  void Init() override {}

  std::vector<double> requests;       // the grey asked, in order
  std::vector<icColorSpaceSignature> spaces;
  std::vector<double> passes;         // the grey of each pass of the loop
  std::vector<int32_t> progress;
  size_t failAt = 0;                  // the request answered with failure
  QsaStatus failure = kQsaCancelled;
  void (*distort)(double grey, double* xyz) = nullptr;

 private:
  VirtualMonitor* monitor_;
  std::optional<ReadingNoise> scatter_;
};

// The 14 calibration colours read on the monitor as it is: red, green
// and blue, then greys 0, 25.5 .. 255.
inline void MeasureCalibrationColors(VirtualColorimeterUI& ui, CalibrationColor out[kCalibrationRecords]) {
  const double primaries[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int r = 0; r < kCalibrationRecords; ++r) {
    out[r] = CalibrationColor{};
    double device[3];
    for (int c = 0; c < 3; ++c) device[c] = r < 3 ? primaries[r][c] : (r - 3) * 25.5;
    ui.Read(device, out[r].value);
  }
}
