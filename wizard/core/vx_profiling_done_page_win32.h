#pragma once
// The last page of every profiling wizard: it proposes a dated name for
// the new profile and saves it, into the system colour folder with
// installation and association (printers with a printer name, monitors)
// or to a file the user chooses.  A profile already installed under the
// name is replaced only once the new one is in.
#include <cstdint>

#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_profile_namer.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/core/vx_wizard_page_win32.h"

class TVxProfilingData;

constexpr int16_t kVxProfilingDonePageTemplate = 971;
constexpr int16_t kVxProfileNameItem = 2;

class TVxProfilingDonePage : public TVxWizardPage {
 public:
  TVxProfilingDonePage(TQsaObject* owner, TVxProfilingData* data);

  QsaStatus InitPage() override;
  QsaStatus OnItemClicked(int16_t item) override;
  void OnNext() override;
  int CanQuit() override;
  int CanGoBack() override { return 0; }

  // Saves into the colour folder, installs and associates; confirms with
  // an information box.  flag: the monitor's save-and-quit.
  QsaStatus SaveAndInstallProfile(int32_t flag);
  // The export, install and associate core; throws a QsaStatus.
  void InstallProfile(char* destination);
  QsaStatus SaveProfileAs();
  void ProposeProfileName();
  void UpdateInstallToggle();

  const TVxProfileNamer& GetNamer() const { return namer_; }

 private:
  // One character a file name cannot hold removed from the name field.
  void CheckNameField();
  void SetDescriptionFromName(const char* name);
  // A projector's profile carries the display stamp (kind 1).
  void StampProjectorProfile();
  void InstallForPrinter(const char* exported, const char* colorFolder, const char* installed);
  void InstallForMonitor(const char* exported);
  void ShowConfirmation(int32_t flag, const char* destination);
  bool HasInstallToggle() const;

  TVxProfilingData* data_;
  TVxProfileNamer namer_{};
  TVxStaticTextControl status_;
  TVxToggleButton installToggle_;
  TVxJpegTextButton3 saveAs_, saveAndQuit_;
};
