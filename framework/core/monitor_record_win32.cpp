/*
 * Maps the records onto the user settings: reading takes the whole MoniCalibration tree, writing
 * addresses one screen's key beneath it.
 */
#include "framework/core/monitor_record.h"

#include "framework/core/registry_tree.h"

namespace {
constexpr const char* kProgram = "KesaCalibration";
constexpr const char* kRecords = "MoniCalibration";
}  // namespace

QsaStatus VxReadMonitorRecords(QsaPropertyTree* records) { return QsaReadUserSettings(records, kProgram, kRecords); }

QsaStatus VxWriteMonitorRecord(const QsaPropertyTree* record, uint32_t monitorId) {
  // Id 3 gives the key MoniCalibration\MonitorID3.
  const std::string key = std::string(kRecords) + "\\" + VxMonitorRecordName(monitorId);
  return QsaWriteUserSettings(record, kProgram, key.c_str());
}
