#pragma once
// The virtual monitor behind the calibration: its video card as the
// process's gamma ramps and a colorimeter on its screen as the calibrator's
// host, which records every request.
#include <cmath>
#include <string>
#include <vector>

#include "colorlib/spaces/tristimulus.h"
#include "framework/platform/gamma_ramps.h"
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

  // Absolute XYZ (cd/m2) of device values 0..255 on the monitor now.
  void Measure(const double device[3], double xyz[3]) const {
    const VirtualYxy light = monitor_->Measure(device[0] / 255.0, device[1] / 255.0, device[2] / 255.0);
    const double yxy[3] = {light.Y, light.x, light.y};
    QsaYxyToXYZ(yxy, xyz);
  }
  QsaStatus MeasureColor(const CalibrationColor& request, icColorSpaceSignature space,
                         CalibrationColor* measured) override {
    requests.push_back(request.value[0]);
    spaces.push_back(space);
    Measure(request.value, measured->value);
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
};

// The 14 calibration colours measured on the monitor as it is: red, green
// and blue, then greys 0, 25.5 .. 255.
inline void MeasureCalibrationColors(const VirtualColorimeterUI& ui, CalibrationColor out[kCalibrationRecords]) {
  const double primaries[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int r = 0; r < kCalibrationRecords; ++r) {
    out[r] = CalibrationColor{};
    double device[3];
    for (int c = 0; c < 3; ++c) device[c] = r < 3 ? primaries[r][c] : (r - 3) * 25.5;
    ui.Measure(device, out[r].value);
  }
}
