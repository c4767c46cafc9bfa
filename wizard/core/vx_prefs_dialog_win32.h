#pragma once
// The preferences dialog of the wizard program (template 993): the ICC
// version of the written profiles and the size of monitor profiles, kept
// in the user preferences.  Modal; Cancel returns 20002 and changes nothing.
#include "framework/dialogs/dialog_win32.h"

constexpr int16_t kVxPrefsDialog = 993;

class TVxPrefsDlg : public TDialog {
 public:
  TVxPrefsDlg() : TDialog(kVxPrefsDialog) {}
  QsaStatus OnInitDialog() override;
  // OK stores both choices, Cancel closes with 20002, the defaults button
  // chooses version 2.4 and the small profile without storing.
  QsaStatus OnCommand(TQsaEvent* event, int32_t item) override;

 private:
  void Choose(int32_t on, int32_t off);
};
