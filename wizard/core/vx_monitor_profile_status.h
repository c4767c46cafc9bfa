#pragma once
// The ICC profile that the system associates with a screen: whether it
// reads as a profile, whether this suite made it (creator "KESA"), its
// description, and whether its creation date lies more than a number of
// days away from now (in either direction).
#include <cstdint>

#include "framework/platform/kesa_string.h"

class TVxMonitorProfileStatus {
 public:
  // Checks the current screen.
  explicit TVxMonitorProfileStatus(int32_t maxAgeDays);

  void CheckScreen(int32_t screen);  // -1: the current screen
  void Check(int32_t screen);
  // The profile file's part of Check.
  void CheckFile(const char* path);
  bool IsUpToDate() const { return !outdated; }
  const char* GetDescription() const { return description.CStr(); }

  KesaString::Utilities::String description;
  int32_t readable = 0;
  int32_t madeByUs = 0;
  int32_t outdated = 0;
  int32_t maxAgeDays;
  char path[1024] = {};
};

// Whether a page whose previews go through the screen's display profile
// goes on: at once when the profile reads and is up to date, else as the
// user answers the question (string 91021: the previews may be wrong, go
// on?) in a box over the owner window.
bool VxGoOnWithDisplayProfile(const TVxMonitorProfileStatus& status, void* owner);
