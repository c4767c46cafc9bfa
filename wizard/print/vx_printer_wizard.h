#pragma once
// The printer wizard (wizard type 1): chart and mode, separation, device,
// measuring, saving the measurement, calculation, done.  The separation
// page is for CMYK printers with the large charts only; measuring and its
// device and save steps only when the chart is measured rather than loaded
// from a file.  The page factories are handed in, so the sequence itself
// is portable.
#include <cstdint>

#include "wizard/core/vx_wizard.h"
#include "wizard/print/vx_printer_wizard_data.h"

struct QsaPropertyTree;

constexpr int32_t kVxPrinterWizardType = 1;
constexpr int32_t kVxCmdPrinterWizardName = 5003;  // the owner's caption follows the wizard name

// Step numbers.
enum : int32_t {
  kVxPrinterModeStep = 2,
  kVxPrinterSeparationStep = 4,
  kVxPrinterDeviceStep = 7,
  kVxPrinterMeasuringStep = 8,
  kVxPrinterMeasuringSaveStep = 10,
  kVxPrinterProfilingStep = 11,
  kVxPrinterDoneStep = 12,
};

struct TVxPrinterPageFactories {
  TVxWizardPageFactory modeSelection, separation, deviceConfiguration, measuring, measuringSave, profiling, done;
};

class TVxPrinterWizard : public TVxWizard {
 public:
  // Reads the preferences (may be null), builds the steps and tells the
  // owner the wizard's name.
  TVxPrinterWizard(TQsaObject* owner, const TVxPrinterPageFactories& factories, QsaPropertyTree* preferences);
  // Writes the preferences.
  ~TVxPrinterWizard() override;

  TVxProfilingData* GetWizardData() override { return &data_; }
  TVxPrinterWizardData& PrinterData() { return data_; }

 private:
  TVxPrinterWizardData data_;
  QsaPropertyTree* preferences_;
};
