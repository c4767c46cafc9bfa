/*
 * Runs the registry part and then the file part of a clean; a failed first part sets its bit and
 * does not stop the second.
 */
#include "tools/sweep/driver_cleaner.h"

void DriverCleaner::ClearTexts() {
  errors_.Clear();
  log_.Clear();
}

int CleanDriver(DriverCleaner& cleaner, const char* hardwareId, const DriverNames& driver) {
  cleaner.ClearTexts();
  int result = kCleanDone;
  if (!cleaner.CleanRegistry(hardwareId, driver.serviceName, driver.uninstallName)) result |= kCleanRegistryFailed;
  if (!cleaner.CleanFiles(hardwareId, driver.serviceName, driver.infBaseName)) result |= kCleanFilesFailed;
  return result;
}
