/*
 * Appends text to the trace file and formats the strings written there. One switch serves the
 * whole process, and VxsTraceWrite does not test it, so callers ask VxsTraceEnabled first. The
 * date comes from the platform clock, so a replaced clock also governs it.
 */
#include "colorimeter/trace.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "colorimeter/transport_platform.h"

namespace {
int g_trace_on = 0;
}

bool VxsTraceEnabled() { return g_trace_on != 0; }

int VxsSetTraceEnabled(int on) {
  g_trace_on = on;
  return on;
}

void VxsTraceWrite(const std::string& text) {
  FILE* file = fopen("vxsio.txt", "a");
  if (!file) return;
  fputs(text.c_str(), file);
  fclose(file);
}

std::string VxsDateTimeText() {
  time_t now = time_t(VxsCurrentPlatform().clock->NowSeconds());
  struct tm local {};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  // Names are packed three letters apart: tm_mon 2 gives offset 6, "Mar".
  static const char kDays[] = "SunMonTueWedThuFriSat";
  static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  return VxsFormat("%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays + 3 * local.tm_wday, kMonths + 3 * local.tm_mon,
                   local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 1900 + local.tm_year);
}

std::string VxsFormat(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  // Longer results are cut to 511 characters.
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}
