#include "wizard/print/vx_scanner_wizard.h"

#include "framework/core/object_list.h"
#include "wizard/print/vx_printer_wizard.h"

TVxScannerWizard::TVxScannerWizard(TQsaObject* owner, const TVxScannerPageFactories& f, bool reflective)
    : TVxWizard(owner) {
  data_.reflectiveOriginal = reflective ? 1 : 0;
  int32_t* measured = &data_.measureReference;
  TVxWizardStep step;
  AddStep(Step(&step, f.reference, kVxScannerReferenceStep, false, 90740));
  AddStep(Step(&step, f.deviceConfiguration, kVxScannerDeviceStep, true, 90487).AddRequirement(measured));
  AddStep(Step(&step, f.measuring, kVxScannerMeasuringStep, false, 90741).AddRequirement(measured));
  AddStep(Step(&step, f.measuringSave, kVxScannerMeasuringSaveStep, false, 90742).AddRequirement(measured));
  AddStep(Step(&step, f.scannedChart, kVxScannerScannedChartStep, false, 90743, "ScannerScannedChartPage"));
  AddStep(Step(&step, f.cropping, kVxScannerCroppingStep, false, 90744));
  AddStep(Step(&step, f.bothCharts, kVxScannerBothChartsStep, false, 90745));
  AddStep(Step(&step, f.profiling, kVxScannerProfilingStep, true, 90746));
  AddStep(Step(&step, f.done, kVxScannerDoneStep, false, 90494));
  if (owner) QsaSendCommand(owner, kVxCmdPrinterWizardName, reinterpret_cast<uintptr_t>("ScannerWizard"));
}
