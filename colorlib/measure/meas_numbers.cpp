#include "colorlib/measure/meas_numbers.h"

#include <charconv>

bool QsaMeasParseNumber(const char* text, double* value) {
  char buffer[64];
  size_t n = 0;
  const char* p = text;
  if (*p == '+') ++p;
  for (; *p && n + 1 < sizeof(buffer); ++p) buffer[n++] = *p == ',' ? '.' : *p;
  auto result = std::from_chars(buffer, buffer + n, *value);
  return result.ec == std::errc() && result.ptr != buffer;
}

void QsaMeasAppendNumber(std::string& out, double value, int decimals) {
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals);
  if (result.ec == std::errc())
    out.append(buffer, result.ptr);
  else
    out += '0';
}
