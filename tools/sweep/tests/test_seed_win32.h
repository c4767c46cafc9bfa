#pragma once
// Keys, values, files and folders that a test puts into the Wine prefix,
// and removes again: only what the seed itself created goes.
#include <windows.h>
#include <setupapi.h>

#include <string>
#include <vector>

class SweepSeed {
 public:
  SweepSeed() = default;
  ~SweepSeed() { Remove(); }
  SweepSeed(const SweepSeed&) = delete;
  SweepSeed& operator=(const SweepSeed&) = delete;

  // Creates the key under HKEY_LOCAL_MACHINE with every missing parent.
  void Key(const std::string& path);
  void Text(const std::string& path, const char* valueName, const std::string& value);
  // Gives an existing key the security descriptor written in SDDL.
  void Secure(const std::string& path, const char* sddl);
  // A file in the Windows folder (path relative to it), with its folders.
  void File(const std::string& relativePath, const std::string& content, bool readOnly = false);
  void Folder(const std::string& relativePath);
  void Remove();

 private:
  std::vector<std::string> keys_;
  std::vector<std::string> files_;
  std::vector<std::string> folders_;
};

// A USB device whose interface of the USB device class is present, made
// through SetupAPI as a bus driver would announce it, and removed again.
// The seed should hold the parent keys first, so that what SetupAPI adds
// below them goes with the seed.
class SeededUsbDevice {
 public:
  explicit SeededUsbDevice(const std::string& instanceId);
  ~SeededUsbDevice();
  SeededUsbDevice(const SeededUsbDevice&) = delete;
  SeededUsbDevice& operator=(const SeededUsbDevice&) = delete;

  bool Made() const { return made_; }

 private:
  HDEVINFO set_;
  SP_DEVINFO_DATA device_ = {};
  bool made_ = false;
};

bool KeyExists(const std::string& path);
bool ValueExists(const std::string& path, const char* valueName);
bool WindowsFileExists(const std::string& relativePath);
// The access list of a key in SDDL, empty when it cannot be read.
std::string KeyAccessList(const std::string& path);
// Takes a key back that a test locked: ownership to the administrators,
// full access for them.
void UnlockKey(const std::string& path);
