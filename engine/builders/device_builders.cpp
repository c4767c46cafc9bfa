/*
 * Sends each stage of a profile calculation to the input, printer or monitor builder according to
 * the session's device type. Scanners and cameras share the input builder. The functions keep no
 * state of their own and hand the builder's status straight back to the caller.
 */
#include "engine/builders/device_builders.h"

#include "engine/api/tsmcore.h"
#include "engine/builders/input_builder.h"
#include "engine/builders/monitor_builder.h"
#include "engine/builders/printer_builder.h"
#include "engine/builders/printer_preparation.h"

namespace {

bool IsInputDevice(const TsmSession* session) {
  return session->deviceType == kTsmScanner || session->deviceType == kTsmCamera;
}

}  // namespace

QsaStatus TsmPrepareDevice(TsmSession* session) {
  if (IsInputDevice(session)) return TsmInputPrepare(session);
  if (session->deviceType == kTsmPrinter) return TsmSetPrinterGridSizes(session);
  return session->deviceType == kTsmMonitor ? TsmPrepareMonitor(session) : QsaStatus(kQsaNotImplemented);
}

// An optional step: types without work to do here, monitors included, report kQsaOk so that the
// calculation goes on.
QsaStatus TsmPreStepDevice(TsmSession* session) {
  if (IsInputDevice(session)) return TsmInputPreStep(session);
  return session->deviceType == kTsmPrinter ? TsmPreparePrinterBlack(session) : QsaStatus(kQsaOk);
}

// Printers have no branch here and get kQsaNotImplemented.
QsaStatus TsmLineariseDevice(TsmSession* session) {
  if (IsInputDevice(session)) return TsmInputLinearize(session);
  return session->deviceType == kTsmMonitor ? TsmLineariseMonitor(session) : QsaStatus(kQsaNotImplemented);
}

QsaStatus TsmBuildDeviceTags(TsmSession* session) {
  if (IsInputDevice(session)) return TsmBuildInputProfile(session);
  if (session->deviceType == kTsmPrinter) return TsmBuildPrinterProfile(session);
  return session->deviceType == kTsmMonitor ? TsmBuildMonitorTags(session) : QsaStatus(kQsaNotImplemented);
}
