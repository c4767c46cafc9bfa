#include "wizard/core/vx_instrument_list.h"

#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_orvixio.h"
#include "wizard/core/vx_wizard_selection.h"

std::vector<TVxInstrument> VxEnumerateInstruments() {
  std::vector<TVxInstrument> instruments;
  VxSetSdkOption("Reset", "VxTAll");
  VxOrvixIO().checkTable();
  const int32_t tableSerial = VxGetTableSerialNumber();
  // Every numbered device is listed: the walk accepts none of them.
  VxFindNumberedDevice([&instruments, tableSerial](int32_t serial) {
    instruments.push_back({serial, kVxInstrumentSpectro, tableSerial > 0 && serial == tableSerial});
    return false;
  });
  if (VxSelectDeviceType("OrvixDisplay")) instruments.push_back({VxGetDeviceSerialNumber(), kVxInstrumentDisplay, false});
  return instruments;
}

TVxInstrumentSummary VxSummariseInstruments(const std::vector<TVxInstrument>& instruments) {
  TVxInstrumentSummary summary;
  for (const TVxInstrument& instrument : instruments) {
    if (instrument.kind == kVxInstrumentDisplay) {
      summary.displayPresent = true;
      continue;
    }
    ++summary.spectroCount;
    if (instrument.onTable) summary.tableSpectroPresent = true;
  }
  return summary;
}

bool VxIsInstrumentOfClass(const TVxInstrument& instrument, int32_t instrumentClass) {
  switch (instrumentClass) {
    case kVxClassDisplay: return instrument.kind == kVxInstrumentDisplay;
    case kVxClassHandHeld: return instrument.kind == kVxInstrumentSpectro && !instrument.onTable;
    case kVxClassTable: return instrument.kind == kVxInstrumentSpectro && instrument.onTable;
    default: return false;
  }
}

const TVxInstrument* VxFirstInstrumentOfClass(const std::vector<TVxInstrument>& instruments, int32_t instrumentClass) {
  for (const TVxInstrument& instrument : instruments)
    if (VxIsInstrumentOfClass(instrument, instrumentClass)) return &instrument;
  return nullptr;
}

int32_t VxDefaultWizardType(int32_t type, const TVxInstrumentSummary& summary) {
  const bool onlyTable = summary.spectroCount == 1 && summary.tableSpectroPresent;
  if (onlyTable && !summary.displayPresent && type != kVxPrinterWizard && type != kVxScannerWizard)
    type = kVxPrinterWizard;
  if ((type == kVxProjectorWizard || type == kVxCameraWizard) && onlyTable)
    type = summary.displayPresent ? kVxMonitorWizard : kVxPrinterWizard;
  return type;
}
