#pragma once
// The reminder dialog (template 100): the screens whose display profile
// needs renewing, a button that starts the profiling program and one that
// dismisses the reminder.  Windows tree only.
#include <string>
#include <vector>

#include "framework/dialogs/dialog_win32.h"
#include "framework/dialogs/picture_control_win32.h"
#include "tools/remind/stale_monitors.h"

constexpr int16_t kVxnudgeDialog = 100;

// How the profiling program is started: its path; 0 when it started.
using VxProgramStarter = QsaStatus (*)(const char* path);
// Makes starter the way programs are started (null: the shell's "open"
// again); answers the one used before.
VxProgramStarter VxnudgeInstallStarter(VxProgramStarter starter);

// The value of "AppFileNamePC" in the "Config" file at the path, else
// "Vxpilot.exe".
std::string VxnudgeProgramName(const char* configPath);

class TVxnudgeDialog : public TDialog {
 public:
  explicit TVxnudgeDialog(const std::vector<ReminderEntry>* entries) : TDialog(kVxnudgeDialog), entries_(entries) {}

  // Title, colours, fonts and texts, the list of the entries and the
  // picture "Screens\RememberImage.jpg" of the program folder.  A picture
  // that cannot be shown leaves its place empty and the reminder shown.
  QsaStatus OnInitDialog() override;
  // Item 1 starts the profiling program of the program folder and closes
  // the main window once it started (else the dialog stays, and a box
  // names the program and tells what to do); item 2 closes the main
  // window.
  QsaStatus OnCommand(TQsaEvent* event, int32_t item) override;

 private:
  void SetItemString(int32_t item, int32_t stringId);
  QsaStatus StartProfilingProgram();
  void ShowPicture();

  const std::vector<ReminderEntry>* entries_;
  TDisplayDataPictureCntrl picture_;
};
