#pragma once
// Vxnudge's main object: scans the screens when it is made, shows the
// reminder dialog in the frame when some screen needs a new profile, and
// ends the program without a window when none does.  It never changes the
// preferences.  Windows tree only.
#include <vector>

#include "framework/core/main_object.h"
#include "tools/remind/stale_monitors.h"

// Start-up flags: frame shown, single instance, no status or tool bar;
// without entries the frame stays hidden.
constexpr int32_t kVxnudgeFlagsWithEntries = 0x19;
constexpr int32_t kVxnudgeFlagsWithoutEntries = 0x18;

class TCPMainObj : public TMainObj {
 public:
  // Named "Vxnudge"; runs the scan over the sources (CollectStaleMonitors)
  // at the local time.
  explicit TCPMainObj(const ReminderSources& sources);

  QsaStatus Start() override { return Run(); }
  // Reads the profiling program's preferences, then the framework's start
  // as "Vxnudge" and the language; with entries the reminder dialog is
  // attached to the main frame as its fixed-size view.  20002 when no
  // dialog was made after a good start, else the start's status.
  QsaStatus Run();
  // Closes the dialog, frees the preferences unwritten, releases the
  // objects marked for deletion.
  QsaStatus Shutdown() override;

  const std::vector<ReminderEntry>& GetEntries() const { return entries_; }

 private:
  QsaStatus ShowReminder();

  std::vector<ReminderEntry> entries_;
};

// The screens of the framework's screen list, the reminder records in the
// registry and the screens' profiles as the system associates them.
ReminderSources VxnudgeSystemSources();
// The program's hook: a TCPMainObj over the system's sources.
TMainObj* CreateMainObject();
