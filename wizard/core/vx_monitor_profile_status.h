#pragma once
// The ICC profile that the system associates with a screen: whether it
// reads as a profile (and why not), whether this suite made it (creator
// "KESA"), its description, and whether its creation date lies more than
// a number of days away from now (in either direction).
#include <cstdint>
#include <string>

#include "framework/core/status.h"
#include "framework/platform/kesa_string.h"

struct QsaProfileRec;

class TVxMonitorProfileStatus {
 public:
  // Checks the current screen.
  explicit TVxMonitorProfileStatus(int32_t maxAgeDays);

  void CheckScreen(int32_t screen);  // -1: the current screen
  void Check(int32_t screen);
  // The profile file's part of Check.
  void CheckFile(const char* path);
  bool IsUpToDate() const { return !outdated; }
  // A profile file is there but does not read as a profile (cut off,
  // damaged or of another kind); one that cannot be opened counts as none.
  bool Damaged() const;
  const char* GetDescription() const { return description.CStr(); }

  KesaString::Utilities::String description;
  int32_t readable = 0;
  QsaStatus fault = kQsaNotFound;  // why the profile does not read
  int32_t madeByUs = 0;
  int32_t outdated = 0;
  int32_t maxAgeDays;
  char path[1024] = {};
};

// Whether a page whose previews go through the screen's display profile
// goes on: at once when the profile reads and is up to date, else as the
// user answers the question (string 91021: the previews may be wrong, go
// on?; 95245 for a damaged profile) in a box over the owner window.  A
// damaged profile is asked about once a run: told holds the run's record
// (the file agreed to; null: none kept); a file told before goes on at once.
bool VxGoOnWithDisplayProfile(const TVxMonitorProfileStatus& status, void* owner, std::string* told);
// The pages' lines on the screen's display profile: the file's name of a
// damaged one (else nothing), and what its state means: string 95226 for
// a damaged one, else the text of the string given.
std::string VxDamagedDisplayProfileName(const TVxMonitorProfileStatus& status);
std::string VxDisplayProfileText(const TVxMonitorProfileStatus& status, int32_t otherwise);
// The screen's display profile at the path, opened for previews; none for
// an empty path.  One that does not read is told in a box over the owner
// window, by its name and its fault, and the previews go on without it
// (plain RGB); the box comes once a run: not for the file in the run's
// record told (null: none kept), which then holds it.
QsaProfileRec* VxOpenDisplayProfileForPreviews(const char* path, void* owner, std::string* told);
