/*
 * Puts the device configuration on a wizard page: it lays out a status line, a button and a
 * message, and fills them from the texts of the current state. The button and the instrument's key
 * both end in CalibrateInstrument, while a connection event changes only the state and the texts.
 * The decisions stay in configuration_; the page itself chooses just the background picture.
 */
#include "wizard/monitor/vx_device_configuration_page_win32.h"

#include "framework/core/qsa_event.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "framework/platform/cursors.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_text_layout.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"

TVxDeviceConfigurationPage::TVxDeviceConfigurationPage(TQsaObject* owner, TVxDeviceData* data, int32_t purpose,
                                                       bool allowNext)
    : TVxWizardPage(owner, kVxDeviceConfigurationTemplate),
      data_(data),
      purpose_(purpose),
      configuration_(data, purpose, allowNext) {}

QsaStatus TVxDeviceConfigurationPage::InitPage() {
  const QsaStatus status = TVxWizardPage::InitPage();
  if (status) return status;
  PlaceItem(kStatusItem, 0, 490, 655, 32);
  PlaceItem(kCalibrateItem, 500, 484, 110, 44);
  PlaceItem(kMessageItem, 42, 550, 585, 50);
  status_.Create(this, kStatusItem, "", kVxTextLeft | kVxTextTop | kVxTextMiddle, 0, "");
  status_.SetTextPosition(42, 0, 0);
  status_.SetBold(1);
  status_.SetBackColor(QsaRGB{222, 222, 222});
  message_.Create(this, kMessageItem, "", kVxTextLeft | kVxTextWrap, 1, "");
  message_.SetBold(1);
  calibrate_.CreateButton3(this, kCalibrateItem, QsaGetString(90451), QsaRect{13, 18, 14, 18});
  // The picture is chosen once, when the page is set up; later state changes replace only the
  // texts, the status picture and what is visible.
  background_ = Background();
  SetBackgroundImage(background_);
  UpdateNavigation();
  UpdateTexts();
  return kQsaOk;
}

const char* TVxDeviceConfigurationPage::Background() const {
  const bool ambient = purpose_ == kVxPurposeAmbient || purpose_ == kVxPurposeCameraLight;
  // The table's picture goes before those of the wizards, but not for light measurements, which do
  // not use the table's tile.
  if (configuration_.ForTable() && !ambient) return "TableDevicePage";
  if (!data_ || data_->deviceKind != kVxDeviceMonitor) return ambient ? "DevicePageAmbient" : "DevicePage";
  if (data_->kind == kVxProjectorKind) return "ProjectorDevicePage";
  const auto* monitor = dynamic_cast<const TVxMonitorWizardData*>(data_);
  if (monitor && monitor->isDisplayColorimeter)
    return purpose_ == kVxPurposeAmbient ? "VxDLuminationCalib" : "DisplayDevicePage";
  return purpose_ == kVxPurposeAmbient ? "VxPLuminationCalib" : "DevicePage";
}

QsaStatus TVxDeviceConfigurationPage::OnItemClicked(int16_t item) {
  if (item != kCalibrateItem) return TVxWizardPage::OnItemClicked(item);
  CalibrateInstrument();
  return kQsaOk;
}

QsaStatus TVxDeviceConfigurationPage::HandleCommand(TQsaEvent* event, int32_t command) {
  if (command == kVxCmdInstrumentKey) {
    CalibrateInstrument();
    return kQsaOk;
  }
  if (command == kVxCmdConnectionChanged) {
    // A missing event counts as disconnected.
    configuration_.OnConnectionChanged(event && event->GetParam() != 0);
    UpdateTexts();
    return kQsaOk;
  }
  return TVxWizardPage::HandleCommand(event, command);
}

// The calibrating state is shown and the messages are pumped first, so that the page can repaint
// before Calibrate holds up this thread. Texts and navigation are refreshed after it, as both
// depend on its result.
void TVxDeviceConfigurationPage::CalibrateInstrument() {
  configuration_.BeginCalibration();
  UpdateTexts();
  QsaPumpMessages(true);
  QsaSetWaitCursor();
  configuration_.Calibrate();
  UpdateTexts();
  UpdateNavigation();
  QsaSetCursorKind(kQsaCursorArrow);
}

void TVxDeviceConfigurationPage::UpdateTexts() {
  const VxDevicePageTexts texts = configuration_.Texts();
  status_.SetVisible(texts.statusText != 0);
  if (texts.statusText) {
    status_.SetBackgroundImage(texts.statusPicture);
    status_.SetText(QsaGetString(texts.statusText), 1);
  }
  calibrate_.SetVisible(texts.buttonShown ? 1 : 0);
  message_.SetText(texts.messageText ? QsaGetString(texts.messageText) : "", 1);
  status_.Redraw();
}
