/*
 * Reads and writes doubles with from_chars and to_chars, which ignore the locale.
 */
#include "framework/platform/plain_numbers.h"

#include <charconv>
#include <cstring>

#include "framework/platform/text_utils.h"

bool QsaReadPlainNumber(const char* text, double* value, const char** end) {
  if (!text) return false;
  while (QsaIsSpace(*text)) ++text;
  const bool negative = *text == '-';
  const char* start = *text == '+' || negative ? text + 1 : text;
  // from_chars takes no plus but would itself accept a second minus, as in "--5", so a sign after
  // the first is refused here.
  if (*start == '+' || *start == '-') return false;  // one sign only
  double read = 0;
  const auto result = std::from_chars(start, start + std::strlen(start), read);
  // An out-of-range number such as "1e999" fails too; value and end then stay untouched.
  if (result.ec != std::errc() || result.ptr == start) return false;
  *value = negative ? -read : read;
  if (end) *end = result.ptr;
  return true;
}

std::string QsaPlainNumberText(double value, int precision) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0");
}
