/*
 * Opens the camera wizard by checking what later steps depend on: the state of the display profile
 * and the chart's reference data. InitPage adds the controls, shows the profile warning and then
 * loads the reference, whose success alone enables Next. The display profile matters only in
 * advanced mode, where it can raise the warning and a question on Next. The equipment button flips
 * a flag in the wizard data and has the steps published again.
 */
#include "wizard/print/vx_camera_start_page_win32.h"

#include <new>
#include <utility>

#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/string_tables.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_wizard.h"
#include "wizard/print/vx_dc_wizard_data.h"
#include "wizard/print/vx_printer_charts.h"

namespace {

enum : int32_t {
  kTextNoDisplayProfile = 91026,
  kTextForeignDisplayProfile = 91027,
  kTextOutdatedDisplayProfile = 91028,
  kTextCheckEquipment = 91022,
};

std::string ProgramReferenceFile() { return VxProgramFile(VxProgramFolder(), kVxCameraReferenceFile); }

}  // namespace

// An empty path selects the reference file in the program folder; VxMakeCameraStartPage passes
// none.
TVxDCStartPage::TVxDCStartPage(TVxProfilingData* data, TQsaObject* owner, std::string referencePath)
    : TVxDCWizardPage(data, owner),
      referencePath_(referencePath.empty() ? ProgramReferenceFile() : std::move(referencePath)) {}

// A missing value counts as not advanced.
bool TVxDCStartPage::IsAdvanced() const {
  const int32_t* advanced = Value<int32_t>("AdvancedMode");
  return advanced && *advanced != 0;
}

bool TVxDCStartPage::DisplayIsCurrent() const { return displayStatus_.readable && displayStatus_.IsUpToDate(); }

QsaStatus TVxDCStartPage::InitPage() {
  const QsaStatus status = TVxDCWizardPage::InitPage();
  if (status) return status;
  AddControl(warning_, {500, 110, 50, 540}, "", 73);  // inside the page
  equipmentItem_ = AddTextButton(equipment_, {580, 45, 20, 550}, QsaGetString(kTextCheckEquipment));
  const int32_t* check = Value<int32_t>("CheckEquipment");
  const int32_t* ambient = Value<int32_t>("DeviceSupportsAmbientLight");
  equipment_.SetChecked(check && *check);
  // Visibility follows the advanced mode, while being usable depends on the device supporting
  // ambient light; the button can therefore be visible but disabled.
  equipment_.SetEnabled(ambient && *ambient == 1);
  equipment_.SetVisible(IsAdvanced());
  ShowItem(equipmentItem_, IsAdvanced());
  ShowDisplayWarning();
  LoadReference();
  // ShowDisplayWarning has already updated the navigation, but before the reference was loaded;
  // this call lets Next see the result.
  UpdateNavigation();
  return kQsaOk;
}

void TVxDCStartPage::ShowDisplayWarning() {
  // In advanced mode a current profile still brings the warning if it was not made by us.
  const bool quiet = !IsAdvanced() || (DisplayIsCurrent() && displayStatus_.madeByUs);
  background_ = quiet ? "DCStartPage" : "DCStartPageNoCurrentProfile";
  SetBackgroundImage(background_.c_str());
  // The order of the tests matters: an unreadable profile is reported as missing before its origin
  // is considered, and outdated is what remains.
  const int32_t reason = !displayStatus_.readable  ? kTextNoDisplayProfile
                         : !displayStatus_.madeByUs ? kTextForeignDisplayProfile
                                                    : kTextOutdatedDisplayProfile;
  // The screen, with the name of a damaged profile; what its state means.
  const std::string damaged = VxDamagedDisplayProfileName(displayStatus_);
  // Screens count from 0, so screen 0 is shown as "Monitor 1:", followed by the damaged profile's
  // name if there is one.
  const std::string text = "Monitor " + std::to_string(TVxMultiScreenHandler().GetCurrentScreen() + 1) + ":" +
                           (damaged.empty() ? "" : " " + damaged) + "\n" + VxDisplayProfileText(displayStatus_, reason);
  warning_.SetText(quiet ? "" : text.c_str(), 1);
  warning_.SetVisible(!quiet);
  ShowItem(warning_.GetItemId(), !quiet);
  UpdateNavigation();
}

// The chart's reference into the wizard data; a failure is shown, naming
// the file, and leaves Next disabled.
void TVxDCStartPage::LoadReference() {
  auto* data = dynamic_cast<TVxDCWizardData*>(GetData());
  // A message of 0 means success; wizard data of another type gives 91023 without trying the file.
  const int32_t message = data ? VxLoadCameraReference(data, referencePath_.c_str()) : 91023;
  referenceLoaded_ = message == 0;
  if (message) QsaMessageBox(VxFileMessage(message, referencePath_.c_str()).c_str(), kQsaBoxError, nullptr, GetHWND(), 0);
}

QsaStatus TVxDCStartPage::OnItemClicked(int16_t item) {
  int32_t* check = Value<int32_t>("CheckEquipment");
  if (item != equipmentItem_ || !check) return TVxDCWizardPage::OnItemClicked(item);
  // A click on the disabled button is swallowed here, leaving the flag unchanged.
  if (!equipment_.IsEnabled()) return kQsaOk;
  *check = !*check;
  equipment_.SetChecked(*check);
  // Sent after the flag has changed, so that the steps are published from its new value.
  if (GetOwnerWindow()) QsaSendCommand(GetOwnerWindow(), kVxCmdRepublishSteps, 0);
  return kQsaOk;
}

// Without a usable display profile the previews fall back to plain RGB:
// in advanced mode Next asks before going on (OnNext).
int TVxDCStartPage::CanGoNext() { return referenceLoaded_ ? 1 : 0; }

void TVxDCStartPage::OnNext() {
  // A refusal keeps the user on this page; outside advanced mode the question is never asked.
  if (IsAdvanced() && !VxGoOnWithDisplayProfile(displayStatus_, GetHWND(), ToldDisplayProfile())) return;
  TVxDCWizardPage::OnNext();
}

TVxPageStep* VxMakeCameraStartPage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxDCStartPage(data, owner);
}
