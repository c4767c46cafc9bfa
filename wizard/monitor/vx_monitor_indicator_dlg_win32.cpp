/*
 * Lays out one dialog template differently for each kind_ and then shows the values handed to it.
 * OnInitDialog sets the base size and place, moves the template's items out of sight and lets
 * LayOutKind bring back those the kind uses. UpdateValues later looks up keys in a map and passes
 * the values to the controls that the layout created, so its kind tests have to agree with the
 * layouts. The buttons do no work here: clicks go to the owner window as commands, and so does the
 * user's close when there is an owner.
 */
#include "wizard/monitor/vx_monitor_indicator_dlg_win32.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "framework/core/property_tree.h"
#include "framework/core/qsa_event.h"
#include "framework/core/string_tables.h"
#include "framework/dialogs/window_position_win32.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/monitor/vx_color_field_page_win32.h"
#include "wizard/monitor/vx_indicator_placement.h"

namespace {

constexpr uint32_t kIndicatorFlags = 0xa04;
constexpr int32_t kClientWidth = 230, kClientHeight = 239;
constexpr int32_t kNeedleWidth = 186, kNeedleHeight = 30;  // the scale picture
constexpr int32_t kRowHeight = 20;
// In QsaRect order: top 13, left 18, bottom 14, right 18.
constexpr QsaRect kButtonMargins{13, 18, 14, 18};
constexpr char kPositionKey[] = "Position";

enum : int32_t {
  kTextStop = 90006,
  kTextIndicatorTitle = 90018,
  kTextPositioning = 90429,
  kTextUsePosition = 90433,
  kTextRgbTitle = 90452,
  kTextContrastTitle = 90453,
  kTextBrightnessTitle = 90454,
  kTextPresetTitle = 90455,
  kTextLuminanceTitle = 90456,
  kTextLuminanceHint = 90458,
  kTextContrastHint = 90507,
  kTextBrightnessHint = 90516,
  kTextTargetKelvin = 90533,
  kTextRgbHint = 90534,
  kTextKelvin = 90537,
  kTextBrightnessControl = 90546,
  kTextMeasureBrightness = 90547,
  kTextBrightnessDone = 90548,
  kTextLuminanceHeading = 90880,
  kTextTargetLuminance = 90881,
  kTextLuminance = 90882,
};

// Takes left first, as the layouts below write their coordinates, and reorders for QsaRect, which
// holds top before left.
QsaRect Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return QsaRect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

std::string Number(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// No "Dialogs" sub-tree or no entry of the template in it.
int32_t NoRememberedPlace() {
  const QsaPropertyTree* dialogs = QsaGetSubTree(VxGetPreferences(), "Dialogs");
  char name[16];
  std::snprintf(name, sizeof name, "%d", kVxIndicatorTemplate);
  return !dialogs || !QsaGetSubTree(dialogs, name);
}

// The background picture of each kind 0 .. 10.
const char* const kBackgrounds[] = {
    "ContrastIndicatorBack",  "BrightnessIndicatorBack",  "RGBIndicatorBack", "PresetIndicatorBack",
    "MeasuringIndicatorBack", "PositioningIndicatorBack", "RGBIndicatorBack", "RGBIndicatorBack",
    "PresetIndicatorBack",    "PresetIndicatorBack",      "LuminanceIndicatorBack"};

bool IsRgbKind(int32_t kind) {
  return kind == kVxIndicatorRgbLcd || kind == kVxIndicatorRgb || kind == kVxIndicatorRgbLuminance;
}

bool IsPresetKind(int32_t kind) {
  return kind == kVxIndicatorPresetLcd || kind == kVxIndicatorPreset || kind == kVxIndicatorPresetLuminance;
}

}  // namespace

// A null kind counts as 0, the contrast layout. Whether a place is remembered is settled here,
// once, and Place relies on it later.
TVxMonitorIndicatorDlg::TVxMonitorIndicatorDlg(TVxProfilingData* data, TQsaObject* owningPage, const int32_t* kind)
    : TVxMonitorWizardPage(owningPage, data, kVxIndicatorTemplate), kind_(kind ? *kind : 0) {
  SetFlags(GetFlags() | kIndicatorFlags);
  placeAtDefault_ = NoRememberedPlace();
}

QsaStatus TVxMonitorIndicatorDlg::OnInitDialog() {
  QsaStatus status = TDialog::OnInitDialog();
  if (status != kQsaOk) return status;
  // The size comes first because Place measures the window to find its spot. The items are hidden
  // before the first one is placed, or the layout would be moved away again.
  SizeClientArea(kClientWidth, kClientHeight);
  Place();
  HideTemplateItems();
  PlaceButton(&stop_, kStopItem, kTextStop, 54, 190, 174, 234);
  PlaceText(kTitleItem, 0, 10, 9, 160, 34, 1, 4);
  texts_[kTitleItem].SetTextColor(kQsaWhite);
  return LayOutKind();
}

QsaRect TVxMonitorIndicatorDlg::ScreenOfMonitor() const {
  TVxMultiScreenHandler screens;
  QsaRect screen{};
  screens.GetScreenRect(&screen, screens.FindScreenByNumber(data_ ? int32_t(data_->monitorId) : 0));
  return screen;
}

void TVxMonitorIndicatorDlg::SizeClientArea(int32_t width, int32_t height) {
  RECT window{}, client{};
  ::GetWindowRect(GetHWND(), &window);
  ::GetClientRect(GetHWND(), &client);
  // The client rectangle starts at 0, so right and bottom are its width and height. A window of
  // 246 by 278 around a client of 230 by 239 has a frame of 16 by 39, which is added to the wanted
  // size.
  const int32_t frameWidth = (window.right - window.left) - client.right;
  const int32_t frameHeight = (window.bottom - window.top) - client.bottom;
  // SWP_NOMOVE makes the two zeros count for nothing, so the top-left corner stays put when Grow
  // changes the height.
  SetWindowPos(GetHWND(), nullptr, 0, 0, width + frameWidth, height + frameHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TVxMonitorIndicatorDlg::Place() {
  QsaRect window{};
  GetWindowRect(&window);
  // A null text makes VxIndicatorRememberedPlace choose the default place.
  const char* remembered =
      placeAtDefault_ ? nullptr : QsaGetStringProperty(QsaGetDialogSettings(kVxIndicatorTemplate), kPositionKey, nullptr);
  const QsaRect placed = VxIndicatorRememberedPlace(window, remembered, ScreenOfMonitor());
  SetWindowRect(&placed);
}

void TVxMonitorIndicatorDlg::HideTemplateItems() {
  // Far outside the client area; an item that the kind does not place stays there.
  const QsaRect away = Rect(-1000, -1000, -990, -990);
  for (int16_t item = kStopItem; item <= kLastItem; ++item) SetItemRect(item, &away);
}

// The window grows by dy (shrinks when negative); the stop button moves by stopDy.
void TVxMonitorIndicatorDlg::Grow(int32_t dy, int32_t stopDy) {
  // dy counts from the base height and not from the current one, while stopDy adds to the button's
  // present position. A layout therefore calls this at most once, after the stop button is placed.
  SizeClientArea(kClientWidth, kClientHeight + dy);
  stop_.Offset(0, stopDy);
  const QsaRect rect = stop_.Rect();
  SetItemRect(kStopItem, &rect);
}

void TVxMonitorIndicatorDlg::PlaceText(int16_t item, int32_t textId, int32_t left, int32_t top, int32_t right,
                                       int32_t bottom, int bold, int32_t style) {
  const QsaRect rect = Rect(left, top, right, bottom);
  SetItemRect(item, &rect);
  // The map creates the control on first use and keeps it at the same address as others are added.
  TVxStaticTextControl& text = texts_[item];
  text.Create(this, item, textId ? QsaGetString(textId) : "", kVxTextLeft | kVxTextMiddle, 1, "");
  text.SetTextStyle(style);
  text.SetBold(bold);
}

void TVxMonitorIndicatorDlg::PlaceButton(TVxJpegTextButton3* button, int16_t item, int32_t textId, int32_t left,
                                         int32_t top, int32_t right, int32_t bottom) {
  const QsaRect rect = Rect(left, top, right, bottom);
  SetItemRect(item, &rect);
  button->CreateButton3(this, item, QsaGetString(textId), kButtonMargins);
}

void TVxMonitorIndicatorDlg::PlaceNeedle(int16_t item, QsaRGB marker, int32_t left, int32_t top) {
  const QsaRect rect = Rect(left, top, left + kNeedleWidth, top + kNeedleHeight);
  SetItemRect(item, &rect);
  needles_[item].AttachWithColor(this, item, marker);
}

void TVxMonitorIndicatorDlg::PlaceRow(int16_t label, int32_t textId, int16_t value, int32_t top, int32_t height) {
  PlaceText(label, textId, 10, top, 160, top + height, 0, 0);
  PlaceText(value, 0, 160, top, 220, top + height, 1, 0);
}

// The target row (when asked) and the luminance row from top; the next free top.
int32_t TVxMonitorIndicatorDlg::PlaceLuminanceRows(int32_t top, bool withTarget) {
  if (withTarget) {
    PlaceRow(kTargetLuminanceLabel, kTextTargetLuminance, kTargetLuminanceValue, top, kRowHeight);
    top += kRowHeight;
  }
  PlaceRow(kLuminanceLabel, kTextLuminance, kLuminanceValue, top, kRowHeight);
  return top + kRowHeight;
}

QsaStatus TVxMonitorIndicatorDlg::LayOutKind() {
  // The range test protects the array, since the constructor takes the kind unchecked. LayOutKind
  // answers kQsaAnsweredNo for a kind outside it, and OnInitDialog passes that on.
  if (kind_ >= 0 && kind_ <= kVxIndicatorLuminance) SetBackgroundImage(kBackgrounds[kind_]);
  switch (kind_) {
    case kVxIndicatorContrast: LayOutContrastOrBrightness(kTextContrastTitle, kTextContrastHint); break;
    case kVxIndicatorBrightness: LayOutContrastOrBrightness(kTextBrightnessTitle, kTextBrightnessHint); break;
    case kVxIndicatorMeasuring: LayOutMeasuring(); break;
    case kVxIndicatorPositioning: LayOutPositioning(); break;
    case kVxIndicatorLuminance: LayOutLuminance(); break;
    default:
      if (IsRgbKind(kind_)) {
        LayOutRgb();
      } else if (IsPresetKind(kind_)) {
        LayOutPreset();
      } else {
        return kQsaAnsweredNo;
      }
  }
  return kQsaOk;
}

// The bar runs to 65535, the factor with which UpdateValues scales the fraction. At the end the
// client is 239 - 95 = 144 high and the stop button lies at 95 to 139.
void TVxMonitorIndicatorDlg::LayOutMeasuring() {
  texts_[kTitleItem].SetText(QsaGetString(kTextIndicatorTitle), 1);
  const QsaRect bar = Rect(28, 75, 203, 89);
  SetItemRect(kProgressItem, &bar);
  progress_.Attach(this, kProgressItem);
  progress_.SetMaximum(65535);
  progress_.SetPosition(0, true);
  // The window as much lower as its button moves up: the button stays
  // whole, above the window's lower edge (so for the positioning).
  Grow(-95, -95);
}

void TVxMonitorIndicatorDlg::LayOutPositioning() {
  texts_[kTitleItem].SetText(QsaGetString(kTextPositioning), 1);
  // The button takes the position found so far, and says so in full.
  PlaceButton(&stop_, kStopItem, kTextUsePosition, 25, 190, 205, 234);
  // Has to follow PlaceButton, which puts the button back at 190; from there it moves up to 58 to
  // 102 in a client 107 high.
  Grow(-132, -132);
}

void TVxMonitorIndicatorDlg::LayOutLuminance() {
  texts_[kTitleItem].SetText(QsaGetString(kTextLuminanceTitle), 1);
  PlaceText(kTextItem, kTextLuminanceHint, 10, 55, 190, 70, 1, 0);
  PlaceNeedle(kNeedle1Item, kQsaBlack, (kClientWidth - kNeedleWidth) / 2, 80);
  // The rows run from 120 to 160, above the stop button at 190, so the base height is enough.
  PlaceLuminanceRows(80 + kNeedleHeight + 10, true);
}

// Contrast and brightness share the title, the hint and one needle. Brightness adds a text and a
// second button below, under the item numbers of needles 2 and 3, which neither kind uses as
// needles.
void TVxMonitorIndicatorDlg::LayOutContrastOrBrightness(int32_t titleId, int32_t textId) {
  texts_[kTitleItem].SetText(QsaGetString(titleId), 1);
  PlaceText(kTextItem, textId, 10, 55, 190, 73, 1, 0);
  texts_[kTextItem].SetTextColor(kQsaBlack);
  const int32_t needleTop = 73 + 5;
  PlaceNeedle(kNeedle1Item, kQsaBlack, (kClientWidth - kNeedleWidth) / 2, needleTop);
  if (kind_ != kVxIndicatorBrightness) return;
  const int32_t textTop = needleTop + kNeedleHeight + 18;
  PlaceText(kBrightnessTextItem, 0, 10, textTop, 190, textTop + 17, 0, 0);
  texts_[kBrightnessTextItem].SetText(QsaFillInString(QsaGetString(kTextBrightnessControl), {"0"}).c_str(), 1);
  // Counted down from the needle at 78: the text is at 78 + 30 + 18 = 126, this button at 126 + 17
  // + 13 = 156 to 200, and the stop button at 206. Window and stop button therefore both grow or
  // move by 206 - 190 = 16.
  const int32_t buttonTop = textTop + 17 + 13;
  PlaceButton(&measure_, kMeasureButtonItem, kTextMeasureBrightness, 54, buttonTop, 174, buttonTop + 44);
  // The stop button below the second one.
  Grow(buttonTop + 44 + 6 - 190, buttonTop + 44 + 6 - 190);
}

void TVxMonitorIndicatorDlg::LayOutRgb() {
  // The extra height has to match the rows below. They end at 235, 265 and 285 for the three
  // kinds, and the stop button's top moves from 190 to 235, 277 and 292.
  const int32_t extra = kind_ == kVxIndicatorRgbLcd ? 45 : kind_ == kVxIndicatorRgb ? 87 : 102;
  texts_[kTitleItem].SetText(QsaGetString(kTextRgbTitle), 1);
  PlaceText(kTextItem, kTextRgbHint, 10, 50, 190, 70, 1, 0);
  // The order red, green, blue matches the keys kVxValueRed + n with which UpdateValues sets the
  // needles.
  const QsaRGB markers[3] = {{220, 0, 0}, {0, 170, 0}, {0, 0, 220}};
  for (int16_t n = 0; n < 3; ++n) PlaceNeedle(int16_t(kNeedle1Item + n), markers[n], 30, 75 + n * (kNeedleHeight + 5));
  int32_t top = 75 + 3 * kNeedleHeight + 2 * 5 + (kind_ == kVxIndicatorRgbLcd ? 20 : 10);
  PlaceRow(kTargetKelvinLabel, kTextTargetKelvin, kTargetKelvinValue, top, kRowHeight);
  PlaceRow(kKelvinLabel, kTextKelvin, kKelvinValue, top + kRowHeight, kRowHeight);
  top += 2 * kRowHeight;
  if (kind_ != kVxIndicatorRgbLcd) {
    PlaceText(kHeadingItem, kTextLuminanceHeading, 10, top, 190, top + kRowHeight, 1, 0);
    PlaceLuminanceRows(top + kRowHeight, kind_ == kVxIndicatorRgbLuminance);
  }
  Grow(extra, extra);
}

void TVxMonitorIndicatorDlg::LayOutPreset() {
  texts_[kTitleItem].SetText(QsaGetString(kTextPresetTitle), 1);
  PlaceRow(kTargetKelvinLabel, kTextTargetKelvin, kTargetKelvinValue, 70, 20);
  PlaceRow(kKelvinLabel, kTextKelvin, kKelvinValue, 100, 17);
  if (kind_ == kVxIndicatorPresetLcd) return;
  PlaceText(kHeadingItem, kTextLuminanceHeading, 10, 125, 190, 125 + kRowHeight, 1, 0);
  PlaceLuminanceRows(125 + kRowHeight, kind_ == kVxIndicatorPresetLuminance);
  // The rows end at 165, or at 185 with a target; the stop button then starts at 250.
  Grow(60, 60);
}

// Looks up without operator[], which would add an entry; an item the kind does not have reads as a
// shared empty control.
const TVxStaticTextControl& TVxMonitorIndicatorDlg::Text(int16_t item) const {
  static const TVxStaticTextControl none;
  const auto found = texts_.find(item);
  return found == texts_.end() ? none : found->second;
}

double TVxMonitorIndicatorDlg::NeedleValue(int16_t item) const {
  const auto found = needles_.find(item);
  return found == needles_.end() ? 0.0 : found->second.GetValue();
}

// A missing key keeps the old text. operator[] would add a control that was never created, so
// callers pass just the items that the kind has laid out.
void TVxMonitorIndicatorDlg::SetNumber(int16_t item, const std::map<int32_t, double>& values, int32_t key,
                                       int decimals) {
  const auto found = values.find(key);
  if (found != values.end()) texts_[item].SetText(Number(found->second, decimals).c_str(), 0);
}

void TVxMonitorIndicatorDlg::SetNeedle(int16_t item, const std::map<int32_t, double>& values, int32_t key) {
  const auto found = values.find(key);
  if (found != values.end()) needles_[item].SetValue(found->second);
}

// Within a twentieth of the middle the brightness is right: the control's
// position gives way to the end text and no further measurement is asked.
void TVxMonitorIndicatorDlg::ShowBrightness(const std::map<int32_t, double>& values) {
  SetNeedle(kNeedle1Item, values, kVxValueBrightnessNeedle);
  const auto needle = values.find(kVxValueBrightnessNeedle);
  if (needle == values.end()) return;
  TVxStaticTextControl& text = texts_[kBrightnessTextItem];
  if (needle->second > -0.05 && needle->second < 0.05) {
    text.SetText(QsaGetString(kTextBrightnessDone), 0);
    measure_.SetEnabled(0);
    return;
  }
  const auto control = values.find(kVxValueBrightnessControl);
  // No decimals are shown, so 47.6 appears as 48, and a missing control value as 0.
  text.SetText(QsaFillInString(QsaGetString(kTextBrightnessControl), {Number(control == values.end() ? 0 : control->second, 0)})
                   .c_str(),
               0);
}

void TVxMonitorIndicatorDlg::UpdateValues(const std::map<int32_t, double>& values) {
  if (kind_ == kVxIndicatorContrast) SetNeedle(kNeedle1Item, values, kVxValueContrastNeedle);
  if (kind_ == kVxIndicatorBrightness) ShowBrightness(values);
  if (IsRgbKind(kind_))
    for (int16_t n = 0; n < 3; ++n) SetNeedle(int16_t(kNeedle1Item + n), values, kVxValueRed + n);
  if (IsRgbKind(kind_) || IsPresetKind(kind_)) {
    SetNumber(kTargetKelvinValue, values, kVxValueTargetKelvin, 0);
    SetNumber(kKelvinValue, values, kVxValueKelvin, 0);
  }
  // These two tests repeat the layouts' choice of rows: the LCD kinds have no luminance row, and
  // kinds 6 and 8 have one without a target.
  const bool luminance = kind_ == kVxIndicatorRgb || kind_ == kVxIndicatorRgbLuminance || kind_ == kVxIndicatorPreset ||
                         kind_ == kVxIndicatorPresetLuminance || kind_ == kVxIndicatorLuminance;
  const bool target = kind_ == kVxIndicatorRgbLuminance || kind_ == kVxIndicatorPresetLuminance ||
                      kind_ == kVxIndicatorLuminance;
  if (luminance) SetNumber(kLuminanceValue, values, kVxValueLuminance, 1);
  if (target) SetNumber(kTargetLuminanceValue, values, kVxValueTargetLuminance, 1);
  if (kind_ == kVxIndicatorLuminance) SetNeedle(kNeedle1Item, values, kVxValueLuminanceNeedle);
  // The fraction is clamped before scaling, so the position stays within the bar: 0.5 gives 32767,
  // 1.7 gives 65535 and -0.1 gives 0.
  const auto progress = values.find(kVxValueProgress);
  if (kind_ == kVxIndicatorMeasuring && progress != values.end())
    progress_.SetPosition(uint32_t(std::max(0.0, std::min(1.0, progress->second)) * 65535), true);
}

QsaStatus TVxMonitorIndicatorDlg::HandleCommand(TQsaEvent* event, int32_t command) {
  // Disabling the stop button also blocks the user's close while there is an owner, because
  // OnUserClose asks whether the button is enabled.
  if (command == kVxCmdDisableStop || command == kVxCmdEnableStop) {
    stop_.SetEnabled(command == kVxCmdEnableStop);
    return kQsaOk;
  }
  return TVxMonitorWizardPage::HandleCommand(event, command);
}

QsaStatus TVxMonitorIndicatorDlg::OnItemClicked(int16_t item) {
  if (item == kStopItem) Stop();
  TQsaObject* page = GetOwnerWindow();
  // The kind is tested too, because the same item number is the third needle in the RGB kinds.
  if (page && item == kMeasureButtonItem && kind_ == kVxIndicatorBrightness)
    QsaSendCommand(page, kVxCmdIndicatorMeasure, 0);
  return kQsaOk;
}

// Only asks: the window is not closed here, and without an owner nothing happens.
void TVxMonitorIndicatorDlg::Stop() {
  if (TQsaObject* page = GetOwnerWindow()) QsaSendCommand(page, kVxCmdIndicatorStop, 0);
}

// Without a page to end the work the window just closes.
void TVxMonitorIndicatorDlg::OnUserClose() {
  if (!GetOwnerWindow()) return Close();
  if (stop_.IsEnabled()) Stop();
}

INT_PTR TVxMonitorIndicatorDlg::DialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (VxUserClosesOverScreen(this, message, wParam)) return TRUE;
  return TVxMonitorWizardPage::DialogProc(message, wParam, lParam);
}

void TVxMonitorIndicatorDlg::OnMouseActivity(int kind) { stop_.SetMouseState(kind); }

// Call it after OnInitDialog, so that the avoidance works with the height the layout gave the
// window. The move precedes the base class's Show, or the window would first appear over the area.
// The place is saved even when the window did not have to move.
void TVxMonitorIndicatorDlg::Show() {
  if (data_ && data_->patchAreaKnown) {
    QsaRect window{};
    GetWindowRect(&window);
    const QsaRect area = VxIndicatorGuardArea(data_->patchCorner1, data_->patchCorner2);
    const QsaRect placed = VxIndicatorAwayFromArea(window, area, ScreenOfMonitor());
    SetWindowRect(&placed);
    SavePosition();
  }
  TVxMonitorWizardPage::Show();
}

void TVxMonitorIndicatorDlg::Close() {
  SavePosition();
  TVxMonitorWizardPage::Close();
}
