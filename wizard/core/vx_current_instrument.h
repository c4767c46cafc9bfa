#pragma once
// What the main wizard window watches of the process's current measuring
// instrument: whether it is connected, its serial number, its key and
// the kind that chooses the help folder.  The device layer sets the view;
// without one there is no instrument.
#include <cstdint>

class TVxInstrumentView {
 public:
  virtual ~TVxInstrumentView() = default;
  virtual int IsConnected() = 0;
  virtual int32_t GetSerialNumber() = 0;
  virtual int IsKeyPressed() = 0;
  virtual int HasShortName(const char* name) = 0;
  // The light variant of the display colorimeter.
  virtual int IsDisplayLt() = 0;
  // The spectrophotometer mounted in the scanning table.
  virtual int IsOnTable() = 0;
};

// Null: no current instrument.  The view is not owned.
void VxSetCurrentInstrument(TVxInstrumentView* view);
TVxInstrumentView* VxGetCurrentInstrument();
// The current instrument's serial number; 0 without one.
int32_t VxGetCurrentInstrumentSerial();
// The help folder of the instrument: "VxPro" (a hand-held
// spectrophotometer), "VxTable" (the one in the scanning table),
// "VxDisplayLT", "VxDisplay", or "VxUnknown" (also without one).
const char* VxInstrumentHelpFolder(TVxInstrumentView* view);
