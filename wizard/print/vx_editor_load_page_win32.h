#pragma once
// The editor's first page: the printer profile to edit, its properties,
// whether it can be edited, and the state of the screen's display profile
// through which the later pages draw their previews.
#include <string>

#include "framework/core/recent_files.h"
#include "imaging/views/file_chooser_win32.h"
#include "wizard/core/vx_control_win32.h"
#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_monitor_profile_status.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/core/vx_wizard_page_win32.h"
#include "wizard/print/vx_editor_profile_facts.h"

class TVxEditorWizardData;

constexpr int16_t kVxEditorLoadTemplate = 980;

class TVxEditorLoadProfilePage : public TVxWizardPage {
 public:
  enum : int16_t { kTextCount = 22, kDisplayPicture = 23, kChooserItem = 24 };
  TVxEditorLoadProfilePage(TQsaObject* owner, TVxEditorWizardData* data);

  QsaStatus InitPage() override;
  // Keeps the recent profiles in the preferences.
  void Close() override;
  QsaStatus OnItemClicked(int16_t item) override;
  // Loads the profile of the last use again; one damaged since is refused
  // (as when chosen) and the page stays with nothing loaded.
  QsaStatus OnEnterPage(int backwards, TQsaObject* mainWindow) override;
  // The first tick after the page is shown tells the refusal of the profile
  // of the last use in a box over it.
  QsaStatus OnTimer(TQsaEvent* event) override;
  int CanGoNext() override;
  void OnNext() override;

  // A file picked in the file dialog: refused with 21530 unless an
  // editable printer profile; else listed, remembered among the recent
  // profiles and loaded.  Errors other than 20002 are shown (a file that
  // does not read as a profile by its name and its fault), and the loaded
  // profile is selected again.
  QsaStatus ChooseFile(const char* path);
  // The profile list: its leading entry opens the file dialog.
  TNewFileChooser& Profiles() { return profiles_; }
  // Where the list looks for profiles (null: the colour folder).
  void SetProfileFolder(const char* folder) { collector_.SetFolder(folder); }
  QsaStatus LoadEditedProfile(const QsaProfileLocation* location);
  // The property texts of the loaded profile; hidden while none is loaded.
  virtual void UpdateProfileDisplay();
  // The picture and the two lines of the display profile's state as the
  // status object found it (a damaged profile by its name).
  void ShowDisplayProfileStatus();
  TVxMonitorProfileStatus& DisplayStatus() { return displayStatus_; }
  std::string TextOf(int16_t item);

  // Item numbers of the property values.
  enum : int16_t {
    kTitle = 1,
    kDescription = 3,
    kKind = 5,
    kDate = 7,
    kSpace = 9,
    kSize = 11,
    kCreator = 13,
    kVersion = 15,
    kCopyright = 17,
    kPath = 19,
    kDisplayDescription = 21,
    kDisplayMessage = 22,
  };

 private:
  void LayoutTexts();
  void FillProfiles();
  void SelectLoadedProfile();
  QsaStatus ChooseListedProfile();
  void SetValue(int16_t item, const std::string& text);

  TVxEditorWizardData* data_;
  TVxStaticTextControl texts_[kTextCount];
  TVxJpegControl displayPicture_;
  TNewFileChooser profiles_;
  TNewFileChooser::TProfileCollector collector_;
  TRecentFiles recent_{5};
  TVxMonitorProfileStatus displayStatus_{30};
  VxEditedProfileFacts facts_;
  std::string reopenRefusal_;  // not yet told
};
