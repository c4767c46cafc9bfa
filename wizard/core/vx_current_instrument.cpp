/*
 * Keeps one process-wide pointer to the view of the current instrument, which it does not own, and
 * derives a serial number and a help folder name, with fallbacks for null.
 */
#include "wizard/core/vx_current_instrument.h"

namespace {
TVxInstrumentView* gCurrent = nullptr;
}  // namespace

void VxSetCurrentInstrument(TVxInstrumentView* view) { gCurrent = view; }

TVxInstrumentView* VxGetCurrentInstrument() { return gCurrent; }

int32_t VxGetCurrentInstrumentSerial() { return gCurrent ? gCurrent->GetSerialNumber() : 0; }

const char* VxInstrumentHelpFolder(TVxInstrumentView* view) {
  if (!view) return "VxUnknown";
  if (view->HasShortName("VxPro")) return view->IsOnTable() ? "VxTable" : "VxPro";
  if (view->HasShortName("VxDisp")) return view->IsDisplayLt() ? "VxDisplayLT" : "VxDisplay";
  return "VxUnknown";
}
