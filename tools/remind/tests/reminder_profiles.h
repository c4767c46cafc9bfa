#pragma once
// Display profiles of a given maker and age, and reminder records, for
// the reminder tests.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "colorlib/icc/icc_signature.h"
#include "colorlib/icc/profile_file.h"
#include "framework/core/platform_services.h"
#include "framework/core/property_tree.h"
#include "framework/core/system_services.h"
#include "framework/platform/kesa_string.h"

// The reminder's sources over a records tree and a profile path per
// screen; a screen's number is its index.
inline QsaPropertyTree* gReminderRecords = nullptr;
inline std::vector<std::string> gScreenProfilePaths;
inline int32_t ScreenNumberOf(int32_t index) { return index; }
inline QsaStatus CopyReminderRecords(QsaPropertyTree* tree) { return QsaMergePropertyTree(gReminderRecords, tree, true); }
inline KesaString::Utilities::String ScreenProfilePath(int32_t index) { return gScreenProfilePaths[size_t(index)].c_str(); }

inline std::string ReminderTempPath(const std::string& name) {
  char folder[256] = {};
  QsaGetTempPath(folder);
  return std::string(folder) + name;
}

// The local time shifted by the seconds.
inline QsaDateTime ShiftedNow(const QsaDateTime& now, double seconds) {
  std::tm local{};
  local.tm_year = now.year - 1900;
  local.tm_mon = now.month - 1;
  local.tm_mday = now.day;
  local.tm_hour = now.hour;
  local.tm_min = now.minute;
  local.tm_sec = int(now.second + seconds);
  local.tm_isdst = -1;
  std::mktime(&local);
  QsaDateTime shifted{};
  QsaSetDateTime(&shifted, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                 local.tm_sec);
  return shifted;
}

// A display profile made by creator, dated ageSeconds before now (after
// it when negative), written to a temporary file; its path.
inline std::string WriteDatedProfile(const std::string& name, const char (&creator)[5], const QsaDateTime& now,
                                     double ageSeconds) {
  QsaProfileRec* p = nullptr;
  EXPECT_EQ(QsaICCNewProfile(&p, nullptr), kQsaOk);
  p->header.deviceClass = QsaFourCC("mntr");
  p->header.colorSpace = QsaFourCC("RGB ");
  p->header.pcs = QsaFourCC("XYZ ");
  p->header.creator = QsaFourCC(creator);
  const QsaDateTime date = ShiftedNow(now, -ageSeconds);
  const int fields[6] = {date.year, date.month, date.day, date.hour, date.minute, date.second};
  for (int n = 0; n < 6; ++n) p->header.date[n] = uint16_t(fields[n]);
  const std::string path = ReminderTempPath(name);
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", path.c_str());
  EXPECT_EQ(QsaICCWriteProfile(p, &location), kQsaOk);
  QsaICCFreeProfile(p);
  return path;
}

// Adds the record "MonitorID<number>" with the reminder switch and, when
// days is not 0, the allowed age.
inline void AddReminderRecord(QsaPropertyTree* records, int number, bool on, int days) {
  QsaPropertyTree* record = QsaGetOrAddSubTree(records, ("MonitorID" + std::to_string(number)).c_str());
  QsaSetBoolProperty(record, "UseCalibrationReminder", on);
  if (days) QsaSetIntegerProperty(record, "MaxDaysCalibrationReminder", days);
}
