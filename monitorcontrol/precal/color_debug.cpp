#include "monitorcontrol/precal/color_debug.h"

namespace {

FILE* g_colorDebug = nullptr;

}  // namespace

void SetColorDebugFile(FILE* file) { g_colorDebug = file; }

FILE* ColorDebugFile() { return g_colorDebug; }
