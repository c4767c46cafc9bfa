#include "engine/builders/device_builders.h"

#include "engine/api/tsmcore.h"
#include "engine/builders/monitor_builder.h"

QsaStatus TsmPrepareDevice(TsmSession* session) {
  return session->deviceType == kTsmMonitor ? TsmPrepareMonitor(session) : QsaStatus(kQsaNotImplemented);
}

QsaStatus TsmLineariseDevice(TsmSession* session) {
  return session->deviceType == kTsmMonitor ? TsmLineariseMonitor(session) : QsaStatus(kQsaNotImplemented);
}

QsaStatus TsmBuildDeviceTags(TsmSession* session) {
  return session->deviceType == kTsmMonitor ? TsmBuildMonitorTags(session) : QsaStatus(kQsaNotImplemented);
}
