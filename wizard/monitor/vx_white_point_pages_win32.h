#pragma once
// The adjustment pages of the white point (the display's RGB gains or its
// colour presets) and of an LCD's backlight: both first read the three
// primaries into the display model, then read white again and again and
// tell the indicator how far the display is from the targets.
// User-interface thread only.
#include <cstdint>

#include "wizard/monitor/vx_calib_quality_pages_win32.h"

constexpr int16_t kVxWhitePointTemplate = 9214;
constexpr int16_t kVxLCDLuminanceTemplate = 9218;

constexpr uint32_t kVxPrimariesPause = 2000;  // ms after a stop before the primaries are read again

// What both pages keep between readings.
struct VxAdjustmentTiming {
  uint32_t lastTime = 0;  // of the wizard's millisecond clock
  int32_t timeSet = 0;     // 0: long ago
  int32_t primariesDone = 0;

  bool Elapsed(uint32_t milliseconds) const;
  void Mark();
};

class TVxMonitorCalibRGBPage : public TVxMonitorCalibQualityPage {
 public:
  enum : int16_t { kRGBItem = 3, kPresetItem = 4 };
  TVxMonitorCalibRGBPage(TQsaObject* owner, TVxProfilingData* data);
  QsaStatus InitPage() override;
  void OnNext() override { RequestNext(); }
  QsaStatus OnItemClicked(int16_t item) override;
  void ToggleAdjustment(const QsaRGB* colour) override;
  QsaStatus DoPendingWork() override;
  // One reading of the white shown, sent to the indicator.  A failed
  // reading, or a white the display model cannot place (the primaries
  // read at the start do not fit it), is told before its status returns.
  QsaStatus MeasureWhite();

  const VxAdjustmentTiming& Timing() const { return timing_; }
  const TVxRadioButton3& PresetRadio() const { return presets_; }

 private:
  void ChoosePresets(bool presets);

  TVxRadioButton3 rgb_, presets_;
  double targetWhite_[3];
  VxAdjustmentTiming timing_;
};

class TVxMonitorCalibLCDLumPage : public TVxMonitorCalibQualityPage {
 public:
  TVxMonitorCalibLCDLumPage(TQsaObject* owner, TVxProfilingData* data);
  QsaStatus InitPage() override;
  void OnNext() override { RequestNext(); }
  void ToggleAdjustment(const QsaRGB* colour) override;
  QsaStatus DoPendingWork() override;
  // The luminance reachable at the target white, sent to the indicator;
  // failures told as the white point page's.
  QsaStatus MeasureLuminance();

  const VxAdjustmentTiming& Timing() const { return timing_; }

 private:
  double targetWhite_[3];
  VxAdjustmentTiming timing_;
};
