#include "monitorcontrol/ddc/eizmon_library.h"

// No eizmon library exists outside Windows; entry points bound with
// BindEizmonEntryPoints are used as they are.
void* LoadEizmonLibrary() { return nullptr; }
