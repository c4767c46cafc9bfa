/*
 * Converts between the library's date text and a stored count of seconds, using the C library's
 * local-time functions in both directions.
 */
#include "metrics/utilities/date_time.h"

#include <ctime>

#include "metrics/utilities/exceptions.h"
#include "metrics/utilities/lexical_cast.h"
#include "metrics/utilities/split_string.h"

namespace Norvane {
namespace Utilities {
namespace Tools {

namespace {
// Three numbers joined by one separator, each converted with lexical_cast.
bool ReadTriple(const std::string& text, char separator, int values[3]) {
  // Parts after the third are ignored; anything thrown by a conversion is caught in SetDateTime.
  SplitString parts(text, separator);
  if (parts.GetCount() < 3) return false;
  for (int i = 0; i < 3; ++i) values[i] = lexical_cast<int>(parts.GetTokens()[i]);
  return true;
}
}  // namespace

DateTime::DateTime() {
  NORVANE_BEGIN("Norvane::Utilities::Tools::DateTime::DateTime")
  time = static_cast<std::int32_t>(std::time(nullptr));
  NORVANE_END
}

bool DateTime::SetDateTime(const std::string& text) {
  try {
    SplitString parts(text, '/');
    if (parts.GetCount() < 2) return false;
    int date[3];
    int clock[3];
    if (!ReadTriple(parts.GetTokens()[0], '-', date) || !ReadTriple(parts.GetTokens()[1], ':', clock))
      return false;
    std::tm fields{};
    // std::tm counts years from 1900 and months from 0, so 2024-03-05 becomes 124, 2 and 5.
    fields.tm_year = date[0] - 1900;
    fields.tm_mon = date[1] - 1;
    fields.tm_mday = date[2];
    fields.tm_hour = clock[0];
    fields.tm_min = clock[1];
    fields.tm_sec = clock[2];
    fields.tm_isdst = 0;
    // mktime normalises fields that are out of range: 2024-02-30 becomes 1 March.
    const std::time_t converted = std::mktime(&fields);
    // The member is written only here, after all parsing, which keeps the old time on failure.
    time = converted == static_cast<std::time_t>(-1) ? 0 : static_cast<std::int32_t>(converted);
    return true;
  } catch (...) {
    return false;
  }
}

std::string DateTime::ToString() const {
  const std::time_t value = time;
  const std::tm* local = std::localtime(&value);
  if (!local) return std::string();
  char buffer[64];
  // The default format yields 19 characters for a four-digit year, well within the buffer.
  const std::size_t length = std::strftime(buffer, sizeof buffer, dateTimeFormat.c_str(), local);
  return std::string(buffer, length);
}

}  // namespace Tools
}  // namespace Utilities
}  // namespace Norvane
