/*
 * Holds one borrowed file pointer, which nothing here closes; each trace line is flushed, so it
 * leaves the stdio buffer immediately.
 */
#include "monitorcontrol/precal/color_debug.h"

#include <cstdarg>

namespace {

FILE* g_colorDebug = nullptr;

}  // namespace

void SetColorDebugFile(FILE* file) { g_colorDebug = file; }

FILE* ColorDebugFile() { return g_colorDebug; }

void ColorDebugTrace(const char* format, ...) {
  if (!g_colorDebug) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(g_colorDebug, format, args);
  va_end(args);
  std::fflush(g_colorDebug);
}
