#pragma once
// The monitor wizard (wizard type 3) and the projector wizard (type 4):
// display kind, targets, ambient light, instrument, positioning, the
// adjustments of the display's own controls, measuring and saving.  The
// steps' conditions point into the wizard's data, so their availability
// follows the data as the pages change it; a projector never gets the
// display kind, ambient light or adjustment steps.  The page factories are
// handed in, so the sequence itself is portable.
#include <cstdint>

#include "wizard/core/vx_wizard.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"

constexpr int32_t kVxMonitorWizardType = 3;
constexpr int32_t kVxProjectorWizardType = 4;

enum : int32_t {
  kVxMonitorModeStep = 2,
  kVxMonitorSettingsStep = 4,
  kVxMonitorAmbientDeviceStep = 5,
  kVxMonitorAmbientStep = 6,
  kVxMonitorRemoveAmbientHeadStep = 7,
  kVxMonitorDeviceStep = 8,
  kVxMonitorPositionStep = 9,
  kVxMonitorContrastStep = 10,
  kVxMonitorBrightnessStep = 11,
  kVxMonitorRGBStep = 12,
  kVxMonitorLCDLuminanceStep = 13,
  kVxMonitorMeasuringStep = 14,
  kVxMonitorDoneStep = 15,
};

struct TVxMonitorPageFactories {
  TVxWizardPageFactory modeSelect, calibSettings, ambientDevice, ambientLight, removeAmbientHead, displayDevice,
      position, contrast, brightness, rgb, lcdLuminance, measuring, done;
};

class TVxMonitorWizard : public TVxWizard {
 public:
  // Initialises the data for the kind (0 monitor, 1 projector) and builds
  // the steps.
  TVxMonitorWizard(TQsaObject* owner, const int32_t* advanced, const int32_t* kind,
                   const TVxMonitorPageFactories& factories, const VxInstrumentFacts& instrument);

  // Every page but the final one leaves a run the pre-calibration adjusted
  // the monitor for: the monitor is given back before the page comes.
  TVxPageStep* NextPage(int32_t* step) override;
  TVxPageStep* PreviousPage(int32_t* step) override;
  TVxPageStep* PageForStep(int32_t* step) override;
  TVxProfilingData* GetWizardData() override { return &data_; }
  TVxMonitorWizardData& MonitorData() { return data_; }
  // "ProjectorWizard" or "MonitorWizard": the caption the main window shows.
  const char* WizardName() const;

 private:
  void AddTargetSteps(const TVxMonitorPageFactories& f);
  void AddAdjustmentSteps(const TVxMonitorPageFactories& f);
  TVxPageStep* LeaveRunUnlessFinal(TVxPageStep* page, int32_t step);

  TVxMonitorWizardData data_;
};

class TVxProjectorWizard : public TVxMonitorWizard {
 public:
  TVxProjectorWizard(TQsaObject* owner, const int32_t* advanced, const TVxMonitorPageFactories& factories,
                     const VxInstrumentFacts& instrument);
};
