#include "wizard/monitor/vx_vxtune.h"

// No library is loaded outside Windows; entry points bound with
// VxBindVxtune are used as they are.
bool VxLoadVxtune() { return VxIsVxtuneBound(); }
