#include "wizard/monitor/vx_vxtune.h"

// No library is loaded outside Windows; a table bound with VxBindVxtune is
// used as it is.
bool VxLoadVxtune() { return VxIsVxtuneBound(); }
