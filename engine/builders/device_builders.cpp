#include "engine/builders/device_builders.h"

#include "engine/api/tsmcore.h"
#include "engine/builders/monitor_builder.h"
#include "engine/builders/printer_builder.h"
#include "engine/builders/printer_preparation.h"

QsaStatus TsmPrepareDevice(TsmSession* session) {
  if (session->deviceType == kTsmPrinter) return TsmSetPrinterGridSizes(session);
  return session->deviceType == kTsmMonitor ? TsmPrepareMonitor(session) : QsaStatus(kQsaNotImplemented);
}

QsaStatus TsmLineariseDevice(TsmSession* session) {
  return session->deviceType == kTsmMonitor ? TsmLineariseMonitor(session) : QsaStatus(kQsaNotImplemented);
}

QsaStatus TsmBuildDeviceTags(TsmSession* session) {
  if (session->deviceType == kTsmPrinter) return TsmBuildPrinterProfile(session);
  return session->deviceType == kTsmMonitor ? TsmBuildMonitorTags(session) : QsaStatus(kQsaNotImplemented);
}
