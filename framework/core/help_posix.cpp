#include "framework/core/help.h"

// The native tree has no shell to start a viewer with: the answer is the
// shell's "no program is associated" failure.
intptr_t QsaShellOpen(void*, const char*, const char*) { return 31; }
