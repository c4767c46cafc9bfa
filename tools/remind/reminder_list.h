#pragma once
// The text of the reminder dialog's list: one line per listed screen.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/remind/stale_monitors.h"

// The size of the list's text buffer, terminator included.
constexpr size_t kReminderListSize = 1024;

// The string of an entry's reason: 90212 when its profile could not be
// opened, 90213 when it is not made by this system, 90214 when too old.
int32_t ReminderReasonString(const ReminderEntry& entry);

// For every entry in order: string 90211 with its "%s" replaced by the
// label, a blank, the reason's string and a carriage return and line
// feed.  Only whole lines are taken, as many as fit into capacity - 1
// characters.  The format is filled in as text, never interpreted.
std::string BuildReminderList(const std::vector<ReminderEntry>& entries, size_t capacity = kReminderListSize);
