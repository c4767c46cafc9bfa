/*
 * Turns a count of seconds into a local date in one fixed layout, with its own English name tables
 * so the text does not follow the locale.
 */
#include "colorimeter/date_text.h"

#include <cstdio>
#include <ctime>

namespace {

const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

bool VxsDateText(uint32_t seconds, bool lineEnd, char* text, size_t capacity) {
  if (capacity > 0) text[0] = 0;
  time_t when = time_t(seconds);
  const tm* local = localtime(&when);
  if (!local || local->tm_wday < 0 || local->tm_wday > 6 || local->tm_mon < 0 || local->tm_mon > 11) return false;
  char buffer[64];
  int length = snprintf(buffer, sizeof buffer, "%s %s%3d %02d:%02d:%02d %d%s", kDays[local->tm_wday],
                        kMonths[local->tm_mon], local->tm_mday, local->tm_hour, local->tm_min, local->tm_sec,
                        local->tm_year + 1900, lineEnd ? "\n" : "");
  // The returned length leaves out the terminator, so 24 characters need a capacity of 25.
  // Checking before the copy keeps text empty rather than cut short.
  if (length < 0 || size_t(length) >= capacity) return false;
  snprintf(text, capacity, "%s", buffer);
  return true;
}
