#include "monitorcontrol/ddc/i2c_driver_library.h"

// No driver library exists outside Windows; entry points bound with
// BindI2cDriverEntryPoints are used as they are.
void* LoadI2cDriverLibrary() { return nullptr; }

void FreeI2cDriverLibrary() {}
