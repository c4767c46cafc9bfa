/*
 * Runs the page on which a printed chart is measured, by strip or patch with a swiped instrument
 * or on a measuring table. A key press makes a measurement pending; a later pass of DoPendingWork
 * reads the instrument, stores the values in the data's sample set, repaints the patches and moves
 * on. index_, part_ and stripMode_ say where the page stands, and moves end in SetIndex, which
 * brings headers, buttons, highlight and status in line. The colour copies of the chart must exist
 * before it is shown, and each pass first checks that the instrument is still the one the page
 * began with.
 */
#include "wizard/print/vx_printer_measuring_page_win32.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "cmm/world/color_world.h"
#include "colorlib/icc/display_profile.h"
#include "colorlib/measure/meas_settings.h"
#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "colorlib/spaces/spectral.h"
#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/platform_services.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "framework/platform/video_lut.h"
#include "wizard/core/vx_clock.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_orvixio_device.h"
#include "wizard/core/vx_tarvik_device.h"
#include "wizard/core/vx_text_layout.h"
#include "wizard/print/vx_measuring_status.h"
#include "wizard/print/vx_print_prediction.h"
#include "wizard/print/vx_printer_wizard_data.h"
#include "wizard/print/vx_strip_measuring.h"
#include "wizard/print/vx_tarvik_correlator.h"

namespace {

constexpr QsaRGB kOtherPart{121, 121, 121}, kCurrentPart{20, 60, 140};
constexpr int32_t kKeyPause = 900;  // lets the user start the swipe after pressing the key
constexpr int32_t kTextReadingNotKept = 90218;

// String text formatted with one text and a number, or with numbers.
std::string Format(int32_t id, const char* text, int32_t number, int32_t second = 0, int32_t third = 0) {
  // With a text the pattern must take a string and then a number; without one it takes up to three
  // numbers, and those it does not name are ignored. Results beyond 511 characters are cut.
  const char* pattern = QsaGetString(id);
  if (!pattern) return "";
  char buffer[512];
  if (text)
    std::snprintf(buffer, sizeof buffer, pattern, text, number);
  else
    std::snprintf(buffer, sizeof buffer, pattern, number, second, third);
  return buffer;
}

// "Part n" (n from 1).
std::string PartLabel(int32_t part) {
  const char* word = QsaGetString(90997);
  return std::string(word ? word : "") + " " + std::to_string(part + 1);
}

// With 20 patches in a row, index 37 is row 1, column 17, so the name is that of row 1 followed by
// 18.
std::string PatchName(int32_t index, int32_t perRow) {
  return VxRowName(index / perRow) + std::to_string(index % perRow + 1);
}

// Strip mode's key handler, on the device's key thread: a pause, then
// the key signalled.
void SwipeKeyHandler(int32_t) {
  // The pause holds up the device's key thread and not the page, and the signal comes after it, so
  // the beep tells the user to begin.
  QsaSleep(kKeyPause);
  VxSignalInstrumentKey();
}

}  // namespace

void VxSignalInstrumentKey() {
  // The low bit of GetKeyState is the toggle state, so the screen flashes only while Caps Lock is
  // off. The beep comes either way.
  if (!(GetKeyState(VK_CAPITAL) & 1)) QsaFlashVideoLut(QsaGetIntegerProperty(VxGetPreferences(), "CurrentScreen", 0));
  QsaBeep(1);
}

TVxPageStep* VxNewPrinterMeasuringPage(TVxProfilingData* data, TQsaObject* owner) {
  // Data of another wizard fails the cast and gives null, as does a lack of memory, so the caller
  // has one failure to check.
  auto* printer = dynamic_cast<TVxPrinterWizardData*>(data);
  return printer ? new (std::nothrow) TVxPrinterMeasuringPage(owner, printer) : nullptr;
}

TVxPrinterMeasuringPage::TVxPrinterMeasuringPage(TQsaObject* owner, TVxPrinterWizardData* data)
    : TVxWizardPage(owner, kVxPrinterMeasuringTemplate), data_(data) {
  // Read before the table is looked up and selected again after it, so the lookup does not change
  // which device is current. DeviceGone later compares against this number.
  serial_ = VxGetDeviceSerialNumber();
  // The table measures only when its instrument was chosen on the start page.
  if (VxIsTableInstrumentCurrent()) table_ = VxGetCurrentTableDevice(true);
  VxSelectDeviceBySerial(serial_);
  if (table_)
    tableMeasuring_ =
        std::make_unique<TVxTableMeasuring>(table_, TVxConfigFile(), VxTableErrorLimit(VxGetPreferences()));
}

TVxPrinterMeasuringPage::~TVxPrinterMeasuringPage() = default;

void TVxPrinterMeasuringPage::WorldDeleter::operator()(QsaColorWorld* world) const { QsaICCDisposeColorWorld(world); }

// From the display profile of the current screen, once.
void TVxPrinterMeasuringPage::BuildScreenTransform() {
  QsaProfileLocation location{};
  // A transform already built is kept. On a failure screen_ stays null, ToScreen converts as sRGB,
  // and the next BuildDisplayCopies tries again.
  if (screen_ || QsaGetDisplayProfilePath(location.path, -1) != kQsaOk) return;
  std::unique_ptr<QsaColorWorld, WorldDeleter> world(QsaICCNewColorWorld());
  if (world && QsaICCInitColorWorldFromLocations(world.get(), kQsaSigLab, kQsaSigRGB, 1, &location, nullptr) == kQsaOk)
    screen_ = std::move(world);
}

// Through the screen's profile when there is one, else as sRGB.
QsaRGB TVxPrinterMeasuringPage::ToScreen(const double* lab) const {
  double in[10] = {lab[0], lab[1], lab[2]}, rgb[10] = {};
  QsaColorRec converted{};
  QsaStatus status = kQsaNoConversion;
  // The transform is used only if it really takes Lab; if it is missing or fails, status still
  // holds an error and the plain conversion below steps in.
  if (screen_ && QsaICCGetWorldInputSpace(screen_.get()) == kQsaSigLab)
    status = QsaICCWorldConvertColor(screen_.get(), in, rgb);
  if (status != kQsaOk && QsaColorConvert(kQsaSigLab, in, kQsaSigRGB, &converted) == kQsaOk) {
    std::copy_n(converted.value, 3, rgb);
    status = kQsaOk;
  }
  // Zeroed, so a colour that neither way could convert is shown as black.
  uint8_t bytes[4] = {};
  if (status == kQsaOk) QsaColorToBytes(kQsaSigRGB, rgb, bytes);
  return QsaRGB{bytes[0], bytes[1], bytes[2]};
}

// ---------------------------------------------------------------------------
// Entering and setting up

QsaStatus TVxPrinterMeasuringPage::OnEnterPage(int backwards, TQsaObject* mainWindow) {
  QsaStatus status = kQsaOk;
  // Without samples a new spectral set is made and its flags are reset; with samples the page
  // shows the readings already there.
  if (!data_->sampleData) {
    status = data_->CreateSampleData(kQsaSigSpectrum);
    if (status == kQsaOk) {
      TTarvikDevice* device = table_ ? table_ : VxGetCurrentDevice(true);
      if (device) QsaMeasDataSetKeyword(data_->sampleData, "INSTRUMENTATION", device->GetDisplayName());
      // Records which chart, instrument and step the new samples belong to.
      data_->readings = TVxReadings{data_->MeasuredChart(), serial_, GetStepNumber()};
      status = BuildDisplayCopies();
    }
    if (status == kQsaOk) status = data_->ResetPatchFlags();
  } else {
    // A chart that is already complete opens in patch mode; InitPage then puts the device into
    // that mode through SetStripMode.
    if (data_->AllPatchesMeasured()) stripMode_ = false;
    status = BuildDisplayCopies();
  }
  // The base class is entered even when the setup failed, but the setup's error is the one
  // returned.
  const QsaStatus base = TVxWizardPage::OnEnterPage(backwards, mainWindow);
  return status != kQsaOk ? status : base;
}

// Makes two Lab copies of the reference with different tasks. display_ goes by way of RGB, is
// shown on the chart and is overwritten patch by patch with measured values. labReference_ comes
// from the print model, stays unchanged and is what swipes are compared with. Every failure is
// reported as kQsaOutOfMemory.
QsaStatus TVxPrinterMeasuringPage::BuildDisplayCopies() {
  const QsaMeasData* reference = data_->referenceData;
  if (!reference || !data_->sampleData) return kQsaOutOfMemory;
  display_.reset(QsaMeasDataDuplicate(reference));
  labReference_.reset(VxNewPrintedColours(reference));
  if (!display_ || !labReference_) return kQsaOutOfMemory;
  // Has to come before the colours below are computed, since ToScreen uses the transform.
  BuildScreenTransform();
  if (QsaMeasDataConvertWith(display_.get(), kQsaSigRGB, QsaConvertPatchCallback) != kQsaOk ||
      QsaMeasDataConvertWith(display_.get(), kQsaSigLab, QsaConvertPatchCallback) != kQsaOk)
    return kQsaOutOfMemory;
  walk_ = VxChartWalk(display_->count, display_->rowLength);
  colours_.resize(display_->count);
  for (int32_t i = 0; i < display_->count; ++i) colours_[i] = ToScreen(display_->values + i * display_->channels);
  // Patches measured earlier are painted over the reference colours; the double bound keeps the
  // loop inside both the samples and the flags.
  const QsaMeasData* samples = data_->sampleData;
  for (int32_t i = 0; i < samples->count && i < int32_t(data_->measuredFlags.size()); ++i)
    if (data_->measuredFlags[i]) PaintStoredSample(i);
  return kQsaOk;
}

// The patch's stored sample (Lab, or a spectrum taken to Lab) painted.
void TVxPrinterMeasuringPage::PaintStoredSample(int32_t index) {
  const QsaMeasData* samples = data_->sampleData;
  double lab[3];
  // Values lie patch after patch, so patch 5 of a set with 3 channels starts at value 15.
  const double* values = samples->values + index * samples->channels;
  if (samples->colorSpace == kQsaSigLab)
    std::copy_n(values, 3, lab);
  else if (QsaSpectrumToColor(values, nullptr, nullptr, kQsaSigLab, lab) != kQsaOk)
    return;
  PaintMeasured(index, lab);
}

void TVxPrinterMeasuringPage::PaintMeasured(int32_t index, const double* lab) {
  // Indices outside the chart are ignored, so callers may pass a swipe's rows without checking
  // them.
  if (!display_ || index < 0 || index >= display_->count) return;
  // display_ and colours_ change together; the chart view draws from colours_, so changing
  // display_ alone would not show.
  std::copy_n(lab, 3, display_->values + index * display_->channels);
  colours_[index] = ToScreen(lab);
}

QsaStatus TVxPrinterMeasuringPage::InitPage() {
  const QsaStatus status = TVxWizardPage::InitPage();
  if (status) return status;
  // Needed before PlaceItems, which asks the walk how many part buttons to show.
  if (!display_ && BuildDisplayCopies() != kQsaOk) return kQsaOutOfMemory;
  PlaceItems();
  SetBackgroundImage(TableMode() ? "PrinterMeasuringPageIO" : "PrinterMeasuringBackground");
  // part_ is set to match index_ before ShowPart; otherwise SetIndex would see a change of part
  // and show the part a second time.
  index_ = data_->NextColumnToMeasure();
  part_ = walk_.PartOf(index_);
  ShowPart();
  if (TableMode()) {
    table_->SetBeep(0);
    SetTableState(kVxTableIdle);
    ShowStatus(false);
    // Written after ShowStatus, which empties whichever of the two lines it does not use.
    if (CalibrateTable() != kQsaOk) error_.SetText(QsaGetString(kQsaCalibrationFailed), 1);
  } else {
    // Besides the radio buttons this sets the device's mode and key handler, so it is called even
    // though stripMode_ does not change.
    SetStripMode(stripMode_);
    if (TTarvikDevice* device = VxGetCurrentDevice(true)) device->SetBeep(0);
  }
  // Close sends the matching resume command, so the two must stay paired.
  if (GetOwnerWindow()) QsaSendCommand(GetOwnerWindow(), kVxCmdSuspendKeyPolling, 0);
  BeginBusy();
  UpdateNavigation();
  return kQsaOk;
}

void TVxPrinterMeasuringPage::PlaceItems() {
  const bool table = TableMode();
  const QsaRect none{};
  chart_.Create(this, kChartItem);
  PlaceItem(kChartItem, 60, 70, 440, 330);
  headerHorz_.SetupFrames(this, kHeaderHorz, table ? "PrinterHeaderHorz-IO" : "PrinterHeaderHorz", 1, 0, 0);
  PlaceItem(kHeaderHorz, 60, 50, 440, 16);
  headerVert_.SetupFrames(this, kHeaderVert, table ? "PrinterHeaderVert-IO" : "PrinterHeaderVert", 1, 1, 1);
  PlaceItem(kHeaderVert, 36, 70, 20, 330);
  title_.Create(this, kTitle,
                (std::string(data_->IsScannerWizardData() ? "PrinterChartScanTitle"
                             : data_->isCmyk              ? "PrinterChartCMYKTitle"
                                                          : "PrinterChartRGBTitle") +
                 (table ? "-IO" : ""))
                    .c_str());
  PlaceItem(kTitle, 60, 20, 300, 24);
  indexCaption_.Create(this, kIndexCaption, "", kVxTextCentred | kVxTextMiddle, 1, "");
  PlaceItem(kIndexCaption, 520, 50, 120, 18);
  stepLeft_.Create(this, kStepLeft, "PrinterMeasuringStepLeft", "", 0, none);
  PlaceItem(kStepLeft, 520, 70, 30, 30);
  indexText_.Create(this, kIndexText, "", kVxTextCentred | kVxTextMiddle, 1, "");
  indexText_.SetTextStyle(2);
  PlaceItem(kIndexText, 550, 70, 60, 30);
  stepRight_.Create(this, kStepRight, "PrinterMeasStepRight", "", 0, none);
  PlaceItem(kStepRight, 610, 70, 30, 30);
  stripRadio_.CreateAtOffset(this, kStripRadio, QsaGetString(90692), QsaPoint{0, 24}, none);
  PlaceItem(kStripRadio, 520, 115, 120, 18);
  patchRadio_.CreateAtOffset(this, kPatchRadio, QsaGetString(90691), QsaPoint{0, 24}, none);
  PlaceItem(kPatchRadio, 520, 138, 120, 18);
  // Created with the remembered name, so the lamp shows what SetIndicator was last given.
  indicator_.Create(this, kIndicator, indicatorName_);
  PlaceItem(kIndicator, 540, 170, 80, 80);
  for (int16_t i = 0; i < kParts; ++i) {
    parts_[i].CreateToggleButton(this, int16_t(kFirstPart + i), PartLabel(i).c_str(), kVxTextCentred | kVxTextMiddle,
                                 none);
    // Buttons are 104 wide at a distance of 112: part 0 at 60, part 1 at 172, with a gap of 8.
    // Those beyond the chart's parts are hidden, not left out.
    PlaceItem(int16_t(kFirstPart + i), 60 + i * 112, 410, 104, 26);
    parts_[i].SetVisible(i < walk_.Parts().parts);
  }
  partText_.Create(this, kPartText, "", kVxTextLeft, 1, "");
  PlaceItem(kPartText, 520, 410, 120, 20);
  // On the table the status says how to lay the sheet too: two lines.
  status_.Create(this, kStatusText, "", kVxTextLeft | (table ? kVxTextWrap : 0), 1, "");
  PlaceItem(kStatusText, 36, 446, 600, table ? 40 : 20);
  error_.Create(this, kErrorText, "", kVxTextLeft, 1, "");
  error_.SetTextStyle(3);
  PlaceItem(kErrorText, 36, table ? 490 : 470, 600, 20);
  if (table) {
    startButton_.CreateButton3(this, kStartButton, QsaGetString(90996), none);
    PlaceItem(kStartButton, 520, 270, 120, 44);
    // Hidden and not left out, because SetIndex goes on setting these controls in table mode too.
    for (TVxControl* c : std::initializer_list<TVxControl*>{&stepLeft_, &stepRight_, &stripRadio_, &patchRadio_,
                                                            &indicator_, &indexCaption_, &indexText_})
      c->SetVisible(0);
  } else {
    movieButton_.Create(this, kMovieButton, "MovieButton", "", 0, none);
    PlaceItem(kMovieButton, 540, 270, 80, 60);
  }
}

void TVxPrinterMeasuringPage::Close() {
  // The device can outlive the page; with the handler left in place, a key press after leaving
  // would still beep and flash.
  if (TTarvikDevice* device = VxGetCurrentDevice(false)) device->SetKeyHandler(nullptr, 0);
  StopRecordingReferences();
  TVxWizardPage::Close();
  if (GetOwnerWindow()) QsaSendCommand(GetOwnerWindow(), kVxCmdResumeKeyPolling, 0);
}

// ---------------------------------------------------------------------------
// Commands, clicks, navigation

QsaStatus TVxPrinterMeasuringPage::HandleCommand(TQsaEvent* event, int32_t command) {
  if (command != kVxCmdInstrumentKey) return TVxWizardPage::HandleCommand(event, command);
  TTarvikDevice* device = TableMode() ? nullptr : VxGetCurrentDevice(false);
  // While a measurement is pending, another key command is passed over, so keyTime_ keeps the time
  // of the first press. In table mode the command does nothing.
  if (device && measureState_ != kVxMeasurePending) PollInstrumentKey(device);
  return kQsaOk;
}

// A key press of the instrument makes the next measurement pending.
void TVxPrinterMeasuringPage::PollInstrumentKey(TTarvikDevice* device) {
  if (!device->PollKey()) return;
  // DoPendingWork subtracts this time to get the duration that ShowStatus passes on.
  keyTime_ = VxTickCount();
  measureState_ = kVxMeasurePending;
}

QsaStatus TVxPrinterMeasuringPage::OnItemClicked(int16_t item) {
  if (item == kStepLeft || item == kStepRight) {
    // Step gives -1 at the end of the chart; Choose then drops a pending reading and stays where
    // it is.
    Choose(walk_.Step(index_, stripMode_, item == kStepLeft ? -1 : 1));
  } else if (item == kStripRadio || item == kPatchRadio) {
    SetStripMode(item == kStripRadio);
  } else if (item >= kFirstPart && item < kFirstPart + kParts) {
    // On the table the part may change only before the references are being recorded or after they
    // are set, not during recording or scanning.
    const int32_t state = TableState();
    if (!TableMode() || state == kVxTableIdle || state == kVxTableReferenced) SelectPart(item - kFirstPart);
  } else if (item == kStartButton && TableMode()) {
    OnStartButton();
  } else if (item == kChartItem && !TableMode()) {
    return ClickChart();
  } else if (item == kHeaderVert && !TableMode() && !stripMode_) {
    ClickStripHeader();
  }
  return kQsaOk;
}

QsaStatus TVxPrinterMeasuringPage::ClickChart() {
  const int32_t index = chart_.IndexAt(GetMousePoint(), stripMode_);
  Choose(index);
  // A click beside the patches takes back an earlier choice, whereas Choose itself leaves chosen_
  // as it was when given -1.
  chosen_ = index >= 0;
  return kQsaOk;
}

// The strip header beside the chart: the current strip's patch of the
// row under the mouse.
void TVxPrinterMeasuringPage::ClickStripHeader() {
  // Only the height of the click counts, the strip being the current one. In strip 4 with 20
  // patches in a row, a click level with row 2 gives patch 44; a click level with no cell gives
  // -1.
  const int32_t strip = index_ % walk_.PerRow(), y = GetMousePoint().y;
  int32_t chosen = -1;
  for (int32_t row = 0; walk_.PatchExists(strip, row); ++row) {
    const QsaRect cell = chart_.PatchRect(strip, row);
    if (y >= cell.top && y < cell.bottom) chosen = row * walk_.PerRow() + strip;
  }
  Choose(chosen);
}

// The user marked a strip or patch (-1: a click beside them): no reading
// is pending, and what the last swipe was is no longer said of the one
// marked now.
void TVxPrinterMeasuringPage::Choose(int32_t index) {
  // Comes before the test for -1, so even a click that hits nothing cancels a reading that was
  // waiting.
  ClearPending();
  if (index < 0) return;
  // Before SetIndex, which shows the status according to lastFailed_ and would otherwise repeat
  // the old refusal.
  ForgetRefusal();
  // Lets KeepsNextMeasurement accept one more reading here when the chart is already complete.
  chosen_ = true;
  SetIndex(index);
}

int TVxPrinterMeasuringPage::UpdateIdleCursor() {
  // The vertical header takes clicks in patch mode only, so only then does it get the hand cursor.
  const bool overHeader = !stripMode_ && headerVert_.IsMouseOver();
  if (!TableMode() && IsMouseButtonUp() && (chart_.IsMouseOver() || overHeader)) {
    SetCursorResource(kVxHandCursor);
    return 1;
  }
  return TVxWizardPage::UpdateIdleCursor();
}

int TVxPrinterMeasuringPage::CanGoNext() { return data_->AllPatchesMeasured() ? 1 : 0; }

void TVxPrinterMeasuringPage::OnNext() {
  if (data_->AllPatchesMeasured()) {
    RequestNext();
    return;
  }
  // With patches still open the page stays, moves to the next column to measure and tells the
  // user.
  ForgetRefusal();
  SetIndex(data_->NextColumnToMeasure());
  QsaMessageBox(QsaGetString(90209), kQsaBoxInformation, nullptr, nullptr, 0);
}

void TVxPrinterMeasuringPage::SetStripMode(bool strip) {
  TTarvikDevice* device = VxGetCurrentDevice(true);
  // When the device refuses the mode, stripMode_, the index and the key handler stay as they were,
  // so page and device do not drift apart.
  if (!device || device->SetMeasurementMode(strip ? kModeScanningReflectance : kModeSingleReflectance) != kQsaOk) {
    QsaMessageBox(QsaGetString(90048), kQsaBoxInformation, nullptr, nullptr, 0);
    return;
  }
  stripMode_ = strip;
  device->SetBeep(0);
  // Patch mode clears the handler, because the pause before the signal is meant for swipes.
  device->SetKeyHandler(strip ? SwipeKeyHandler : nullptr, 0);
  stripRadio_.SetChecked(strip);
  patchRadio_.SetChecked(!strip);
  // With 20 patches in a row, patch 37 becomes strip 17. The other way needs no step: strip 17 is
  // read as patch 17, the one in the strip's first row.
  if (strip) index_ %= walk_.PerRow();
  // A key press made in the old mode must not start a reading in the new one.
  device->ResetPendingMeasurement();
  measureState_ = kVxMeasureWaiting;
  ForgetRefusal();
  SetIndex(index_);
}

void TVxPrinterMeasuringPage::SelectPart(int32_t part, int32_t index) {
  // The current part is passed over; SetIndex gets round this by setting part_ to -1 first.
  if (part == part_ || part < 0 || part >= walk_.Parts().parts) return;
  part_ = part;
  ForgetRefusal();  // what the last swipe was is not said of the new part's strip
  // part_ and index_ have to agree before ShowPart, since its SetIndex compares them and would
  // call back here if they did not.
  index_ = index >= 0 ? index : walk_.FirstStrip(part);
  ClearPending();
  if (TableMode()) {
    partText_.SetText(Format(90999, nullptr, part + 1).c_str(), 1);
    // The table goes back to idle, as its references belong to the part that was laid out before.
    IdleTable();
  }
  ShowPart();
}

void TVxPrinterMeasuringPage::ShowPart() {
  TVxMeasuringChartView::Part part;
  part.firstStrip = walk_.FirstStrip(part_);
  part.strips = walk_.StripsIn(part_);
  part.rows = walk_.Rows();
  part.perRow = walk_.PerRow();
  part.patchCount = walk_.PatchCount();
  part.table = TableMode();
  // The view gets the part's bounds but the colours and error flags of the whole chart, so its
  // indices stay chart indices.
  chart_.Show(part, &colours_, &data_->errorFlags);
  SetReferencePatches();
  for (int16_t i = 0; i < kParts; ++i) {
    parts_[i].SetFont("Arial", 10, i == part_, 0, 0, i == part_ ? kCurrentPart : kOtherPart);
    parts_[i].SetChecked(i == part_);
  }
  if (!TableMode() && walk_.Parts().parts > 1) partText_.SetText(PartLabel(part_).c_str(), 1);
  SetIndex(index_);
}

void TVxPrinterMeasuringPage::SetIndex(int32_t index) {
  // The inner max keeps the upper bound at 0 or more for an empty chart, as std::clamp needs its
  // bounds in order.
  index_ = std::clamp(index, 0, std::max(stripMode_ ? walk_.PerRow() - 1 : walk_.PatchCount() - 1, 0));
  const int32_t part = walk_.PartOf(index_);
  if (part != part_) {
    // SelectPart shows the new part and comes back here through ShowPart, this time with part_
    // matching, so the call nests once and the return skips work already done.
    part_ = -1;  // SelectPart ignores the current part
    SelectPart(part, index_);
    return;
  }
  const int32_t strip = index_ % walk_.PerRow();
  // Header frames count from the part's first strip: strip 20 in a part that begins at 17 is frame
  // 3.
  headerHorz_.SelectFrame(int16_t(strip - walk_.FirstStrip(part_)));
  if (!stripMode_) headerVert_.SelectFrame(int16_t(index_ / walk_.PerRow()));
  // The table has a highlight only while references are recorded or a strip is scanned.
  if (!TableMode() || TableState() == kVxTableReferencing || TableState() == kVxTableScanning)
    chart_.SetHighlight(index_, stripMode_);
  stepLeft_.SetEnabled(walk_.Step(index_, stripMode_, -1) >= 0);
  stepRight_.SetEnabled(walk_.Step(index_, stripMode_, 1) >= 0);
  ShowIndexText();
  // Passing lastFailed_ keeps a refusal's text visible when the index is set again; the table's
  // status is left to its own steps.
  if (!TableMode()) ShowStatus(lastFailed_);
}

void TVxPrinterMeasuringPage::ShowIndexText() {
  const std::string text = stripMode_ ? std::to_string(index_ % walk_.PerRow() + 1) : PatchName(index_, walk_.PerRow());
  indexText_.SetText(text.c_str(), 1);
  indexCaption_.SetText(QsaGetString(stripMode_ ? 90692 : 90691), 1);  // "Strip" or "Patch"
}

void TVxPrinterMeasuringPage::ClearPending() {
  // The device may hold a key press of its own, so both it and the page's state are cleared. A
  // state of complete or waiting is left alone.
  if (TTarvikDevice* device = TableMode() ? nullptr : VxGetCurrentDevice(false)) device->ResetPendingMeasurement();
  if (measureState_ == kVxMeasurePending) measureState_ = kVxMeasureWaiting;
}

// A refused swipe's red lamp goes with its text once another strip or
// patch is asked for.
void TVxPrinterMeasuringPage::ForgetRefusal() {
  // Tested first, so the lamp of a successful reading is not put out by a mere change of place.
  if (lastFailed_) SetIndicator("PrinterMeasuringDefIndi");
  lastFailed_ = false;
}

void TVxPrinterMeasuringPage::SetIndicator(const char* name) {
  indicatorName_ = name;
  indicator_.SetImage(name);
}

void TVxPrinterMeasuringPage::ShowStatus(bool error) {
  // Collects the page's state, and VxMeasuringStatus picks the text from it. Swipe values come
  // from the last outcome, so they must be updated before this is called.
  VxMeasuringView view;
  view.tableMode = TableMode();
  view.tableState = TableState();
  view.stripMode = stripMode_;
  view.error = error;
  view.correlatorStatus = swipe_.correlatorStatus;
  view.durationMs = durationMs_;
  view.complete = data_->AllPatchesMeasured() && data_->NoPatchErrors();
  view.strip = index_ % walk_.PerRow();
  view.referencesDoubted = referencesDoubted_;
  view.misplacedReferences = misplacedReferences_;
  view.otherStrip = otherStrip_;
  view.samplesRead = samplesRead_;
  view.stripPatches = swipe_.stripPatches;
  view.nearestStrip = swipe_.nearestStrip;
  const VxStatusLine line = VxMeasuringStatus(view);
  std::string text;
  // These two texts name a patch by row and number; the others take up to three numbers.
  if (line.stringId == 90200 || line.stringId == 90201)
    text = Format(line.stringId, VxRowName(index_ / walk_.PerRow()).c_str(), index_ % walk_.PerRow() + 1);
  else
    text = Format(line.stringId, nullptr, line.numbers[0], line.numbers[1], line.numbers[2]);
  (line.errorLine ? error_ : status_).SetText(text.c_str(), 1);
  (line.errorLine ? status_ : error_).SetText("", 1);
}

// ---------------------------------------------------------------------------
// Measuring

// The table object belongs to the current-device record: when the record
// dropped or replaced it, the page lets go of it at once.
QsaStatus TVxPrinterMeasuringPage::DeviceGone() {
  bool none = false, other = false;
  if (TableMode()) {
    TOrvixIODevice* current = VxGetCurrentTableDevice(false);
    none = current == nullptr;
    // Compares addresses only and does not look into table_, whose object may already be gone.
    other = current != table_;
    if (none || other) LetGoOfTable();
  } else {
    none = VxGetCurrentDevice(false) == nullptr;
    other = VxGetDeviceSerialNumber() != serial_;
  }
  if (!none && !other) return kQsaOk;
  // Busy state is ended before the page is left. When there is no device at all, that is reported
  // ahead of a changed one.
  EndBusy();
  if (GetOwnerWindow()) QsaSendCommand(GetOwnerWindow(), kVxCmdReturnToStart, 0);
  OnBack();
  return none ? kQsaNoTable : kQsaDeviceCallFailed;
}

QsaStatus TVxPrinterMeasuringPage::DoPendingWork() {
  // Has to come first: the code below uses the table or the current device without testing for
  // null.
  if (const QsaStatus gone = DeviceGone()) return gone;
  if (TableMode()) {
    // Taking the references can change the state, so the state is read again before deciding
    // whether to scan.
    if (TableState() == kVxTableReferencing) TakeRecordedReferences();
    if (TableState() != kVxTableScanning) return kQsaOk;
    const QsaStatus status = ScanCurrentStrip();
    if (status != kQsaOk) TableStopped(status);
    return kQsaOk;
  }
  TTarvikDevice* device = VxGetCurrentDevice(false);
  if (measureState_ != kVxMeasurePending) {
    // This pass only notes the key; the reading itself follows in a later pass.
    PollInstrumentKey(device);
    return kQsaOk;
  }
  if (!KeepsNextMeasurement()) {
    RefuseMeasurement();
    return kQsaOk;
  }
  // Read before measuring, because a new reading can clear the very errors MeasuredOk wants to
  // report as gone.
  const bool hadErrors = !data_->NoPatchErrors();
  durationMs_ = int32_t(VxTickCount() - keyTime_);
  const QsaStatus status = MeasureCurrent();
  ++measurements_;
  // A choice covers one reading, whether it succeeds or fails; on a complete chart the next one
  // has to be asked for again.
  chosen_ = false;
  if (status != kQsaOk)
    MeasureFailed(status);
  else
    MeasuredOk(hadErrors);
  return kQsaOk;
}

// Once every patch is measured, a reading replaces stored ones only where
// the user asked for it: the strip or patch chosen on the page, or the
// current one when the profile's check doubted it.  An instrument swiped
// again by mistake (or one that goes on by itself) changes nothing.
bool TVxPrinterMeasuringPage::KeepsNextMeasurement() const {
  return !data_->AllPatchesMeasured() || chosen_ || CurrentInError();
}

bool TVxPrinterMeasuringPage::CurrentInError() const {
  const auto& errors = data_->errorFlags;
  // The flags may be fewer than the patches; a patch without a flag counts as free of errors.
  const auto flagged = [&](int32_t index) { return index < int32_t(errors.size()) && errors[index] != 0; };
  if (!stripMode_) return flagged(index_);
  const int32_t strip = index_ % walk_.PerRow();
  // One doubted patch is enough for the whole strip to be measured again.
  for (int32_t row = 0; walk_.PatchExists(strip, row); ++row)
    if (flagged(strip + row * walk_.PerRow())) return true;
  return false;
}

void TVxPrinterMeasuringPage::RefuseMeasurement() {
  // The reading is dropped in the device as well, or it could be delivered as the answer to the
  // next key press.
  if (TTarvikDevice* device = VxGetCurrentDevice(false)) device->ResetPendingMeasurement();
  QsaBeep(1);
  ++measurements_;
  measureState_ = kVxMeasureComplete;
  // ShowStatus empties the error line, so the refusal is written after it and both lines stay
  // readable.
  ShowStatus(false);
  error_.SetText(QsaGetString(kTextReadingNotKept), 1);
}

QsaStatus TVxPrinterMeasuringPage::MeasureCurrent() { return stripMode_ ? MeasureStrip() : MeasurePatch(); }

QsaStatus TVxPrinterMeasuringPage::MeasureStrip() {
  TTarvikDevice* device = VxGetCurrentDevice(false);
  // Static to keep these large buffers off the stack; each swipe overwrites them, so nothing may
  // hold on to them between calls.
  static double colours[kVxMaxStripSamples][3], spectra[kVxMaxStripSamples][kDeviceSpectrumBands];
  index_ %= walk_.PerRow();
  int32_t count = 0;
  QsaStatus status = device->ReadScan(kQsaSigLab, colours, spectra, kVxMaxStripSamples, &count);
  QsaBeep(1);
  if (status != kQsaOk) return status;
  double aligned[kVxMaxStripSamples][3];
  // Set before the swipe is judged, so the status can name the number of samples even when the
  // strip is refused.
  samplesRead_ = count;
  status = VxStoreSwipe(data_, labReference_.get(), index_, VxSwipe{colours, spectra, count}, &swipe_, aligned);
  if (status != kQsaOk) return status;
  // Moves the page to that strip before painting, so that the colours land there and Advance goes
  // on from there.
  if (swipe_.storedStrip != index_) SetIndex(swipe_.storedStrip);  // the user swiped another strip still to be measured
  for (int32_t row = 0; walk_.PatchExists(index_, row) && row < kVxMaxStripSamples; ++row)
    PaintMeasured(index_ + row * walk_.PerRow(), aligned[row]);
  return kQsaOk;
}

QsaStatus TVxPrinterMeasuringPage::MeasurePatch() {
  TTarvikDevice* device = VxGetCurrentDevice(false);
  double lab[3], spectrum[kDeviceSpectrumBands];
  QsaStatus status = device->ReadColor(kQsaSigLab, lab);
  // Both readings must succeed before anything is stored, so a failed spectrum leaves the patch as
  // it was.
  if (status == kQsaOk) status = device->ReadSpectrum(spectrum);
  QsaBeep(1);
  if (status != kQsaOk) return status;
  // Clears the outcome of an earlier swipe, which ShowStatus would otherwise tell of this patch.
  swipe_ = VxSwipeOutcome{};
  data_->SetPatchMeasured(index_);
  VxStoreMeasuredPatch(data_->sampleData, index_, lab, spectrum);
  PaintMeasured(index_, lab);
  return kQsaOk;
}

void TVxPrinterMeasuringPage::MeasureFailed(QsaStatus) {
  // With the beep after the reading itself, three more set a failure apart by ear.
  for (int i = 0; i < 3; ++i) {
    QsaSleep(75);
    QsaBeep(1);
  }
  // Set before SetIndex below, which passes it to ShowStatus and so brings up the reason for the
  // refusal.
  lastFailed_ = true;
  SetIndicator("PrinterMeasuringErrIndi");
  measureState_ = kVxMeasureWaiting;
  if (TTarvikDevice* device = VxGetCurrentDevice(false)) device->ResetPendingMeasurement();
  SetIndex(index_);
  chart_.Redraw();
}

void TVxPrinterMeasuringPage::MeasuredOk(bool hadErrors) {
  // Cleared before Advance, whose SetIndex would otherwise show the last failure at the new place.
  lastFailed_ = false;
  SetIndicator("PrinterMeasuringOkIndi");
  Advance();
  if (data_->AllPatchesMeasured()) {
    // Told only when this reading removed the last doubted patch, not after every reading of a
    // complete chart.
    if (hadErrors && data_->NoPatchErrors())
      QsaMessageBox(QsaGetString(90217), kQsaBoxInformation, nullptr, nullptr, 0);
    measureState_ = kVxMeasureComplete;
    ShowStatus(false);
    // Next depends on all patches being measured, so the buttons are refreshed here.
    UpdateNavigation();
  } else {
    measureState_ = kVxMeasureWaiting;
  }
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0);  // restarts the screen saver's timer
  chart_.Redraw();
}

void TVxPrinterMeasuringPage::Advance() {
  int32_t next = walk_.Advance(index_, stripMode_);
  // In strip mode the strip's patch in the first row answers for the whole strip: a next index of
  // 5 looks at patch 5.
  const int32_t patch = stripMode_ ? next % walk_.PerRow() : next;
  const bool measured = patch < int32_t(data_->measuredFlags.size()) && data_->measuredFlags[patch];
  // Skips what is already measured. A column of 0 leaves the walk's own next place standing, so
  // that measured patches can be gone through in order.
  if (measured && data_->NextColumnToMeasure() != 0) next = data_->NextColumnToMeasure();
  SetIndex(next);
}
