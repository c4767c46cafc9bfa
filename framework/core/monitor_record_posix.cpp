#include "framework/core/monitor_record.h"

// Without a registry there are no records: nothing is read, so nothing
// is ever written either.
QsaStatus VxReadMonitorRecords(QsaPropertyTree*) { return kQsaNotImplemented; }

QsaStatus VxWriteMonitorRecord(const QsaPropertyTree*, uint32_t) { return kQsaNotImplemented; }
