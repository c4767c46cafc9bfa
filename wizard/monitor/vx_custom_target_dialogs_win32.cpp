/*
 * Lets the user set a white point or a luminance by slider, typed numbers or instrument, writing
 * each change at once through the pointers given to the constructors. A command changes the value
 * first and then refreshes the controls that did not cause it; the white point dialog also
 * previews the result on the screen. The measure button and a timer that polls the instrument's
 * key lead to the same measuring method, and TVxMeasureButton holds the calibrated and busy flags
 * that keep the two apart. OK and Cancel differ only in the status they return, since the values
 * have already been changed.
 */
#include "wizard/monitor/vx_custom_target_dialogs_win32.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/color_space_codes.h"
#include "colorlib/spaces/spectral.h"
#include "framework/core/messages.h"
#include "framework/core/string_tables.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_tarvik_device.h"
#include "wizard/monitor/vx_device_configuration.h"
#include "wizard/monitor/vx_monitor_targets.h"

namespace {

void SetTexts(TDialog* dialog, std::initializer_list<std::pair<int32_t, int32_t>> texts) {
  for (const auto& [item, text] : texts) dialog->SetItemText(item, QsaGetString(text), 0);
}

// The range has to be set before the position, because a trackbar holds a new position to its
// current range. Both limits travel as 16-bit halves of one LPARAM, so they must fit in 16 bits;
// the largest one used here is 10000.
void SetSliderRange(TDialog* dialog, int16_t item, int32_t low, int32_t high, int32_t value) {
  HWND bar = dialog->GetItemWindow(item);
  SendMessageA(bar, TBM_SETRANGE, TRUE, MAKELPARAM(low, high));
  SendMessageA(bar, TBM_SETPOS, TRUE, value);
}

int32_t SliderValue(TDialog* dialog, int16_t item) {
  return int32_t(SendMessageA(dialog->GetItemWindow(item), TBM_GETPOS, 0, 0));
}

void ShowInteger(TDialog* dialog, int16_t item, int32_t value) {
  dialog->SetItemText(item, std::to_string(value).c_str(), 0);
}

constexpr uint32_t kKeyPollMs = 100;

// While the instrument works: OK, Cancel and the measure button are
// disabled and the busy flag keeps the key's timer out.
class InstrumentAtWork {
 public:
  InstrumentAtWork(TDialog* dialog, int16_t measure, int32_t* busy) : dialog_(dialog), measure_(measure), busy_(busy) {
    *busy_ = 1;
    Enable(false);
  }
  // Runs on every way out of the scope, so a cancelled or failed calibration also gives the three
  // buttons back. Scopes must not be nested on one flag, as the inner one would clear it while the
  // outer one still works.
  ~InstrumentAtWork() {
    Enable(true);
    *busy_ = 0;
  }

 private:
  void Enable(bool flag) {
    for (int16_t item : {int16_t(1), int16_t(2), measure_}) dialog_->EnableItem(item, flag);
  }
  TDialog* dialog_;
  int16_t measure_;
  int32_t* busy_;
};

// Asks to prepare the instrument, calibrates it, and after a failure says
// so and asks again; 20002 when the user cancels a question.
template <typename Calibration>
QsaStatus CalibrateUntilDone(TDialog* dialog, int32_t question, int32_t failure, Calibration calibrate) {
  for (;;) {
    if (QsaMessageBox(QsaGetString(question), kQsaBoxOkCancel, nullptr, dialog->GetHWND(), 0) == kQsaCancelled)
      return kQsaCancelled;
    // The wait cursor covers only the calibration itself. The arrow returns before the status is
    // looked at, so both the failure message and the next question appear with a usable cursor.
    dialog->SetWaitCursor();
    const QsaStatus status = calibrate();
    dialog->SetArrowCursor();
    if (status == kQsaOk) return kQsaOk;
    QsaMessageBox(QsaGetString(failure), kQsaBoxError, nullptr, dialog->GetHWND(), 0);
  }
}

bool IsColorimeter(TTarvikDevice* device) { return device->HasShortName("VxDisp") != 0; }

// Needs a device: TVxMeasureButton::Press returns before it calls its calibration when there is
// none. If the emissive/ambient kind cannot be selected, nothing is calibrated and that status is
// returned.
QsaStatus CalibrateForRoomLight(TTarvikDevice* device) {
  const int32_t mode = kModeSingleAmbientLight;
  device->SetScreenType(kScreenLCD);
  QsaStatus status = device->SelectKindQuiet(kDeviceEmissiveAmbient);
  if (status == kQsaOk) status = device->Calibrate(&mode, 1, 1);
  return status;
}

}  // namespace

TVxMeasureButton::TVxMeasureButton(TDialog* dialog, int16_t item)
    : dialog_(dialog), item_(item), device_(VxGetCurrentDevice(true)) {}

// One press does one thing: the first successful one only calibrates and relabels the button, the
// second one measures. A failed or cancelled calibration returns before calibrated_ is set, so the
// next press calibrates again.
QsaStatus TVxMeasureButton::Press(const std::function<QsaStatus()>& calibrate, const std::function<void()>& measure) {
  if (!device_) {
    dialog_->EnableItem(item_, false);
    return kQsaOk;
  }
  InstrumentAtWork atWork(dialog_, item_, &busy_);
  if (calibrated_) {
    measure();
    return kQsaOk;
  }
  const QsaStatus status = calibrate();
  if (status != kQsaOk) return status;
  calibrated_ = 1;
  dialog_->SetItemText(item_, QsaGetString(90176), 0);
  return kQsaOk;
}

void TVxMeasureButton::MeasureOnKey(const std::function<void()>& measure) {
  // busy_ stops a timer event that arrives during a reading from starting a second one. The device
  // is tested for null before its key is asked for, so the order of the conditions matters.
  if (!calibrated_ || busy_ || !device_ || !device_->IsKeyPressed()) return;
  InstrumentAtWork atWork(dialog_, item_, &busy_);
  measure();
}

// kelvin_ and whiteXYZ_ point either to the caller's values or to the dialog's own, so the other
// methods need no null tests for them. The own white is the daylight white of the starting
// temperature cut to whole kelvins, for example 6500 for 6500.7. Only a white from the caller can
// open the dialog in x/y mode.
TCustomWhitePointDlg::TCustomWhitePointDlg(double* kelvin, double* whiteXYZ, TVxMonitorWizardData* data)
    : TDialog(kVxCustomWhitePointTemplate), kelvin_(kelvin ? kelvin : &ownKelvin_),
      whiteXYZ_(whiteXYZ ? whiteXYZ : ownXYZ_), data_(data), measure_(this, kMeasure) {
  QsaDaylightWhitePoint(ownXYZ_, double(int32_t(*kelvin_)));
  if (whiteXYZ) xyMode_ = VxWhiteNeedsXyMode(*kelvin_, whiteXYZ) ? 1 : 0;
}

QsaStatus TCustomWhitePointDlg::OnInitDialog() {
  const QsaStatus status = TDialog::OnInitDialog();
  if (status) return status;
  SetTitle(QsaGetString(90230));
  SetTexts(this, {{1, 17001}, {2, 17002}, {3, 90231}, {5, 90232}, {6, 90233}, {10, 90234}, {11, 90235},
                  {12, 90236}, {15, 90238}, {16, 90175}});
  SetItemText(8, "4000", 0);
  SetItemText(9, "10000", 0);
  TTarvikDevice* device = measure_.Device();
  // The room light can only be read in the ambient mode, so an instrument without it is treated
  // like no instrument and the measuring controls are disabled.
  if (!device || device->IsMeasurementModeSupported(kModeSingleAmbientLight) != kQsaOk) {
    EnableItem(15, false);
    EnableItem(kMeasure, false);
  }
  slider_.Attach(this, kSlider);
  // The range comes before UpdateDisplay, which moves the slider to the temperature and would
  // otherwise be held to the trackbar's earlier limits.
  SetSliderRange(this, kSlider, 4000, 10000, int32_t(*kelvin_));
  SetItemValue(kKelvinRadio, !xyMode_);
  SetItemValue(kXyRadio, xyMode_);
  UpdateDisplay(1, 1);
  StartTimer(kKeyPollMs);
  return kQsaOk;
}

QsaStatus TCustomWhitePointDlg::PressMeasure() {
  TTarvikDevice* device = measure_.Device();
  return measure_.Press(
      [this, device] {
        return CalibrateUntilDone(this, 90237, IsColorimeter(device) ? 90049 : 90048,
                                  [device] { return CalibrateForRoomLight(device); });
      },
      [this] { MeasureAmbientWhite(); });
}

void TCustomWhitePointDlg::MeasureAmbientWhite() {
  TTarvikDevice* device = measure_.Device();
  if (!device || !measure_.Calibrated()) return;
  double xyz[3] = {};
  device->SetBeep(1);
  // The reading goes into a local array, so returning here leaves the white and the temperature as
  // they were. The negated comparison also rejects a NaN, and it keeps the division below from
  // dividing by zero.
  if (device->TriggerMeasurement() != kQsaOk || device->GetColorValue(kQsaSigXYZ, xyz) != kQsaOk || !(xyz[1] > 0))
    return;
  // Scales the reading so that Y becomes 100: 47.5, 50, 54.4 becomes 95, 100, 108.8. The
  // temperature is then taken from the scaled white.
  for (int i = 0; i < 3; ++i) whiteXYZ_[i] = xyz[i] * 100.0 / xyz[1];
  *kelvin_ = VxColorTemperatureOfXYZ(whiteXYZ_);
  UpdateDisplay(1, 1);
}

QsaStatus TCustomWhitePointDlg::OnTimer(TQsaEvent* event) {
  measure_.MeasureOnKey([this] { MeasureAmbientWhite(); });
  return TDialog::OnTimer(event);
}

// Brings the controls in line with the temperature and the white. Callers pass 0 for the part the
// user is working with, so that a dragged slider or a half-typed number is not overwritten. While
// updating_ is set, OnCommand ignores the notifications that edit fields send when their text is
// set by the program.
void TCustomWhitePointDlg::UpdateDisplay(int setSlider, int setXY) {
  updating_ = 1;
  *kelvin_ = double(int32_t(*kelvin_));
  ShowInteger(this, kValue, int32_t(*kelvin_));
  if (setSlider) SendMessageA(GetItemWindow(kSlider), TBM_SETPOS, TRUE, LPARAM(*kelvin_));
  // x and y are the shares of X and Y in the sum: 95, 100, 108.8 adds up to 303.8 and shows 0.3127
  // and 0.3292. A sum of zero leaves the fields alone instead of dividing by it.
  const double sum = whiteXYZ_[0] + whiteXYZ_[1] + whiteXYZ_[2];
  if (setXY && sum > 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", whiteXYZ_[0] / sum);
    SetItemText(kX, text, 0);
    std::snprintf(text, sizeof text, "%.4f", whiteXYZ_[1] / sum);
    SetItemText(kY, text, 0);
  }
  for (int16_t item : {int16_t(kSlider), int16_t(8), int16_t(9)}) EnableItem(item, !xyMode_);
  for (int16_t item : {int16_t(kX), int16_t(kY)}) EnableItem(item, xyMode_ != 0);
  updating_ = 0;
  Preview();
}

// The screen shows the dialog's white through the stored calibration; the
// data keeps its own targets.
void TCustomWhitePointDlg::Preview() {
  if (!data_ || !data_->calibrationValid) return;
  double white[3] = {data_->whiteXYZ[0], data_->whiteXYZ[1], data_->whiteXYZ[2]};
  // calibrationValid is saved along with the values changed here and put back afterwards, so
  // whatever the call leaves in it, the next preview still passes the test above.
  const int32_t nativeGamma = data_->useNativeGamma, valid = data_->calibrationValid;
  for (int i = 0; i < 3; ++i) data_->whiteXYZ[i] = whiteXYZ_[i];
  data_->useNativeGamma = 0;
  data_->ApplyStoredCalibration();
  for (int i = 0; i < 3; ++i) data_->whiteXYZ[i] = white[i];
  data_->useNativeGamma = nativeGamma;
  data_->calibrationValid = valid;
}

// The slider gives only a temperature, so the white is computed anew from the snapped value. The
// first 0 leaves the thumb where the user holds it.
void TCustomWhitePointDlg::TakeSlider() {
  *kelvin_ = VxSnapKelvin(SliderValue(this, kSlider));
  QsaDaylightWhitePoint(whiteXYZ_, *kelvin_);
  UpdateDisplay(0, 1);
}

void TCustomWhitePointDlg::FilterNumberField(int item) {
  char text[256] = {};
  GetItemText(item, text, sizeof text);
  std::string filtered;
  if (!VxFilterNumberText(text, &filtered)) return;
  SetItemText(item, filtered.c_str(), 0);
  // Replacing the text of an edit field moves its caret to the start. An empty selection behind
  // the last character lets the user go on typing.
  SendMessageA(GetItemWindow(item), EM_SETSEL, WPARAM(filtered.size()), LPARAM(filtered.size()));
}

void TCustomWhitePointDlg::TakeXy(int item) {
  FilterNumberField(item);
  double xy[2] = {};
  char text[256] = {};
  // Both fields are read whichever one changed, because a white needs x and y together. atof gives
  // 0 for an empty field, and VxWhiteFromXy's status decides whether the pair is used.
  for (int i = 0; i < 2; ++i) {
    GetItemText(i ? kY : kX, text, sizeof text);
    xy[i] = std::atof(text);
  }
  int32_t kelvin = 0;
  if (VxWhiteFromXy(xy[0], xy[1], whiteXYZ_, &kelvin) != kQsaOk) return;
  *kelvin_ = kelvin;
  UpdateDisplay(1, 0);
}

QsaStatus TCustomWhitePointDlg::OnCommand(TQsaEvent* event, int32_t item) {
  if (updating_) return kQsaOk;
  switch (item) {
    case kOk: Close(); return kQsaOk;
    case kCancel: Close(); return kQsaCancelled;
    case kSlider: TakeSlider(); return kQsaOk;
    case kKelvinRadio:
    case kXyRadio:
      xyMode_ = item == kXyRadio ? 1 : 0;
      SetItemValue(kKelvinRadio, !xyMode_);
      SetItemValue(kXyRadio, xyMode_);
      // Refreshes only the side that is being left: choosing x/y moves the slider, choosing kelvin
      // rewrites the x and y fields. The white and its source values are not recomputed by the
      // switch.
      UpdateDisplay(xyMode_, !xyMode_);
      return kQsaOk;
    case kX:
    case kY: TakeXy(item); return kQsaOk;
    case kMeasure: return PressMeasure();
    default: return TDialog::OnCommand(event, item);
  }
}

// The luminance is changed through the pointer, but the screen type is a copy, so a caller gets
// the user's choice from IsLCD().
TCustomLuminanceDlg::TCustomLuminanceDlg(int32_t* luminance, int32_t isLCD)
    : TDialog(kVxCustomLuminanceTemplate), luminance_(luminance ? luminance : &ownLuminance_), isLCD_(isLCD),
      measure_(this, kMeasure) {}

QsaStatus TCustomLuminanceDlg::OnInitDialog() {
  const QsaStatus status = TDialog::OnInitDialog();
  if (status) return status;
  SetTitle(QsaGetString(90170));
  SetTexts(this, {{1, 17001}, {2, 17002}, {3, 90172}, {5, 90171}, {6, 90173}, {10, 90174}, {11, 90175},
                  {14, 90177}, {12, 90426}, {13, 90427}, {15, 90185}});
  SetItemText(8, "50", 0);
  SetItemText(9, "250", 0);
  if (TTarvikDevice* device = measure_.Device()) {
    // Only selects the texts in PressMeasure. It can be worked out once, since the button keeps
    // the same device for the dialog's whole life.
    colorimeterHasAmbientMode_ =
        device->IsMeasurementModeSupported(kModeSingleAmbientLight) == kQsaOk && IsColorimeter() ? 1 : 0;
  } else {
    EnableItem(10, false);
    EnableItem(kMeasure, false);
  }
  SetItemValue(kLCDRadio, isLCD_ != 0);
  SetItemValue(kCRTRadio, isLCD_ == 0);
  slider_.Attach(this, kSlider);
  SetSliderRange(this, kSlider, 50, 250, *luminance_);
  ShowValue();
  StartTimer(kKeyPollMs);
  return kQsaOk;
}

void TCustomLuminanceDlg::ShowValue() { ShowInteger(this, kValue, *luminance_); }

// The leading :: reaches the free function above; without it the name would find this member,
// which takes no argument. The device must not be null.
bool TCustomLuminanceDlg::IsColorimeter() const { return ::IsColorimeter(measure_.Device()); }

// A spectrophotometer must sit on its white tile first; then the
// instrument is calibrated for the screen type.
QsaStatus TCustomLuminanceDlg::CalibrateForScreen() {
  TTarvikDevice* device = measure_.Device();
  QsaStatus status = IsColorimeter() ? kQsaOk : VxCheckDeviceOnWhiteTile(device);
  if (status != kQsaOk) return status;
  const int32_t mode = kModeSingleEmission;
  device->SetScreenType(isLCD_ ? kScreenLCD : kScreenCRT);
  // The tile check may have switched the instrument to its reflective kind, so the emissive kind
  // has to be selected after it and before the calibration.
  status = device->SelectKindQuiet(kDeviceEmissiveAmbient);
  if (status == kQsaOk) status = device->Calibrate(&mode, 1, 1);
  return status;
}

QsaStatus TCustomLuminanceDlg::PressMeasure() {
  return measure_.Press(
      [this] {
        const bool colorimeter = IsColorimeter();
        const int32_t question = colorimeter ? (colorimeterHasAmbientMode_ ? 90186 : 90178) : 90179;
        const int32_t failure = colorimeter ? (colorimeterHasAmbientMode_ ? 90430 : 90049) : 90048;
        return CalibrateUntilDone(this, question, failure, [this] { return CalibrateForScreen(); });
      },
      [this] { MeasureLuminance(); });
}

void TCustomLuminanceDlg::MeasureLuminance() {
  TTarvikDevice* device = measure_.Device();
  if (!device || !measure_.Calibrated()) return;
  double lab[3] = {};
  device->SetBeep(1);
  // Reading and conversion both fill local values, and the luminance is written only when both
  // succeed. It is derived from Y, the second XYZ value.
  if (VxMeasureColor(device, kQsaSigLab, lab) != kQsaOk) return;
  QsaColorRec xyz{};
  double values[10] = {lab[0], lab[1], lab[2]};
  if (QsaColorConvert(kQsaSigLab, values, kQsaSigXYZ, &xyz) != kQsaOk) return;
  *luminance_ = VxMeasuredLuminanceShown(xyz.value[1]);
  ShowValue();
  SendMessageA(GetItemWindow(kSlider), TBM_SETPOS, TRUE, *luminance_);
}

QsaStatus TCustomLuminanceDlg::OnTimer(TQsaEvent* event) {
  measure_.MeasureOnKey([this] { MeasureLuminance(); });
  return TDialog::OnTimer(event);
}

QsaStatus TCustomLuminanceDlg::OnCommand(TQsaEvent* event, int32_t item) {
  switch (item) {
    case kOk: Close(); return kQsaOk;
    case kCancel: Close(); return kQsaCancelled;
    case kSlider:
      *luminance_ = SliderValue(this, kSlider);
      ShowValue();
      return kQsaOk;
    case kLCDRadio:
    case kCRTRadio:
      isLCD_ = item == kLCDRadio ? 1 : 0;
      // The calibration was made for the other screen type, so it no longer counts. The button
      // gets its first label back to match, and the next press calibrates again.
      measure_.ForgetCalibration();
      SetItemValue(kLCDRadio, isLCD_);
      SetItemValue(kCRTRadio, !isLCD_);
      SetItemText(kMeasure, QsaGetString(90175), 0);
      return kQsaOk;
    case kMeasure: return PressMeasure();
    default: return TDialog::OnCommand(event, item);
  }
}
