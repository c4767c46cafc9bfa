#pragma once
// The scanner wizard (wizard type 2): the chart's reference values, the
// device, measuring and saving steps when the printed chart is measured
// for them, the scanned image, its cropping, both charts side by side,
// the calculation and the done page.  The page factories are handed in,
// so the sequence itself is portable.
#include <cstdint>

#include "wizard/core/vx_wizard.h"
#include "wizard/print/vx_scanner_wizard_data.h"

constexpr int32_t kVxScannerWizardType = 2;

// Step numbers.
enum : int32_t {
  kVxScannerReferenceStep = 2,
  kVxScannerDeviceStep = 3,
  kVxScannerMeasuringStep = 4,
  kVxScannerMeasuringSaveStep = 6,
  kVxScannerScannedChartStep = 7,
  kVxScannerCroppingStep = 8,
  kVxScannerBothChartsStep = 9,
  kVxScannerProfilingStep = 10,
  kVxScannerDoneStep = 11,
};

struct TVxScannerPageFactories {
  TVxWizardPageFactory reference, deviceConfiguration, measuring, measuringSave, scannedChart, cropping, bothCharts,
      profiling, done;
};

class TVxScannerWizard : public TVxWizard {
 public:
  // reflective: the original is a reflective chart (else a transparency).
  // Builds the steps and tells the owner the wizard's name.
  TVxScannerWizard(TQsaObject* owner, const TVxScannerPageFactories& factories, bool reflective);

  TVxProfilingData* GetWizardData() override { return &data_; }
  TVxScannerWizardData& ScannerData() { return data_; }

 private:
  TVxScannerWizardData data_;
};
