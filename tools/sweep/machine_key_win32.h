#pragma once
// A key under HKEY_LOCAL_MACHINE, open for as long as the object lives.
#include <windows.h>

#include <string>
#include <vector>

class MachineKey {
 public:
  MachineKey() = default;
  ~MachineKey();
  MachineKey(const MachineKey&) = delete;
  MachineKey& operator=(const MachineKey&) = delete;

  // The registry's error code; the key stays closed on failure.
  LONG Open(const std::string& path, REGSAM access);
  HKEY Handle() const { return key_; }

  // Names of up to 255 characters; longer ones are skipped.
  std::vector<std::string> SubkeyNames() const;
  std::vector<std::string> ValueNames() const;
  // A text value of the subkey (empty subkey: this key), up to 255
  // characters; false when it is missing or not a text.
  bool ReadText(const std::string& subkey, const char* valueName, std::string* text) const;

 private:
  HKEY key_ = nullptr;
};

// True unless opening the key reports that it is not there (a key that
// denies the access still exists).
bool MachineKeyExists(const std::string& path);
