// A point in time that can be set from the library's text form
// "YYYY-MM-DD/hh:mm:ss" (numbers need no leading zeros), taken as standard
// local time.
#pragma once

#include <cstdint>
#include <string>

namespace Norvane {
namespace Utilities {
namespace Tools {

class DateTime {
 public:
  // The current time.
  DateTime();

  // Parses the text into the stored time; false, with the time unchanged,
  // when it does not parse.  Never throws.
  bool SetDateTime(const std::string& text);

  std::int32_t GetTime() const { return time; }
  // The stored time as local time in the library's text form.
  std::string ToString() const;

 private:
  std::int32_t time = 0;
  std::string dateTimeFormat = "%Y-%m-%d/%H:%M:%S";
};

}  // namespace Tools
}  // namespace Utilities
}  // namespace Norvane
