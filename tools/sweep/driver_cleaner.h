#pragma once
// The cleaner of an old USB driver: removes the driver's registry entries
// and its files, and keeps an error text and a log text of the last call.
#include "tools/sweep/bounded_text.h"
#include "tools/sweep/device_match.h"

// What a clean returns: 0 when both parts did all they had to, otherwise
// the bits of the parts that failed (3 when both did).
enum : int {
  kCleanDone = 0,
  kCleanRegistryFailed = 1,
  kCleanFilesFailed = 2,
};

inline constexpr size_t kErrorTextSize = 1024;
inline constexpr size_t kLogTextSize = 10240;

class DriverCleaner {
 public:
  virtual ~DriverCleaner() = default;

  // Each runs all its steps, whatever a single step reports; false when
  // some step left behind what it had to remove.
  virtual bool CleanRegistry(const char* hardwareId, const char* serviceName, const char* uninstallName) = 0;
  virtual bool CleanFiles(const char* hardwareId, const char* serviceName, const char* infBaseName) = 0;

  BoundedText& ErrorText() { return errors_; }
  BoundedText& LogText() { return log_; }
  void ClearTexts();

 protected:
  BoundedText errors_{kErrorTextSize};
  BoundedText log_{kLogTextSize};
};

// Empties the texts, cleans the registry and then the files of the driver,
// and returns kCleanDone or the bits of the failed parts.
int CleanDriver(DriverCleaner& cleaner, const char* hardwareId, const DriverNames& driver);
