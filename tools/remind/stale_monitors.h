#pragma once
// Which screens need a new display profile: the reminder records that the
// monitor wizard leaves per screen, checked against the age and the maker
// of each screen's profile.
#include <cstdint>
#include <vector>

#include "framework/core/platform_services.h"
#include "framework/core/property_tree.h"
#include "framework/platform/kesa_string.h"

constexpr int32_t kReminderPathSize = 1024;
constexpr int32_t kSecondsPerDay = 86400;

struct ReminderEntry {
  KesaString::Utilities::String label;  // "(n)", n = the screen's number + 1
  int32_t opened = 0;                   // the screen's profile could be opened
  int32_t madeBySystem = 0;             // its creator is 'KESA'
  int32_t tooOld = 0;                   // dated further from now than allowed
  char path[kReminderPathSize] = {};    // empty when the screen has none
};

// Where the scan finds its screens, records and profiles.
struct ReminderSources {
  int32_t screenCount = 0;
  int32_t (*screenNumber)(int32_t index) = nullptr;
  // Reads the per-user reminder records (program "KesaCalibration",
  // sub-key "MoniCalibration") into the tree.
  QsaStatus (*readRecords)(QsaPropertyTree* tree) = nullptr;
  KesaString::Utilities::String (*profilePath)(int32_t index) = nullptr;
};

// Checks the profile at the path against the allowed age in days and
// fills the entry's flags and path; true when the screen is to be listed:
// the profile cannot be opened (also an empty path), is not made by this
// system, or is dated more than days x 86400 seconds away from now (in
// the past or in the future).
bool CheckReminderProfile(const char* path, int32_t days, const QsaDateTime& now, ReminderEntry* entry);

// For every screen in order whose record "MonitorID<number>" has
// "UseCalibrationReminder" on: the profile check with
// "MaxDaysCalibrationReminder" (default 1) days; listed screens are
// appended, labelled "(number + 1)".  A screen whose record cannot be
// read is skipped and the later screens are still checked.
void CollectStaleMonitors(const ReminderSources& sources, const QsaDateTime& now,
                          std::vector<ReminderEntry>* entries);
