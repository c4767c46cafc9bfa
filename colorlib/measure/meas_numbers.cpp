#include "colorlib/measure/meas_numbers.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Beyond this magnitude the fixed form holds more digits than a double
// carries, and grows without bound: such values are written with an exponent.
constexpr double kFixedFormLimit = 1e15;

bool ParseWithPoint(const char* text, size_t length, double* value) {
  double read = 0;
  auto result = std::from_chars(text, text + length, read);
  if (result.ec != std::errc() || result.ptr != text + length || length == 0 || !std::isfinite(read)) return false;
  *value = read;
  return true;
}

}  // namespace

bool QsaMeasParseNumber(const char* text, double* value) {
  // One sign at most: the reading below takes a minus, so a plus goes
  // first, and a plus before a minus ("+-50") is no number.
  if (*text == '+' && *++text == '-') return false;
  size_t length = std::strlen(text);
  if (!std::strchr(text, ',')) return ParseWithPoint(text, length, value);
  std::string copy(text, length);
  for (char& c : copy)
    if (c == ',') c = '.';
  return ParseWithPoint(copy.data(), length, value);
}

void QsaMeasAppendNumber(std::string& out, double value, int decimals) {
  char buffer[400];
  auto result = std::fabs(value) >= kFixedFormLimit
                    ? std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific)
                    : std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals);
  if (result.ec == std::errc())
    out.append(buffer, result.ptr);
  else
    out += '0';
}

void QsaMeasAppendShortestNumber(std::string& out, double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  if (result.ec == std::errc())
    out.append(buffer, result.ptr);
  else
    out += '0';
}
