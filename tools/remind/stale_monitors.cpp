/*
 * Decides which screens the reminder lists. For each screen CollectStaleMonitors reads the records
 * into a fresh tree, SwitchedOnRecord finds the screen's own record and allowed age there, and
 * CheckReminderProfile judges the profile's creator and date. The tree is disposed of before the
 * next screen, so entries keep their own copies of label and path.
 */
#include "tools/remind/stale_monitors.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "colorlib/icc/icc_signature.h"
#include "colorlib/icc/profile_file.h"
#include "framework/core/monitor_record.h"

namespace {

QsaDateTime CreationDate(const QsaICCHeader& header) {
  QsaDateTime date{};
  QsaSetDateTime(&date, header.date[0], header.date[1], header.date[2], header.date[3], header.date[4],
                 header.date[5]);
  return date;
}

// The screen's reminder record; null when the reminder is off or the
// record cannot be read.  The allowed age goes into days.
QsaPropertyTree* SwitchedOnRecord(QsaPropertyTree* records, int32_t number, int32_t* days) {
  // A screen without a record gets an empty one in this temporary tree; its switch then reads as
  // the default 0, so the reminder counts as off.
  QsaPropertyTree* record = QsaGetOrAddSubTree(records, VxMonitorRecordName(uint32_t(number)).c_str());
  if (!record || !QsaGetBoolProperty(record, "UseCalibrationReminder", 0)) return nullptr;
  *days = QsaGetIntegerProperty(record, "MaxDaysCalibrationReminder", 1);
  return record;
}

}  // namespace

bool CheckReminderProfile(const char* path, int32_t days, const QsaDateTime& now, ReminderEntry* entry) {
  std::snprintf(entry->path, sizeof entry->path, "%s", path ? path : "");
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", entry->path);
  QsaProfileRec* profile = nullptr;
  entry->opened = entry->path[0] && QsaICCOpenProfile(&profile, &location) == kQsaOk;
  if (entry->opened) {
    QsaICCHeader header{};
    QsaICCGetHeader(profile, &header);
    entry->madeBySystem = header.creator == QsaFourCC("KESA");
    if (entry->madeBySystem) {
      const QsaDateTime created = CreationDate(header);
      // With 1 day the limit is 86400 seconds, so a profile dated three days (259200 seconds)
      // before or after now is too old; with 5 days (432000) it is not.
      entry->tooOld = std::fabs(QsaDiffDateTime(&now, &created)) > double(days) * kSecondsPerDay;
    }
    QsaICCFreeProfile(profile);
  }
  return !entry->opened || !entry->madeBySystem || entry->tooOld;
}

void CollectStaleMonitors(const ReminderSources& sources, const QsaDateTime& now,
                          std::vector<ReminderEntry>* entries) {
  if (!sources.screenNumber || !sources.readRecords || !sources.profilePath) return;
  for (int32_t i = 0; i < sources.screenCount; ++i) {
    QsaPropertyTree* records = QsaNewPropertyTree();
    if (!records) continue;
    const int32_t number = sources.screenNumber(i);
    int32_t days = 1;
    if (sources.readRecords(records) == kQsaOk && SwitchedOnRecord(records, number, &days)) {
      // A new entry per screen is needed because CheckReminderProfile sets madeBySystem and tooOld
      // only on some paths and otherwise leaves them as they were.
      ReminderEntry entry;
      if (CheckReminderProfile(sources.profilePath(i).CStr(), days, now, &entry)) {
        char label[24];
        std::snprintf(label, sizeof label, "(%lu)", static_cast<unsigned long>(uint32_t(number) + 1));
        entry.label = label;
        entries->push_back(entry);
      }
    }
    QsaDisposePropertyTree(records, true);
  }
}
