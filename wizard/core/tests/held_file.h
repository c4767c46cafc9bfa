#pragma once
// A file opened as another program opens it under Wine: reading, and
// letting others only read, so that no save can replace it while it is
// held; and the error box a save onto it shows, in the user's words.
#include <windows.h>

#include <string>

namespace wizard_test {

class HeldFile {
 public:
  explicit HeldFile(const std::string& path)
      : handle_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~HeldFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool IsHeld() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// The box of a save of the file name into the folder that another program
// holds, where a file of that name was there before.
inline std::string HeldFileSaveFailure(const std::string& name, const std::string& folder) {
  return "The file \"" + name + "\" could not be saved in " + folder +
         ": another program is using the file. Close the file in that program, or choose another name, then try "
         "again. The file of that name that was there before is unchanged.";
}

}  // namespace wizard_test
