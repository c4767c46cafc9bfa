/*
 * Builds the camera wizard's adjustment pages and runs its two light-reading pages. The picture
 * pages share one template function that takes a page's settings, and a static callback carries
 * the chosen position into the wizard data. The light pages share a base that turns the instrument
 * key into a call of the derived Measure, which reads through ReadLight and then updates its own
 * controls. InitPage has to add the mode radios before a reading or a click can use them. The
 * chosen mode reaches the preferences only on Next, and the measured spectrum reaches the wizard's
 * options there too.
 */
#include "wizard/print/vx_camera_pages_win32.h"

#include <cstdio>
#include <new>

#include "colorlib/spaces/spectral.h"
#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "framework/core/system_services.h"
#include "framework/core/window_services.h"
#include "framework/platform/save_failure.h"
#include "framework/platform/text_utils.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_tarvik_device.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"
#include "wizard/print/vx_camera_adjustments.h"
#include "wizard/print/vx_camera_light.h"
#include "wizard/print/vx_dc_wizard_data.h"
#include "wizard/print/vx_printer_charts.h"

namespace {

constexpr int32_t kTextDeviceMissing = 20307;
constexpr int32_t kTextLuminance = 91110;

// Without data the options keep their defaults. The test image, the profiler handler and the
// recalculation flag come from the wizard data itself; the last two are passed as addresses into
// it, so the data must outlive the page that uses them.
TVxPictureOptionsData PictureData(TVxDCWizardData* data) {
  TVxPictureOptionsData options;
  if (!data) return options;
  options.profiling = data;
  options.testImage = data->TestImage();
  options.profilerHandler = &data->ProfilerHandler();
  options.recalculateProfile = &data->Int("RecalculateProfile");
  return options;
}

std::string Label(int32_t text) { return std::string(QsaGetString(text)) + ":"; }

// "<string> <value>" with no decimals.
std::string LabelledValue(int32_t text, double value) {
  // snprintf cuts a longer text to 255 characters and still ends it with a null. The value is
  // rounded, not truncated: 5003.7 is shown as 5004.
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%s %.0f", QsaGetString(text), value);
  return buffer;
}

// What sets a picture page apart: its slot of saved profiles, what its
// choice does to the data, the limits of its two axes, its help and its
// x axis.
struct PicturePage {
  // The makers below fill this struct by position, so moving or inserting a field silently shifts
  // their values. The limits run lower x, lower y, upper x, upper y.
  int16_t slot;
  TVxDCSetOptionsByPicturesPage::Apply apply;
  int16_t lowerX, lowerY, upperX, upperY;
  const char* help;
  int32_t xLabel;
  const char* xUnit;
  int32_t xFactor;
};

// Returns null when the page cannot be allocated, so callers test the result before adding their y
// axis settings. The transform type is the one setting that is a template argument, because the
// page needs a new object of it.
template <typename Transform>
TVxDCSetOptionsByPicturesPage* MakePicturePage(TVxProfilingData* data, TQsaObject* owner, const PicturePage& kind) {
  auto* page = new (std::nothrow) TVxDCSetOptionsByPicturesPage(owner, VxCameraData(data), kind.slot, kind.apply);
  if (!page) return nullptr;
  page->SetLowerLimits(kind.lowerX, kind.lowerY);
  page->SetUpperLimits(kind.upperX, kind.upperY);
  page->SetPixelTransform(new (std::nothrow) Transform);
  page->SetHelpName(kind.help);
  page->SetXAxisLabel(Label(kind.xLabel).c_str(), kind.xUnit, kind.xFactor);
  return page;
}

}  // namespace

TVxDCSetOptionsByPicturesPage::TVxDCSetOptionsByPicturesPage(TQsaObject* owner, TVxDCWizardData* data,
                                                             int16_t profileSlot, Apply apply)
    : TVxSetOptionsByPicturesPage(owner, PictureData(data), profileSlot), data_(data), applyToData_(apply) {
  // The base page knows nothing of the camera data, so it is given a static function that finds
  // its way back to this class.
  SetApplyCallback(OnApply);
}

void TVxDCSetOptionsByPicturesPage::OnApply(TVxSetOptionsByPicturesPage* page) {
  // The cast holds because OnApply is private and registered only by this class's constructor, for
  // the page under construction.
  auto* self = static_cast<TVxDCSetOptionsByPicturesPage*>(page);
  if (self->data_) self->applyToData_(*self->data_, self->GetPositionX(), self->GetPositionY());
}

TVxPageStep* VxMakeExposureContrastPage(TVxProfilingData* data, TQsaObject* owner) {
  // The position runs from 0 to 20 in x and from -20 to 20 in y, and the page uses profile slot 0.
  // Each picture page has its own slot, 0 to 2, so their saved profiles stay apart.
  auto* page = MakePicturePage<TExposureContrastTransform>(
      data, owner, {0, VxApplyExposureContrast, 0, -20, 20, 20, "DCAdjExposureContrastPage", 49203, "", 5});
  if (page) page->SetYAxisLabel(Label(49249).c_str(), "%", -1);
  return page;
}

TVxPageStep* VxMakeSaturationPage(TVxProfilingData* data, TQsaObject* owner) {
  auto* page = MakePicturePage<TSaturationTransform>(
      data, owner, {1, VxApplySaturation, -20, -20, 20, 20, "DCAdjSaturationPage", 49254, "%", 1});
  if (page) page->SetYAxisLabel(Label(49255).c_str(), "%", -1);
  return page;
}

TVxPageStep* VxMakeShadowsHighlightsPage(TVxProfilingData* data, TQsaObject* owner) {
  // Both y limits are 0 and the y axis is hidden, which leaves x, from -20 to 20, as the only
  // direction of choice.
  auto* page = MakePicturePage<TShadowsHighlightsTransform>(
      data, owner, {2, VxApplyShadowsHighlights, -20, 0, 20, 0, "DCAdjShadowsHighlightsPage", 91127, "", 5});
  if (!page) return nullptr;
  page->SetYAxisVisible(0);
  page->SetSwitchLabel(QsaGetString(49253));
  page->SetLayoutFlag(1);
  return page;
}

// ---- Pages reading the light ----

TVxDCLightReadingPage::TVxDCLightReadingPage(TVxProfilingData* data, TQsaObject* owner, int16_t dialogId,
                                             const char* modePreference, int32_t missingBoxKind)
    : TVxDCWizardPage(data, owner, dialogId), modePreference_(modePreference), missingBoxKind_(missingBoxKind) {}

QsaStatus TVxDCLightReadingPage::InitPage() {
  // The command goes out before the base sets up the page, and is skipped while there is no owner
  // window.
  if (GetOwnerWindow()) QsaSendCommand(GetOwnerWindow(), kVxCmdResumePolling, 0);
  return TVxDCWizardPage::InitPage();
}

void TVxDCLightReadingPage::AddModeRadios(const TVxDesignRect& flash, int32_t flashText,
                                          const TVxDesignRect& continuous, int32_t continuousText) {
  flashItem_ = AddRadioButton(flash_, flash, QsaGetString(flashText));
  continuousItem_ = AddRadioButton(continuous_, continuous, QsaGetString(continuousText));
  // A preference that was never stored reads as 0, so the continuous light is the first choice.
  ShowMode(QsaGetBoolProperty(VxGetPreferences(), modePreference_, 0) != 0);
}

// Sets both radios from one value, so that exactly one is checked; IsFlash relies on this and
// looks at the flash radio alone.
void TVxDCLightReadingPage::ShowMode(bool flash) {
  flash_.SetChecked(flash);
  continuous_.SetChecked(!flash);
}

bool TVxDCLightReadingPage::ChooseMode(int16_t item) {
  if (item != flashItem_ && item != continuousItem_) return false;
  ShowMode(item == flashItem_);
  return true;
}

// Called from the derived pages' OnNext, so a mode changed before going back is not remembered.
void TVxDCLightReadingPage::KeepMode() const { QsaSetBoolProperty(VxGetPreferences(), modePreference_, IsFlash()); }

QsaStatus TVxDCLightReadingPage::HandleCommand(TQsaEvent* event, int32_t command) {
  if (command != kVxCmdInstrumentKey) return TVxDCWizardPage::HandleCommand(event, command);
  // Measure's status becomes the command's result. Without a device the command still counts as
  // handled: the message is shown first, then the page goes back.
  if (TTarvikDevice* device = VxGetCurrentDevice(true)) return Measure(device);
  QsaMessageBox(QsaGetString(kTextDeviceMissing), missingBoxKind_, nullptr, nullptr, 0);
  OnBack();
  return kQsaOk;
}

// The ambient mode of the kind of light: scanning for the flash.
QsaStatus TVxDCLightReadingPage::ReadLight(TTarvikDevice* device, double* xyz, double* spectrum) const {
  // The mode is set again for each reading, so a changed radio takes effect at the next key press.
  // It has to precede the trigger, and the values can be read only after it; the first failure
  // skips the remaining steps.
  QsaStatus status = device->SetMeasurementMode(IsFlash() ? kModeScanningAmbientLight : kModeSingleAmbientLight);
  if (!status) status = device->TriggerMeasurement();
  if (!status) status = device->GetColorValue(kQsaSigXYZ, xyz);
  // The equipment check passes null here because it needs only the XYZ values.
  if (!status && spectrum) status = device->ReadSpectrum(spectrum);
  return status;
}

void TVxDCLightReadingPage::SetBackground(const char* name) {
  background_ = name;
  SetBackgroundImage(name);
}

// ---- Lighting equipment check ----

TVxDCCheckLightingEquipmentPage::TVxDCCheckLightingEquipmentPage(TVxProfilingData* data, TQsaObject* owner)
    : TVxDCLightReadingPage(data, owner, kVxDCPageTemplate, "DCCheckLightingEquipmentPageModeFlash", kQsaBoxError) {}

QsaStatus TVxDCCheckLightingEquipmentPage::InitPage() {
  const QsaStatus status = TVxDCLightReadingPage::InitPage();
  if (status) return status;
  AddModeRadios({490, 33, 18, 150}, 91030, {490, 190, 18, 450}, 91031);
  int16_t item = 0;
  AddQualityIndicator(temperatureBalance_, {526, 242, 30, 186}, &item);
  AddQualityIndicator(luminanceBalance_, {561, 242, 30, 186}, &item);
  lampItems_[0] = AddPictureButton(lamp1_, {554, 33, 32, 58}, "DCLamp1", "", 1);
  AddControl(values_[0][0], {536, 92, 20, 140}, "-", 10);
  AddControl(values_[0][1], {566, 92, 20, 140}, "-", 10);
  lampItems_[1] = AddPictureButton(lamp2_, {554, 570, 32, 58}, "DCLamp2", "", 1);
  AddControl(values_[1][0], {536, 442, 20, 120}, "-", 9);
  AddControl(values_[1][1], {566, 442, 20, 120}, "-", 9);
  information_.SetVisible(0);
  ShowItem(AddControl(information_, {580, 20, 50, 615}, QsaGetString(91032), 73), false);
  // Lamp 1 is the current lamp at the start, so the first key press fills its values.
  lamp1_.SetChecked(1);
  ShowLamp();
  return kQsaOk;
}

void TVxDCCheckLightingEquipmentPage::ShowLamp() {
  SetBackground(lamp1_.IsChecked() ? "DCCheckLightingPage1" : "DCCheckLightingPage2");
}

QsaStatus TVxDCCheckLightingEquipmentPage::OnItemClicked(int16_t item) {
  // The two lamp buttons act as a pair: the clicked one is checked and the other cleared. Clicking
  // a mode radio leaves the current lamp and both lamps' earlier readings as they are.
  if (item == lampItems_[0] || item == lampItems_[1]) {
    lamp1_.SetChecked(item == lampItems_[0]);
    lamp2_.SetChecked(item == lampItems_[1]);
  } else if (!ChooseMode(item)) {
    return TVxDCLightReadingPage::OnItemClicked(item);
  }
  ShowLamp();
  return kQsaOk;
}

QsaStatus TVxDCCheckLightingEquipmentPage::Measure(TTarvikDevice* device) {
  double xyz[3] = {};
  const QsaStatus status = ReadLight(device, xyz, nullptr);
  // A failed reading leaves the values, the balances and the current lamp alone, so the next key
  // press tries the same lamp again.
  if (status) return status;
  const int lamp = lamp1_.IsChecked() ? 0 : 1;
  temperature_[lamp] = VxColorTemperatureOfXYZ(xyz);
  // The Y of XYZ serves as the luminance.
  luminance_[lamp] = xyz[1];
  values_[lamp][0].SetText(LabelledValue(kVxTextColourTemperature, temperature_[lamp]).c_str(), 1);
  values_[lamp][1].SetText(LabelledValue(kTextLuminance, luminance_[lamp]).c_str(), 1);
  // Both balances are recomputed after each reading, even while the other lamp is still 0. If lamp
  // 1 reads 5000 first, the temperature balance is 1.5 * (0 / 5000 - 1) = -1.5 until lamp 2 is
  // measured.
  temperatureBalance_.SetValue(VxLampBalance(temperature_[0], temperature_[1]));
  luminanceBalance_.SetValue(VxLampBalance(luminance_[0], luminance_[1]));
  QsaBeep(1);
  // Moves on to the other lamp: after lamp 0, lamp1_ is cleared and lamp2_ checked, and after lamp
  // 1 the reverse. Repeated key presses therefore alternate between the lamps.
  lamp1_.SetChecked(lamp != 0);
  lamp2_.SetChecked(lamp == 0);
  ShowLamp();
  return kQsaOk;
}

void TVxDCCheckLightingEquipmentPage::OnNext() {
  KeepMode();
  TVxDCLightReadingPage::OnNext();
}

// ---- Light measurement ----

TVxDCMeasureLightPage::TVxDCMeasureLightPage(TVxProfilingData* data, TQsaObject* owner)
    : TVxDCLightReadingPage(data, owner, 952, "DCMeasureLightPageModeFlash", kQsaBoxInformation) {}

QsaStatus TVxDCMeasureLightPage::InitPage() {
  const QsaStatus status = TVxDCLightReadingPage::InitPage();
  if (status) return status;
  AddControl(temperatureLabel_, {525, 20, 20, 150}, QsaGetString(91105), 9);
  AddControl(temperatureValue_, {525, 170, 20, 100}, "", 9);
  AddControl(luminanceLabel_, {525, 300, 20, 150}, QsaGetString(91106), 9);
  AddControl(luminanceValue_, {525, 450, 20, 100}, "", 9);
  AddModeRadios({490, 20, 18, 150}, 91101, {490, 300, 18, 320}, 91102);
  ShowItem(AddControl(hint_, {550, 50, 55, 550}, "", 201), false);
  ShowItem(AddControl(nameLabel_, {550, 50, 20, 550}, QsaGetString(91107), 9), false);
  hint_.SetVisible(0);
  nameLabel_.SetVisible(0);
  // The name field is not added here but addressed by its fixed item number, and it stays disabled
  // until a light is measured and saving is chosen.
  PlaceItem(kNameItem, 20, 585, 280, 20);
  EnableItem(kNameItem, false);
  saveItem_ = AddTextButton(save_, {560, 20, 16, 300}, QsaGetString(91108));
  // Comes last because it sets the state of controls added above, and picks the background from
  // the mode the radios were given.
  Refresh();
  return kQsaOk;
}

// Brings the controls in line with the mode, measured_ and the save button; call it after changing
// any of them. The hint is enabled before a reading, the name label and save button after one.
void TVxDCMeasureLightPage::Refresh() {
  SetBackground(IsFlash() ? "DCMeasureLightPageFlash" : "DCMeasureLightPageContinu");
  hint_.SetText(QsaGetString(IsFlash() ? 91103 : 91104), 1);
  hint_.SetEnabled(!measured_);
  nameLabel_.SetEnabled(measured_);
  save_.SetEnabled(measured_);
  EnableItem(kNameItem, measured_ && save_.IsChecked());
  UpdateNavigation();
}

QsaStatus TVxDCMeasureLightPage::OnItemClicked(int16_t item) {
  if (ChooseMode(item)) {
    // A reading belongs to the mode it was made in, so a click on either radio, even the checked
    // one, discards it and bars Next until the light is measured again.
    measured_ = 0;
    save_.SetChecked(0);
    Refresh();
  } else if (item == saveItem_) {
    save_.SetChecked(!save_.IsChecked());
    EnableItem(kNameItem, save_.IsChecked() != 0);
    // Turning saving on makes a name necessary, so Next may have to change with it.
    UpdateNavigation();
  } else {
    return TVxDCLightReadingPage::OnItemClicked(item);
  }
  return kQsaOk;
}

QsaStatus TVxDCMeasureLightPage::Measure(TTarvikDevice* device) {
  double xyz[3] = {}, spectrum[kVxIlluminationBands] = {};
  const QsaStatus status = ReadLight(device, xyz, spectrum);
  // The reading goes into local arrays first, so a failure keeps the previous spectrum and its
  // texts.
  if (status) return status;
  QsaBeep(1);
  luminanceValue_.SetText(LabelledValue(kTextLuminance, xyz[1]).c_str(), 1);
  temperatureValue_.SetText(LabelledValue(kVxTextColourTemperature, VxColorTemperatureOfXYZ(xyz)).c_str(), 1);
  QsaSpectrumCopy(spectrum, spectrum_);
  // Set before Refresh, which enables saving and Next from it.
  measured_ = 1;
  Refresh();
  return kQsaOk;
}

std::string TVxDCMeasureLightPage::Name() {
  // Zero-filled, so the name is empty if no text is written; it has room for 512 characters and
  // the closing null.
  char name[513] = {};
  GetItemText(kNameItem, name, sizeof name);
  return name;
}

// Next needs a reading, and with saving checked also a name that is not empty. Whether the name is
// a usable file name is found out only when Next tries to save.
int TVxDCMeasureLightPage::CanGoNext() {
  if (!measured_) return 0;
  return !save_.IsChecked() || !Name().empty();
}

// The measured light as a light-source file of the typed name; the name
// must be a plain file name, so that the file stays in its folder.
QsaStatus TVxDCMeasureLightPage::SaveLight() {
  const std::string name = Name();
  const QsaStatus status = VxSaveLightSource(LightFolder(), name, spectrum_);
  // The light source page looks up this preference to preselect a light, so the name is stored
  // only once its file exists.
  if (!status) QsaSetStringProperty(VxGetPreferences(), "DCSelectedIllumination", name.c_str());
  return status;
}

std::string TVxDCMeasureLightPage::LightFolder() {
  char program[1024] = {};
  QsaGetProgramFolder(program);
  return VxProgramFile(program, kVxLightSourcesFolder);
}

// A file that could not be written gets the box of a failed save: a plain
// name's with the cause found there, any other name's with what is wrong
// with it; any other failure its own text.
void TVxDCMeasureLightPage::ShowSaveFailure() {
  const std::string name = Name();
  // VxSaveLightSource gives kQsaWriteFailed both for a refused name and for a failed write, so the
  // name is tested again to tell the two apart.
  if (lastNextStatus_ != kQsaWriteFailed)
    QsaMessageBox(QsaGetString(lastNextStatus_), kQsaBoxError, nullptr, GetHWND(), 0);
  else if (QsaIsPlainFileName(name.c_str()))
    QsaShowSaveFailure(VxProgramFile(LightFolder(), name.c_str()).c_str(), lastNextStatus_, GetHWND());
  else
    QsaMessageBox(QsaNameRefusalText(LightFolder().c_str(), name.c_str()).c_str(), kQsaBoxError, nullptr, GetHWND(), 0);
}

void TVxDCMeasureLightPage::OnNext() {
  KeepMode();
  // The spectrum is handed over before the save is tried, so it stays in the options even when
  // saving fails.
  if (auto* data = dynamic_cast<TVxDCWizardData*>(GetData())) data->Options().SetIllumination(spectrum_, "");
  lastNextStatus_ = save_.IsChecked() ? SaveLight() : kQsaOk;
  // Returning without the base's OnNext keeps the user on the page, where the name can be changed
  // or saving turned off before another try.
  if (lastNextStatus_) {
    ShowSaveFailure();
    return;
  }
  TVxDCLightReadingPage::OnNext();
}

TVxPageStep* VxMakeLightingCheckPage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxDCCheckLightingEquipmentPage(data, owner);
}

TVxPageStep* VxMakeLightMeasurementPage(TVxProfilingData* data, TQsaObject* owner) {
  return new (std::nothrow) TVxDCMeasureLightPage(data, owner);
}
