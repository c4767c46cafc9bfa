/*
 * Finds the connected instruments by setting one device type after another in the SDK and asking
 * whether a device answers. The search changes the SDK's DeviceType option as it goes, with
 * "OrvixDisplay" as the last type it sets. The other functions work on the resulting list or its
 * summary alone and do not touch the SDK.
 */
#include "wizard/core/vx_instrument_list.h"

#include <cstdio>
#include <cstdlib>

#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_orvixio.h"
#include "wizard/core/vx_wizard_selection.h"

namespace {

constexpr int kNumberedTypes = 256;

// The device is asked only when the SDK took the type; otherwise an answer could belong to the
// type set before.
bool ProbeType(const char* type) { return VxSetSdkOption("DeviceType", type) && VxSdkDeviceAnswers(); }

// Gives 0 for a text without a number, which the search takes as no instrument on the table.
int32_t TableSerial() { return static_cast<int32_t>(std::strtol(VxGetSdkOption("VxTVxSerialNumber"), nullptr, 10)); }

}  // namespace

std::vector<TVxInstrument> VxEnumerateInstruments() {
  std::vector<TVxInstrument> instruments;
  VxSetSdkOption("Reset", "VxTAll");
  VxOrvixIO().checkTable();
  const int32_t tableSerial = TableSerial();
  for (int n = 0; n < kNumberedTypes; ++n) {
    char type[24];
    std::snprintf(type, sizeof type, "Orvix%d", n);
    // The numbering is taken to have no gaps: if Orvix0 and Orvix1 answer and Orvix2 does not,
    // Orvix3 is not tried.
    if (!ProbeType(type)) break;
    const int32_t serial = VxGetDeviceSerialNumber();
    // Without the test for a positive number, a serial of 0 would match a table without an
    // instrument.
    instruments.push_back({serial, kVxInstrumentSpectro, tableSerial > 0 && serial == tableSerial});
  }
  if (ProbeType("OrvixDisplay")) instruments.push_back({VxGetDeviceSerialNumber(), kVxInstrumentDisplay, false});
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

// The pointer leads into the caller's vector and holds only while that vector lives and is not
// changed; null when none fits.
const TVxInstrument* VxFirstInstrumentOfClass(const std::vector<TVxInstrument>& instruments, int32_t instrumentClass) {
  for (const TVxInstrument& instrument : instruments)
    if (VxIsInstrumentOfClass(instrument, instrumentClass)) return &instrument;
  return nullptr;
}

// Changes the type only when the one spectro present is on the table. Without a display
// instrument, a monitor type then becomes the printer wizard, while printer and scanner stay. With
// one, projector and camera become the monitor wizard and other types stay.
int32_t VxDefaultWizardType(int32_t type, const TVxInstrumentSummary& summary) {
  const bool onlyTable = summary.spectroCount == 1 && summary.tableSpectroPresent;
  if (onlyTable && !summary.displayPresent && type != kVxPrinterWizard && type != kVxScannerWizard)
    type = kVxPrinterWizard;
  if ((type == kVxProjectorWizard || type == kVxCameraWizard) && onlyTable)
    type = summary.displayPresent ? kVxMonitorWizard : kVxPrinterWizard;
  return type;
}
