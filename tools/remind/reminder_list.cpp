/*
 * Builds the reminder dialog's text from the string tables, one formatted line per entry, until a
 * line no longer fits.
 */
#include "tools/remind/reminder_list.h"

#include "framework/core/string_tables.h"

namespace {

std::string ReminderLine(const ReminderEntry& entry) {
  std::string line = QsaGetString(90211);
  const std::string label = entry.label.CStr();
  const size_t at = line.find("%s");
  if (at != std::string::npos) line.replace(at, 2, label);
  line += ' ';
  line += QsaGetString(ReminderReasonString(entry));
  line += "\r\n";
  return line;
}

}  // namespace

int32_t ReminderReasonString(const ReminderEntry& entry) {
  // Has to come first: an entry whose profile was not opened still has madeBySystem at 0 and would
  // be given 90213.
  if (!entry.opened) return 90212;
  return entry.madeBySystem ? 90214 : 90213;
}

std::string BuildReminderList(const std::vector<ReminderEntry>& entries, size_t capacity) {
  std::string list;
  for (const ReminderEntry& entry : entries) {
    const std::string line = ReminderLine(entry);
    if (list.size() + line.size() + 1 > capacity) break;
    list += line;
  }
  return list;
}
