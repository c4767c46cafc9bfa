#include "wizard/core/vx_orvixio.h"

// No SDK library is loaded outside Windows; entry points bound with
// VxBindOrvixIO are used as they are.
bool VxLoadOrvixIO() { return VxIsOrvixIOBound(); }
