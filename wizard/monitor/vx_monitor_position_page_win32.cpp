#include "wizard/monitor/vx_monitor_position_page_win32.h"

#include <algorithm>
#include <new>
#include <string>

#include "colorlib/spaces/color_difference.h"
#include "colorlib/spaces/color_space_codes.h"
#include "colorlib/spaces/spectral.h"
#include "framework/core/config_file.h"
#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/qsa_event.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "framework/platform/cursors.h"
#include "imaging/formats/pixmap.h"
#include "wizard/core/vx_clock.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_jpeg_image_win32.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_tarvik_device.h"
#include "wizard/core/vx_text_layout.h"
#include "wizard/monitor/vx_color_field_page_win32.h"
#include "wizard/monitor/vx_display_windows_win32.h"
#include "wizard/monitor/vx_precalibration_setup.h"

namespace {

constexpr int32_t kTextPosition = 90005, kTextToggle = 90070, kTextPlaceSaturated = 90181, kTextPatchTooLarge = 90182,
                  kTextIndistinct = 90183, kTextOutside = 90184, kTextProjector = 90423, kTextProjectorStatus = 90424,
                  kTextMonitor = 90425, kTextSettingUp = 90464, kTextPlaceNotFound = 90050, kTextFound = 90431,
                  kTextNotFound = 90432;
constexpr double kDistinctReferences = 5.0;
constexpr const char* kLogoPicture = "PositionKesa";

QsaRect ScreenRect(uint32_t screen) {
  QsaRect rect{};
  TVxMultiScreenHandler().GetScreenRect(&rect, int32_t(screen));
  return rect;
}

}  // namespace

// ---- the projector positioning dialog ----

TVxPilotPosDlg::TVxPilotPosDlg(TVxMonitorWizardData* data, int32_t screen, TVxMonitorPositionVxPage* page,
                               const QsaRect* rect)
    : TVxPositioningDlg(nullptr, screen, rect, kVxColorFieldTemplate), page_(page), data_(data) {}

QsaStatus TVxPilotPosDlg::OnInitDialog() {
  // The logo inside the gradient; the gradient alone when it is missing.
  QsaPixmap* logo = nullptr;
  if (VxLoadScreenPixmap(kLogoPicture, &logo) == kQsaOk) GetControl().SetOverlay(logo);
  QsaDisposePixmap(logo);
  referencesChecked_ = 0;
  const QsaStatus status = TVxPositioningDlg::OnInitDialog();
  const QsaRect screen = ScreenRect(data_->monitorId);
  SetWindowRect(&screen);
  if (status != kQsaOk) return status;
  LayOut();
  tracking_ = 1;
  StartTimer(100);
  return kQsaOk;
}

QsaStatus TVxPilotPosDlg::OnMouseMove(TQsaEvent* event) {
  StopTimer();
  QsaShowCursor();
  QsaSetCursorKind(kQsaCursorArrow);
  const QsaStatus status = TDialog::OnMouseMove(event);
  StartTimer(500);
  return status;
}

QsaStatus TVxPilotPosDlg::MeasureAtPosition(double* spectrum36) {
  TTarvikDevice* device = VxGetCurrentDevice(true);
  if (!device) return kQsaNoTable;
  QsaResetScreenSaverTimer();
  POINT cursor{};
  GetCursorPos(&cursor);
  QsaPoint point{int16_t(cursor.y), int16_t(cursor.x)};
  ScreenToClient(&point);
  RECT over{};
  if (VxWindowAlive(indicator_)) ::GetWindowRect(indicator_->GetHWND(), &over);
  if (IsPointInItem(kPositioningControlItem, point) && !PtInRect(&over, cursor)) QsaHideCursor();
  QsaStatus status = device->TriggerMeasurement();
  if (status == kQsaSensorSaturated) {
    device->SetOption2009(VxIntegrationAfterSaturation(device->GetOption2009()));
    return status;
  }
  if (status == kQsaOk && spectrum36) status = device->ReadSpectrum(spectrum36);
  return status;
}

// No reading while a box or dialog lies in front of the picture: it may
// cover the instrument.
QsaStatus TVxPilotPosDlg::TrackPosition() {
  if (!tracking_ || VxBoxOverScreen(this)) return kQsaOk;
  const QsaStatus status = TVxPositioningDlg::TrackPosition();
  if (status != kQsaOk) {
    StopTracking();
    result_ = status == kQsaSensorSaturated ? kSaturated : kFailed;
    return status == kQsaSensorSaturated ? kQsaOk : status;
  }
  if (!referencesChecked_ && IsModelComplete()) {
    referencesChecked_ = 1;
    if (ReferencesIndistinct()) {
      StopTracking();
      result_ = kIndistinct;
      return kQsaCancelled;
    }
    return kQsaOk;
  }
  if (referencesChecked_) NoteReading();
  return kQsaOk;
}

void TVxPilotPosDlg::SetReferencePoint(double red, double green, double blue) {
  reading_[0] = red;
  reading_[1] = blue;
  TVxPositioningDlg::SetReferencePoint(red, green, blue);
}

void TVxPilotPosDlg::OnUserClose() {
  if (!page_) return Close();
  QsaSendCommand(page_, kVxCmdIndicatorStop, 0);
}

INT_PTR TVxPilotPosDlg::DialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (VxKeepOwnedInFront(GetHWND(), message, wParam, lParam)) return TRUE;
  if (VxUserClosesOverScreen(this, message, wParam)) return TRUE;
  return TVxPositioningDlg::DialogProc(message, wParam, lParam);
}

void TVxPilotPosDlg::NoteReading() {
  const TVxSensorSteadiness::Verdict verdict = steadiness_.Note(reading_[0], reading_[1]);
  if (verdict == TVxSensorSteadiness::kLooking) return;
  StopTracking();
  result_ = verdict == TVxSensorSteadiness::kResting ? kFound : kNotFound;
}

// The full primaries' readings as colours: any two closer than 5 ΔE*ab.
bool TVxPilotPosDlg::ReferencesIndistinct() const {
  const TVxPositioningModel& model = GetModel();
  double xyz[3][10] = {};
  const int which[3] = {kPositionRed, kPositionGreen, kPositionBlue};
  for (int i = 0; i < 3; ++i) QsaSpectrumToXYZScaled(model.spectra[which[i]], nullptr, xyz[i]);
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j)
      if (QsaColorDistance(kQsaSigXYZ, xyz[i], xyz[j], kQsaSigLab) < kDistinctReferences) return true;
  return false;
}

void TVxPilotPosDlg::StopTracking() {
  tracking_ = 0;
  StopTimer();
  QsaShowCursor();
}

bool TVxPilotPosDlg::SensorPosition(QsaPoint* screenPoint) {
  double red = 0, blue = 0;
  if (!IsModelComplete() || !steadiness_.Place(&red, &blue)) return false;
  TVxPositioningDlg::SetReferencePoint(red, 0, blue);
  *screenPoint = GetControl().GetMarker();
  ClientToScreen(screenPoint);
  return true;
}

QsaStatus TVxPilotPosDlg::MeasureReference(QsaRGB colour, double* xyz) {
  SelectReferencePoint(colour);
  return ReadAtPlace(xyz);
}

// The messages that came while the shown picture settled are taken first,
// so that a stop among them ends the place's readings here rather than
// after all of them; a box, dialog or menu that came in front meanwhile
// has the picture shown and settled again before the reading.
QsaStatus TVxPilotPosDlg::ReadAtPlace(double* xyz) {
  for (bool again = false;; again = true) {
    if (again) ShowAgain();
    QsaFlushMessageQueue();
    if (page_ && page_->StopAsked()) return kQsaCancelled;
    if (!CoveredSinceShown()) break;
  }
  TTarvikDevice* device = VxGetCurrentDevice(true);
  if (!device) return kQsaNoTable;
  const QsaStatus status = MeasureAtPosition(nullptr);
  return status != kQsaOk ? status : device->ReadColor(kQsaSigXYZ, xyz);
}

QsaStatus TVxPilotPosDlg::MeasureWhite() { return MeasureReference(QsaRGB{255, 255, 255}, whiteXYZ_); }

QsaStatus TVxPilotPosDlg::MeasureBlack() { return MeasureReference(QsaRGB{0, 0, 0}, blackXYZ_); }

QsaPoint TVxPilotPosDlg::SensorInClient() const {
  QsaPoint p = data_->sensorPoint;
  ScreenToClient(&p);
  return p;
}

QsaStatus TVxPilotPosDlg::ComputePatchArea(bool* fits) {
  const QsaPoint p = SensorInClient();
  QsaRect r{};
  GetItemRect(kPositioningControlItem, &r);
  const int32_t d = std::max({p.h - r.left, r.right - p.h, p.v - r.top, r.bottom - p.v});
  int32_t s = (d + 20) / 2;
  const QsaStatus status = FindPatchSize(20, d + d / 3 + 50, &s);
  if (status == kQsaCancelled) return status;
  const QsaPoint at = data_->sensorPoint;
  data_->patchCorner1 = QsaPoint{int16_t(at.v - s), int16_t(at.h - s)};
  data_->patchCorner2 = QsaPoint{int16_t(at.v + s), int16_t(at.h + s)};
  *fits = p.h - s >= r.left && p.h + s <= r.right && p.v - s >= r.top && p.v + s <= r.bottom;
  return kQsaOk;
}

QsaStatus TVxPilotPosDlg::FindPatchSize(int32_t low, int32_t high, int32_t* size) {
  if (!size || low > high) return kQsaBadArgument;
  while (high - low > 10) {
    SelectDisc(SensorInClient(), *size);
    double xyz[3] = {};
    const QsaStatus status = ReadAtPlace(xyz);
    if (status != kQsaOk) return status;
    if ((whiteXYZ_[1] - blackXYZ_[1]) * 0.1 < xyz[1] - blackXYZ_[1])
      low = *size;
    else
      high = *size;
    *size = (low + high) / 2;
  }
  return kQsaOk;
}

// ---- the page ----

TVxMonitorPositionVxPage::TVxMonitorPositionVxPage(TQsaObject* owner, TVxProfilingData* data)
    : TVxMonitorWizardPage(owner, data, kVxMonitorPositionTemplate) {}

TVxMonitorPositionVxPage::~TVxMonitorPositionVxPage() {
  VxCloseOverScreen(this, {indicator_, dialog_});
  indicator_ = dialog_ = nullptr;
}

QsaStatus TVxMonitorPositionVxPage::OnEnterPage(int backwards, TQsaObject*) {
  enteredBackwards_ = backwards;
  return kQsaOk;
}

bool TVxMonitorPositionVxPage::WantsSetUp() const {
  return VxWantsPrecalibrationSetUp(*data_, enteredBackwards_, TVxConfigFile());
}

QsaStatus TVxMonitorPositionVxPage::InitPage() {
  const QsaStatus status = TVxWizardPage::InitPage();
  if (status) return status;
  if (!data_) return kQsaBadArgument;
  if (WantsSetUp()) {
    BeginBusy();
    startTicks_ = VxTickCount();
  }
  PlaceItem(kPositionItem, 514, 488, 85, 44);
  PlaceItem(kInstructionItem, 42, 499, 450, 20);
  PlaceItem(kStatusItem, 42, 545, 450, 60);
  PlaceItem(kToggleItem, 350, 529, 245, 16);
  position_.CreateButton3(this, kPositionItem, QsaGetString(kTextPosition), QsaRect{13, 18, 14, 18});
  position_.SetTextStyle(2);
  toggle_.CreateToggleButton(this, kToggleItem, QsaGetString(kTextToggle), kVxTextLeft | kVxTextMiddle, QsaRect{});
  if (Projector()) {
    toggle_.SetVisible(0);
  } else {
    position_.SetVisible(0);
    ShowToggle();
    toggle_.SetVisible(data_->advancedMode ? 1 : 0);
  }
  instruction_.Create(this, kInstructionItem, QsaGetString(Projector() ? kTextProjector : kTextMonitor),
                      kVxTextLeft | kVxTextTop, 1, "");
  const char* second = Projector() ? QsaGetString(kTextProjectorStatus) : IsBusy() ? QsaGetString(kTextSettingUp) : "";
  status_.Create(this, kStatusItem, second, kVxTextLeft | kVxTextTop | kVxTextWrap, 1, "");
  SetBackgroundImage((std::string(data_->GetDisplayKindName().CStr()) + "PositionVx").c_str());
  UpdateNavigation();
  data_->LoadLinearVideoLut();
  return kQsaOk;
}

QsaStatus TVxMonitorPositionVxPage::OnDraw(TQsaEvent* event) {
  if (!Projector() && IsBusy()) startTicks_ = 0;
  return TVxMonitorWizardPage::OnDraw(event);
}

QsaStatus TVxMonitorPositionVxPage::DoPendingWork() {
  if (Projector()) {
    // The picture or the indicator gone from the screen is their stop.
    if (!finishing_ && VxOverScreenGone({indicator_, dialog_})) Stop(TVxPilotPosDlg::kGone);
    if (!finishing_ && VxWindowAlive(dialog_) && dialog_->Result() != TVxPilotPosDlg::kRunning)
      FinishPositioning(dialog_->Result());
    return kQsaOk;
  }
  if (!IsBusy() || !WantsSetUp() || !VxPrecalibrationSetUpDue(VxTickCount(), startTicks_)) return kQsaOk;
  SetUpPrecalibration();
  return kQsaOk;
}

void TVxMonitorPositionVxPage::SetUpPrecalibration() {
  const QsaRect centre = TVxMultiScreenHandler().CenterRect(0, 0, int32_t(data_->monitorId));
  VxSetUpPrecalibration(data_, QsaPoint{centre.top, centre.left});
  EndBusy();
  status_.SetText("", 1);
  toggle_.SetVisible(data_->monitorControllable);
  ShowToggle();
  QsaSendCommand(GetOwnerWindow(), kVxCmdRepublishSteps, 0);
}

// The box is ticked as the steps go on (the step list follows the same
// choice), greyed until the monitor's controls answered on this visit:
// while they are looked for it shows the choice kept from before, also
// when an earlier visit found them.  A greyed box takes no tick, so the
// tick is set first.
void TVxMonitorPositionVxPage::ShowToggle() {
  toggle_.SetEnabled(1);
  toggle_.SetChecked(data_->UsesPrecalibration());
  toggle_.SetEnabled(data_->monitorControllable && !IsBusy());
  toggle_.Redraw();
}

QsaStatus TVxMonitorPositionVxPage::OnItemClicked(int16_t item) {
  if (item == kToggleItem) {
    data_->SetUsePrecalibration(!data_->UsesPrecalibration());
    toggle_.SetChecked(data_->UsesPrecalibration());
    QsaSendCommand(GetOwnerWindow(), kVxCmdRepublishSteps, 0);
    return kQsaOk;
  }
  if (item == kPositionItem && Projector() && !IsBusy()) return StartPositioning();
  return TVxMonitorWizardPage::OnItemClicked(item);
}

QsaStatus TVxMonitorPositionVxPage::StartPositioning() {
  if (!VxWindowAlive(dialog_)) {
    dialog_ = new (std::nothrow) TVxPilotPosDlg(data_, int32_t(data_->monitorId), this, nullptr);
    if (!dialog_ || dialog_->Create(kQsaDialogReleaseOnClose | kQsaDialogHidden, nullptr, 0, 0) != kQsaOk) return kQsaOutOfMemory;
  }
  CloseIndicator();
  const auto open = VxDisplayWindows().openIndicator;
  if (open) {
    indicator_ = open(data_, this, kVxIndicatorPositioning, dialog_->GetHWND());
    if (!indicator_) return kQsaOutOfMemory;
  }
  dialog_->SetIndicator(indicator_);
  stopAsked_ = false;
  BeginBusy();
  // The picture as the colour field is shown, the indicator then in front of it.
  VxShowOverScreen(dialog_);
  if (VxWindowAlive(indicator_)) indicator_->Show();
  return kQsaOk;
}

QsaStatus TVxMonitorPositionVxPage::HandleCommand(TQsaEvent* event, int32_t command) {
  if (command == kVxCmdIndicatorStop) Stop(int32_t(event ? event->GetParam() : 0));
  if (command == kVxCmdConnectionChanged && IsBusy()) Stop(TVxPilotPosDlg::kFailed);
  return TVxMonitorWizardPage::HandleCommand(event, command);
}

// The one place where a stop is decided, whenever it comes: before the
// positioning ends it ends it there; while it ends (the place read, its
// boxes up) it ends the place's readings, and the positioning is not ended
// again: the dialog is closed once, and each box shows once.
void TVxMonitorPositionVxPage::Stop(int32_t code) {
  if (finishing_)
    stopAsked_ = true;
  else
    FinishPositioning(code);
}

bool TVxMonitorPositionVxPage::StopAsked() {
  if (VxOverScreenGone({indicator_, dialog_})) stopAsked_ = true;
  return stopAsked_;
}

void TVxMonitorPositionVxPage::FinishPositioning(int32_t code) {
  if (!VxWindowAlive(dialog_) || finishing_) return;
  finishing_ = true;
  dialog_->StopTracking();  // no tick moves the marker over the place's readings
  if (code == TVxPilotPosDlg::kFound) code = TVxPilotPosDlg::kRunning;  // as if the user took the position
  bool patchFits = true;
  TakePosition(&code, &patchFits);
  QsaShowCursor();  // hidden over the picture for those readings
  status_.SetText(QsaGetString(positionKnown_ ? kTextFound : kTextProjectorStatus), 1);
  // The indicator goes with the picture, not before the references are
  // read: hidden alone, it would hand the keyboard to the picture, which
  // goes next (see VxHideOverScreen).
  dialog_->SetIndicator(nullptr);
  VxHideOverScreen(this, {indicator_, dialog_});
  TellHowPositioningEnded(code, patchFits);
  CloseDialog();
  finishing_ = false;
  UpdateNavigation();
}

// The place the dialog found, with white, black and the patch's size
// measured there; code becomes why that failed.  Stopped before the
// gradient was read, by its window gone, or again while the place is read,
// the user only stopped, and the page is as it was before Start.
void TVxMonitorPositionVxPage::TakePosition(int32_t* code, bool* patchFits) {
  QsaPoint sensor{};
  const bool stoppedUnread = *code == TVxPilotPosDlg::kGone ||
                             (*code == TVxPilotPosDlg::kRunning && !dialog_->SensorPosition(&sensor));
  if (*code == TVxPilotPosDlg::kRunning && !stoppedUnread) {
    data_->sensorPoint = sensor;
    if (!VxSensorInsideScreen(ScreenRect(data_->monitorId), data_->sensorPoint)) *code = TVxPilotPosDlg::kOutsideInner;
  }
  data_->LoadLinearVideoLut();
  EndBusy();
  if (stoppedUnread) return;
  // White at the place found is the brightest the measuring shows: a
  // sensor it saturates is told here, not after the measuring started.
  QsaStatus measured = *code == TVxPilotPosDlg::kRunning ? dialog_->MeasureWhite() : kQsaCancelled;
  if (measured == kQsaOk) measured = dialog_->MeasureBlack();
  if (measured == kQsaSensorSaturated) *code = TVxPilotPosDlg::kSaturated;
  if (measured == kQsaOk) measured = dialog_->ComputePatchArea(patchFits);
  positionKnown_ = measured == kQsaOk;
}

// The boxes over the page, once the windows over the screen are gone.
void TVxMonitorPositionVxPage::TellHowPositioningEnded(int32_t code, bool patchFits) {
  const HWND over = GetHWND();
  if (code == TVxPilotPosDlg::kSaturated)
    QsaMessageBox(QsaGetString(kTextPlaceSaturated), kQsaBoxInformation, nullptr, over, 0);
  if (code == TVxPilotPosDlg::kSaturated || code == TVxPilotPosDlg::kFailed)
    QsaSendCommand(GetOwnerWindow(), kVxCmdGoToStep, StepAfterDeviceCheck());
  if (code == TVxPilotPosDlg::kIndistinct)
    QsaMessageBox(QsaGetString(kTextIndistinct), kQsaBoxInformation, nullptr, over, 0);
  if (code == TVxPilotPosDlg::kOutsideInner)
    QsaMessageBox(QsaGetString(kTextOutside), kQsaBoxInformation, nullptr, over, 0);
  if (code == TVxPilotPosDlg::kNotFound) {
    const std::string again = QsaFillInString(QsaGetString(kTextNotFound), {QsaGetString(kTextPosition)});
    QsaMessageBox(again.c_str(), kQsaBoxInformation, nullptr, over, 0);
  }
  if (!patchFits) QsaMessageBox(QsaGetString(kTextPatchTooLarge), kQsaBoxInformation, nullptr, over, 0);
}

// A projector measured without a known position is measured over the whole
// screen: only when the user says so.
void TVxMonitorPositionVxPage::OnNext() {
  if (Projector() && !positionKnown_ &&
      QsaMessageBox(QsaGetString(kTextPlaceNotFound), kQsaBoxYesNo, nullptr, GetHWND(), 2) != kQsaOk)
    return;
  TVxMonitorWizardPage::OnNext();
}

void TVxMonitorPositionVxPage::CloseIndicator() {
  if (VxWindowAlive(indicator_)) indicator_->Close();
  indicator_ = nullptr;
}

// The picture goes the one way of the windows over the screen
// (VxCloseOverScreen), the indicator's window with it; the indicator's
// object, whose stop may be what ends the positioning, is closed at the
// next start or with the page.
void TVxMonitorPositionVxPage::CloseDialog() {
  TDialog* dialog = dialog_;
  dialog_ = nullptr;
  VxCloseOverScreen(this, {dialog});
}
