/*
 * Builds the printer wizard's sequence of steps and keeps the data its pages share, reading the
 * preferences at the start and writing them at the end.
 */
#include "wizard/print/vx_printer_wizard.h"

#include "framework/core/object_list.h"

TVxPrinterWizard::TVxPrinterWizard(TQsaObject* owner, const TVxPrinterPageFactories& f,
                                   QsaPropertyTree* preferences)
    : TVxWizard(owner), preferences_(preferences) {
  data_.LoadPreferences(preferences_);
  TVxWizardStep step;
  AddStep(Step(&step, f.modeSelection, kVxPrinterModeStep, false, 90573));
  // The conditions are addresses of fields in data_, not values, so choices made on the pages can
  // still change the sequence. This step needs a CMYK printer and is skipped for the small chart.
  AddStep(Step(&step, f.separation, kVxPrinterSeparationStep, false, 90570)
              .AddRequirement(&data_.isCmyk)
              .AddSkipCondition(&data_.smallChartChosen));
  AddStep(Step(&step, f.deviceConfiguration, kVxPrinterDeviceStep, true, 90487).AddRequirement(&data_.doMeasureChart));
  AddStep(Step(&step, f.measuring, kVxPrinterMeasuringStep, false, 90741).AddRequirement(&data_.doMeasureChart));
  AddStep(Step(&step, f.measuringSave, kVxPrinterMeasuringSaveStep, true, 90742).AddRequirement(&data_.doMeasureChart));
  AddStep(Step(&step, f.profiling, kVxPrinterProfilingStep, true, 90746));
  AddStep(Step(&step, f.done, kVxPrinterDoneStep, false, 90494));
  if (owner) QsaSendCommand(owner, kVxCmdPrinterWizardName, reinterpret_cast<uintptr_t>("PrinterWizard"));
}

// The preferences tree must outlive the wizard, as it is written here.
TVxPrinterWizard::~TVxPrinterWizard() { data_.SavePreferences(preferences_); }
