/*
 * Runs two wizard pages about room light: one measures it and shows temperature and illuminance as
 * text and on indicators, the other shows a text about removing the ambient head. The button and
 * the instrument's own key lead to the same measurement, whose result also stays in the wizard's
 * data.
 */
#include "wizard/monitor/vx_ambient_pages_win32.h"

#include <cstdio>

#include "framework/core/messages.h"
#include "framework/core/string_tables.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_text_layout.h"
#include "wizard/monitor/vx_ambient_light.h"
#include "wizard/monitor/vx_monitor_targets.h"

namespace {

constexpr int32_t kTextLayout = kVxTextLeft | kVxTextMiddle;

}  // namespace

TVxMonitorAmbientLight::TVxMonitorAmbientLight(TQsaObject* owner, TVxProfilingData* data)
    : TVxMonitorWizardPage(owner, data, kVxAmbientLightTemplate) {}

QsaStatus TVxMonitorAmbientLight::InitPage() {
  QsaStatus status = TVxWizardPage::InitPage();
  if (status) return status;
  // Checked before the controls are made, since the choice of background further down reads data_.
  if (!data_) return kQsaBadArgument;
  // The controls take their rectangles from their items: place first.
  PlaceItem(kMeasureItem, 484, 514, 135, 37);
  PlaceItem(kTemperatureCaption, 25, 500, 180, 15);
  PlaceItem(kTemperatureValue, 25, 515, 85, 15);
  PlaceItem(kIlluminanceCaption, 25, 560, 180, 15);
  PlaceItem(kIlluminanceValue, 25, 575, 85, 15);
  measure_.CreateButton3(this, kMeasureItem, QsaGetString(90141), QsaRect{11, 9, 11, 9});
  temperatureCaption_.Create(this, kTemperatureCaption, QsaGetString(90142), kTextLayout, 1, "");
  temperatureValue_.Create(this, kTemperatureValue, QsaGetString(90143), kTextLayout, 1, "");
  illuminanceCaption_.Create(this, kIlluminanceCaption, QsaGetString(90144), kTextLayout, 1, "");
  illuminanceValue_.Create(this, kIlluminanceValue, QsaGetString(90145), kTextLayout, 1, "");
  if ((status = temperature_.AttachWithColor(this, kTemperatureIndicator, QsaRGB{0, 0, 0})) != kQsaOk) return status;
  if ((status = illuminance_.AttachWithColor(this, kIlluminanceIndicator, QsaRGB{0, 0, 0})) != kQsaOk) return status;
  // The indicators are placed after they are attached, unlike the other items, because their size
  // comes from the attached scale.
  PlaceItem(kTemperatureIndicator, 234, 507, temperature_.GetScaleWidth(), temperature_.GetScaleHeight());
  PlaceItem(kIlluminanceIndicator, 234, 557, illuminance_.GetScaleWidth(), illuminance_.GetScaleHeight());
  SetBackgroundImage(data_->colorimeterHasAmbientMode ? "VxDColorTemperature" : "VxPColorTemperature");
  UpdateNavigation();
  return kQsaOk;
}

QsaStatus TVxMonitorAmbientLight::OnItemClicked(int16_t item) {
  if (item != kMeasureItem) return TVxWizardPage::OnItemClicked(item);
  return MeasureAmbient();
}

QsaStatus TVxMonitorAmbientLight::HandleCommand(TQsaEvent* event, int32_t command) {
  if (command == kVxCmdInstrumentKey) return MeasureAmbient();
  return TVxWizardPage::HandleCommand(event, command);
}

// A failed reading returns before any control is touched, so the page keeps showing the previous
// values.
QsaStatus TVxMonitorAmbientLight::MeasureAmbient() {
  TTarvikDevice* device = VxGetCurrentDevice(true);
  if (!device) {
    // The busy state ends before the message box opens, and the page goes back once it is closed.
    // The result is kQsaOk because the user has already been told.
    EndBusy();
    QsaMessageBox(QsaGetString(20307), 0, nullptr, nullptr, 0);
    OnBack();
    return kQsaOk;
  }
  VxAmbientReading reading;
  const QsaStatus status = VxMeasureAmbient(device, data_, &reading);
  if (status != kQsaOk) return status;
  temperatureValue_.SetText(VxFormatString(90146, reading.kelvin).c_str(), 1);
  temperature_.SetValue(VxAmbientTemperatureIndicator(reading.kelvin, referenceTemperature_));
  // The text drops the fraction, so 312.9 reads as 312, while the indicator below gets the full
  // value.
  illuminanceValue_.SetText(VxFormatString(90147, static_cast<int>(reading.illuminance)).c_str(), 1);
  illuminance_.SetValue(VxAmbientIlluminanceIndicator(reading.illuminance));
  return kQsaOk;
}

TVxMonitorRemoveAmbientLightHead::TVxMonitorRemoveAmbientLightHead(TQsaObject* owner, TVxProfilingData* data)
    : TVxMonitorWizardPage(owner, data, kVxRemoveAmbientHeadTemplate) {}

QsaStatus TVxMonitorRemoveAmbientLightHead::InitPage() {
  const QsaStatus status = TVxWizardPage::InitPage();
  if (status) return status;
  if (!data_) return kQsaBadArgument;
  // Placed before Create for the same reason as on the measuring page: the text takes its
  // rectangle, and so its wrapping width of 570, from the item.
  PlaceItem(1, 42, 550, 570, 20);
  text_.Create(this, 1, QsaGetString(90890), kVxTextLeft | kVxTextWrap, 1, "");
  text_.SetBold(1);
  SetBackgroundImage(data_->colorimeterHasAmbientMode ? "VxDLuminationRemove" : "VxPLuminationRemove");
  UpdateNavigation();
  return kQsaOk;
}
