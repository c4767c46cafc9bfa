/*
 * Lets the user choose white point, gamma, luminance and the ambient check, keeping the wizard
 * data and the page's lists in step. InitPage fills the lists from the data, and filling may
 * itself correct the data. A click then runs the matching Choose method, which writes to the data
 * and reselects whatever depends on it. White drives the other two: native white opens the native
 * gamma entry and can lock the luminance list, while another white undoes both. InitPage must come
 * first, as it attaches the lists and sets nativeGammaIndex_.
 */
#include "wizard/monitor/vx_calib_settings_page_win32.h"

#include <cstdio>
#include <cstring>

#include "colorlib/spaces/spectral.h"
#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/string_tables.h"
#include "framework/platform/color_folder.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_text_layout.h"
#include "wizard/monitor/vx_calib_settings.h"
#include "wizard/monitor/vx_custom_target_dialogs_win32.h"
#include "wizard/monitor/vx_monitor_targets.h"
#include "wizard/monitor/vx_profile_targets.h"

namespace {

constexpr int32_t kHeadingLayout = kVxTextLeft | kVxTextTop, kLabelLayout = kHeadingLayout | kVxTextRight;

}  // namespace

TVxMonitorCalibSettingsPage::TVxMonitorCalibSettingsPage(TQsaObject* owner, TVxProfilingData* data)
    : TVxMonitorWizardPage(owner, data, kVxCalibSettingsTemplate) {}

bool TVxMonitorCalibSettingsPage::Projector() const { return data_->kind == kVxProjectorKind; }

QsaStatus TVxMonitorCalibSettingsPage::InitPage() {
  const QsaStatus status = TVxWizardPage::InitPage();
  if (status) return status;
  if (!data_) return kQsaBadArgument;
  PlaceItem(kWhiteItem, 414, 494, 208, 20);
  PlaceItem(kGammaItem, 414, 520, 208, 20);
  PlaceItem(kLuminanceItem, 414, 546, 208, 20);
  PlaceItem(kHeadingItem, 42, 499, 270, 20);
  PlaceItem(kWhiteLabelItem, 312, 499, 95, 20);
  PlaceItem(kGammaLabelItem, 312, 522, 95, 20);
  PlaceItem(kLuminanceLabelItem, 274, 546, 133, 20);  // wide enough for the unit, right of the import button
  PlaceItem(kAmbientItem, 352, 572, 270, 20);
  PlaceItem(kImportItem, 32, 535, 240, 44);
  SetBackgroundImage("CalibSettingsPage");
  FillWhiteChooser();
  FillGammaChooser();
  FillLuminanceChooser();
  heading_.Create(this, kHeadingItem, QsaGetString(90448), kHeadingLayout, 1, "");
  whiteLabel_.Create(this, kWhiteLabelItem, QsaGetString(90449), kLabelLayout, 1, "");
  gammaLabel_.Create(this, kGammaLabelItem, QsaGetString(90450), kLabelLayout, 1, "");
  if (HasLuminance())
    luminanceLabel_.Create(this, kLuminanceLabelItem, QsaGetString(90150), kLabelLayout, 1, "");
  else
    ShowItem(kLuminanceLabelItem, false);
  if (HasLuminance())
    import_.CreateButton3(this, kImportItem, QsaGetString(90159), QsaRect{13, 18, 14, 18});
  else
    ShowItem(kImportItem, false);
  if (Projector()) {
    ShowItem(kAmbientItem, false);
  } else {
    ambient_.CreateToggleButton(this, kAmbientItem, QsaGetString(90156), kVxTextLeft | kVxTextMiddle, QsaRect{});
    if (data_->deviceHasAmbientMode)
      ambient_.SetChecked(data_->doAmbientLightCheck);
    else
      ambient_.SetEnabled(0);
  }
  white_.Enable(data_->canSetVideoLut != 0);
  UpdateNavigation();
  // Comes after the lists are filled, because filling can replace a native gamma with 2.2 and
  // switch the luminance target off.
  data_->ApplyStoredCalibration();
  char folder[1024] = {};
  QsaGetColorDirectory(folder, true);
  // The bound is the room left after the path, less one for the terminator: a path of 20
  // characters leaves 1003.
  std::strncat(folder, "\\", sizeof folder - std::strlen(folder) - 1);
  importDialog_.Init(nullptr, QsaGetString(12851), 4, GetHWND(), folder, "TVxMonitorCalibSettingsPage-ProfileImport",
                     VxGetPreferences());
  return kQsaOk;
}

void TVxMonitorCalibSettingsPage::FillWhiteChooser() {
  white_.Attach(this, kWhiteItem);
  white_.ResetList();
  // The short list numbers its entries differently: its second is 90103, where the full list has
  // 90101. A selection therefore has a meaning only together with isDisplayLt, which is why
  // VxKelvinForSelection is given both.
  if (data_->isDisplayLt) {
    for (int32_t text : {90100, 90103, 90105}) white_.AddItem(QsaGetString(text));
  } else {
    for (int32_t text = 90100; text <= 90105; ++text) white_.AddItem(QsaGetString(text));
    white_.AddItem(nullptr);
    white_.AddItem(QsaGetString(90110));
    if (!Projector()) {
      white_.AddItem(nullptr);
      white_.AddItem(QsaGetString(90111));
    }
  }
  white_.Select(data_->whitePointSelection);
  if (data_->whitePointSelection == kVxWhiteCustom && !Projector() && FullLists()) ShowCustomKelvin();
}

void TVxMonitorCalibSettingsPage::ShowCustomKelvin() {
  // Replaces the entry's text in place, so the entry numbers stay valid; the cast drops any
  // fraction of a kelvin.
  white_.ReplaceItem(kVxWhiteCustom, VxFormatString(90112, int32_t(data_->kelvin)).c_str());
}

void TVxMonitorCalibSettingsPage::FillGammaChooser() {
  gamma_.Attach(this, kGammaItem);
  gamma_.ResetList();
  if (!FullLists()) {
    gamma_.AddItem("1.8");
    gamma_.AddItem("2.2");
  } else {
    // Counting in whole tenths keeps the texts exact: 17 gives "1.7". Tenths 10, 22 and 30 become
    // entries 1, 13 and 21, the numbering VxChooseGammaEntry calculates with. It also reads the
    // gamma from the start of the text, so each text here must begin with its number.
    for (int32_t tenths = 10; tenths <= 30; ++tenths) {
      char text[16];
      std::snprintf(text, sizeof text, "%d.%d", tenths / 10, tenths % 10);
      gamma_.AddItem(tenths == 22 ? QsaGetString(90124) : text);
    }
    gamma_.AddItem(nullptr);
    gamma_.AddItem(QsaGetString(90158));
    // Entries count from 1 and the null item takes a number, so the count after the last addition
    // is the native entry: 21 gammas, the null item and the native one make 23. The two calls
    // below need this index.
    nativeGammaIndex_ = gamma_.GetCount();
    VxSettleGammaAtSetUp(data_, nativeGammaIndex_);
    gamma_.EnableItem(nativeGammaIndex_, data_->whitePointSelection == kVxWhiteNative);
    previousGammaSelection_ = kVxGammaEntry22;
  }
  gamma_.Select(data_->gammaSelection);
}

void TVxMonitorCalibSettingsPage::FillLuminanceChooser() {
  if (!HasLuminance()) {
    ShowItem(kLuminanceItem, false);
    return;
  }
  luminance_.Attach(this, kLuminanceItem);
  luminance_.ResetList();
  luminance_.AddItem(QsaGetString(90151));
  // The null item takes entry 2, which puts 80 to 140 on entries 3 to 9 as VxChooseLuminanceEntry
  // expects. Adding or removing an item here shifts that mapping.
  luminance_.AddItem(nullptr);
  const bool laptop = data_->isLaptopDisplay != 0;
  for (int32_t value = 80; value <= 140; value += 10) {
    // 120 has a special text only off a laptop and 90 only on one; on a laptop 120 is shown as the
    // plain number.
    const int32_t format = value == 100 ? 90152 : value == 120 && !laptop ? 90153 : value == 90 && laptop ? 90157 : 0;
    luminance_.AddItem(format ? VxFormatString(format, value).c_str() : std::to_string(value).c_str());
  }
  luminance_.AddItem(nullptr);
  luminance_.AddItem(QsaGetString(90154));
  // The target is cleared before UpdateLuminanceChooser runs, so the disabled list shows the entry
  // for no target.
  if (data_->whitePointSelection == kVxWhiteNative && data_->calibrationValid && !data_->isLCDDisplay) {
    data_->useTargetLuminance = 0;
    luminance_.Enable(false);
  }
  UpdateLuminanceChooser();
}

void TVxMonitorCalibSettingsPage::UpdateLuminanceChooser() {
  if (!HasLuminance()) return;
  const VxLuminanceShown shown = VxShowLuminance(*data_);
  const std::string last = shown.customText == 90155 ? VxFormatString(90155, shown.value) : QsaGetString(90154);
  // Rewritten at every update, so that a custom value shown earlier does not linger once a preset
  // is chosen.
  luminance_.ReplaceItem(kVxLuminanceCustom, last.c_str());
  luminance_.Select(shown.entry);
}

void TVxMonitorCalibSettingsPage::TakeNativeWhite() {
  if (!VxTakeNativeWhite(data_)) return;
  luminance_.Enable(false);
  UpdateLuminanceChooser();
}

QsaStatus TVxMonitorCalibSettingsPage::ChooseWhite() {
  const int32_t selection = white_.GetSelection();
  data_->whitePointSelection = selection;
  if (FullLists()) {
    if (selection == kVxWhiteCustom) {
      // The dialog gets copies of the kelvin and the white, written back only on OK. After a
      // cancel the selection is still custom, with the earlier values.
      double kelvin = data_->kelvin, xyz[3] = {data_->whiteXYZ[0], data_->whiteXYZ[1], data_->whiteXYZ[2]};
      TCustomWhitePointDlg dialog(&kelvin, xyz, data_);
      if (dialog.DoModal(0, GetHWND()) == kQsaOk) {
        data_->kelvin = kelvin;
        for (int i = 0; i < 3; ++i) data_->whiteXYZ[i] = xyz[i];
        ShowCustomKelvin();
      }
    }
    if (selection == kVxWhiteNative && data_->canSetVideoLut) gamma_.EnableItem(nativeGammaIndex_, true);
    // Native gamma is allowed only with native white, so leaving native white restores the gamma
    // chosen before it. With 1.8 (entry 9) chosen, then native gamma, then another white, the list
    // returns to entry 9.
    if (data_->useNativeGamma && selection != kVxWhiteNative) {
      data_->useNativeGamma = 0;
      gamma_.EnableItem(nativeGammaIndex_, false);
      data_->gammaSelection = previousGammaSelection_;
      gamma_.Select(data_->gammaSelection);
      data_->gamma = VxGammaForSelection(data_->gammaSelection, false);
    }
  }
  if (selection == kVxWhiteNative) {
    TakeNativeWhite();
  } else {
    // A custom white already has its kelvin and XYZ from the dialog; a preset's XYZ is derived
    // from its kelvin. An error returns before the calibration is applied or the steps are
    // republished.
    if (selection != kVxWhiteCustom) {
      data_->kelvin = VxKelvinForSelection(selection, data_->isDisplayLt != 0);
      const QsaStatus status = QsaDaylightWhitePoint(data_->whiteXYZ, data_->kelvin);
      if (status) return status;
    }
    // Undoes the lock TakeNativeWhite puts on the list.
    if (Crt()) luminance_.Enable(true);
  }
  const QsaStatus status = data_->ApplyStoredCalibration();
  if (status) return status;
  // Set before Republish, so the flag is current when the owner window handles the command.
  data_->nativeWhiteSelected = selection == kVxWhiteNative;
  Republish();
  return kQsaOk;
}

QsaStatus TVxMonitorCalibSettingsPage::ChooseGamma() {
  // Must be read before VxChooseGammaEntry overwrites it; ChooseWhite falls back to this entry
  // when native gamma has to go.
  previousGammaSelection_ = data_->gammaSelection;
  const int32_t selection = gamma_.GetSelection();
  char text[100] = {};
  gamma_.GetItemText(selection, text, sizeof text);
  VxChooseGammaEntry(data_, selection, text, nativeGammaIndex_);
  return data_->ApplyStoredCalibration();
}

void TVxMonitorCalibSettingsPage::ChooseLuminance(int32_t selection) {
  // False means the custom entry, with the data still untouched. If the dialog is cancelled, the
  // update below moves the selection back to what the data holds: with a target of 120, entry 7.
  if (!VxChooseLuminanceEntry(data_, selection)) {
    int32_t value = int32_t(data_->targetLuminance);
    TCustomLuminanceDlg dialog(&value, data_->isLCDDisplay);
    if (dialog.DoModal(0, GetHWND()) == kQsaOk) {
      data_->useTargetLuminance = 1;
      data_->targetLuminance = value;
    }
  }
  UpdateLuminanceChooser();
  Republish();
}

void TVxMonitorCalibSettingsPage::ImportTargetsFromProfile() {
  if (importDialog_.SelectSource(GetHWND()) != kQsaOk) return;
  QsaProfileLocation location{};
  importDialog_.GetFile(location.path);
  const QsaStatus status = VxImportTargetsFromProfile(&location, data_, nativeGammaIndex_);
  // A text of zero means there is no failure to report; otherwise the lists are left as they were.
  if (const int32_t text = VxImportFailureText(status)) {
    QsaMessageBox(QsaGetString(text), kQsaBoxInformation, nullptr, GetHWND(), 0);
    return;
  }
  white_.Select(data_->whitePointSelection);
  if (data_->whitePointSelection == kVxWhiteCustom) ShowCustomKelvin();
  gamma_.Select(data_->gammaSelection);
  UpdateLuminanceChooser();
}

void TVxMonitorCalibSettingsPage::Republish() {
  if (GetOwnerWindow()) QsaSendCommand(GetOwnerWindow(), kVxCmdRepublishSteps, 0);
}

QsaStatus TVxMonitorCalibSettingsPage::OnItemClicked(int16_t item) {
  switch (item) {
    case kWhiteItem: return ChooseWhite();
    case kGammaItem: return ChooseGamma();
    case kLuminanceItem: ChooseLuminance(luminance_.GetSelection()); return kQsaOk;
    case kAmbientItem:
      data_->doAmbientLightCheck = !data_->doAmbientLightCheck;
      ambient_.SetChecked(data_->doAmbientLightCheck);
      Republish();
      return kQsaOk;
    case kImportItem: ImportTargetsFromProfile(); return kQsaCancelled;
    default: return TVxWizardPage::OnItemClicked(item);
  }
}

void TVxMonitorCalibSettingsPage::OnNext() {
  // Settles the white again from the list, since ChooseWhite has not run if the user clicked
  // nothing there. Kelvin and XYZ then match the entry shown before the base class handles Next;
  // custom values stay as they are.
  const int32_t selection = white_.GetSelection();
  data_->whitePointSelection = selection;
  if (selection == kVxWhiteNative) {
    VxTakeNativeWhite(data_);
  } else if (selection != kVxWhiteCustom) {
    data_->kelvin = VxKelvinForSelection(selection, data_->isDisplayLt != 0);
    QsaDaylightWhitePoint(data_->whiteXYZ, data_->kelvin);
  }
  TVxWizardPage::OnNext();
}
