/*
 * Runs the wizard program's start page, where the user picks a wizard, its options and the
 * instrument to measure with. The choices live in the shared TVxWizardSelection. A clicked wizard
 * button or option and a changed connection alter it and then call Refresh, which updates the
 * buttons, the texts and the instrument choice in that order. Reenumerate must have filled
 * instruments_ and summary_ before, since the choice is worked out from them. Picks are kept per
 * wizard type and steer the choice when the page comes back.
 */
#include "wizard/core/vx_start_page_win32.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "framework/core/config_file.h"
#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_current_instrument.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_orvixio.h"
#include "wizard/core/vx_tarvik_device.h"
#include "wizard/core/vx_text_layout.h"
#include "wizard/core/vx_update_check.h"

namespace {

// Indexes into items_ and kPlaces; 0 to 5 are the wizard buttons, so the numbering goes on at 6
// and ends at 14, the last of the 15 places.
enum : int32_t {
  kSeparator = 6, kInfo, kOption1, kOption2, kToggle, kLabel, kChooser, kUpdateButton, kUpdateText,
};

struct ItemPlace {
  int32_t x, y, width, height;
};
// The instruments' chooser (item 13) is as wide as an instrument's entry
// needs beside the arrow at twice the design's scale, where the arrow is
// twice as wide.
constexpr ItemPlace kPlaces[15] = {
    {43, 80, 195, 196},  {240, 80, 195, 196}, {437, 80, 195, 196}, {143, 277, 195, 196}, {340, 277, 195, 196},
    {536, 360, 100, 113}, {0, 474, 655, 5},   {34, 492, 600, 48},  {420, 540, 180, 18},  {420, 563, 180, 18},
    {34, 545, 380, 18},  {34, 565, 380, 18},  {34, 583, 400, 18},  {20, 388, 35, 35},    {20, 426, 118, 44},
};

// The six wizard buttons in item order.
struct WizardKind {
  int32_t type;
  const char* picture;
  const char* word;
};
// The position here is also the index into items_, wizardButtons_ and the first six of kPlaces, so
// a row moved here must move there too.
constexpr WizardKind kKinds[TVxStartPage::kWizardButtons] = {
    {kVxMonitorWizard, "StartMonitorButton", "Monitor"},     {kVxProjectorWizard, "StartProjectorButton", "Projector"},
    {kVxScannerWizard, "StartScannerButton", "Scanner"},     {kVxPrinterWizard, "StartPrinterButton", "Printer"},
    {kVxCameraWizard, "StartCameraButton", "Camera"},        {kVxEditorWizard, "StartEditorButton", "Editor"},
};
// "DefaultWizard" words in the order they are tested: a later match wins.
constexpr int32_t kDefaultOrder[] = {TVxStartPage::kMonitor, TVxStartPage::kProjector, TVxStartPage::kPrinter,
                                     TVxStartPage::kScanner, TVxStartPage::kCamera,    TVxStartPage::kEditor};

bool CurrentIsDisplayLt() {
  TTarvikDevice* device = VxGetCurrentDevice(false);
  return device && device->IsDisplayLt();
}

const char* ClassText(int32_t instrumentClass) {
  const int32_t id = instrumentClass == kVxClassDisplay  ? kVxTextDisplayColorimeter
                     : instrumentClass == kVxClassTable ? kVxTextTableSpectro
                                                        : kVxTextHandHeldSpectro;
  return QsaGetString(id);
}

int32_t ClassOf(const TVxInstrument& instrument) {
  if (instrument.kind == kVxInstrumentDisplay) return kVxClassDisplay;
  return instrument.onTable ? kVxClassTable : kVxClassHandHeld;
}

TVxWizardPage* MakeStartPage(TVxWizardSelection* selection, TQsaObject* owner) {
  return new (std::nothrow) TVxStartPage(selection, owner);
}

}  // namespace

// The chooser.

void TVxInstrumentChooser::AddItem(int32_t key, const char* text) {
  // keys_ and texts_ grow together with the base chooser's rows, so one index serves all three.
  keys_.push_back(key);
  texts_.push_back(text ? text : "");
  TChooser::AddItem(texts_.back().c_str());
}

QsaStatus TVxInstrumentChooser::Clear() {
  keys_.clear();
  texts_.clear();
  return TChooser::Clear();
}

int32_t TVxInstrumentChooser::KeyAt(int32_t index) const {
  return index >= 0 && index < int32_t(keys_.size()) ? keys_[size_t(index)] : 0;
}

bool TVxInstrumentChooser::HasKey(int32_t key) const {
  for (int32_t k : keys_)
    if (k == key) return true;
  return false;
}

// The base chooser is set by text, so two rows must not share one; the serial number in
// FillChooser's texts keeps them apart. Returns the row counted from 0, or -1 with the selection
// unchanged.
int32_t TVxInstrumentChooser::SelectByKey(int32_t key) {
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] != key) continue;
    SelectByText(texts_[i].c_str());
    return int32_t(i);
  }
  return -1;
}

int32_t TVxInstrumentChooser::SelectedKey() const {
  // The base counts rows from 1: selection 1 reads keys_[0], and 0 becomes -1, which the range
  // check turns into the answer -1.
  const int32_t index = GetSelection() - 1;
  return index >= 0 && index < int32_t(keys_.size()) ? keys_[size_t(index)] : -1;
}

// The page.

TVxStartPage::TVxStartPage(TVxWizardSelection* selection, TQsaObject* owner)
    : TVxWizardPage(owner, kVxStartPageTemplate), selection_(selection) {
  QsaSendCommandTo(owner, kVxCmdStepListCount, 0);
  TTarvikDevice* device = VxGetCurrentDevice(false);
  deviceFound_ = device && device->IsConnected() ? 1 : 0;
  // The serial is read before the table check and selected again after it, so the page starts with
  // the instrument that was current before.
  const int32_t remembered = VxGetDeviceSerialNumber();
  const int32_t table = VxOrvixIO().checkTable();
  VxSelectDeviceBySerial(remembered);
  VxGetCurrentDevice(true);
  QsaSendCommandTo(owner, kVxCmdSetSerial, uintptr_t(VxGetCurrentInstrumentSerial()));
  tablePresent_ = table == 0 || table == 100 ? 1 : 0;
}

QsaStatus TVxStartPage::OnInitDialog() {
  QsaStatus status = InitPage();
  if (status != kQsaOk) return status;
  CreateControls();
  SetBackgroundImage("StartPage");
  AdjustDefaultSelection();
  Refresh();
  return kQsaOk;
}

void TVxStartPage::CreateControls() {
  for (int i = 0; i < 15; ++i) AddItem(&items_[i], kPlaces[i].x, kPlaces[i].y, kPlaces[i].width, kPlaces[i].height);
  for (int i = 0; i < kWizardButtons; ++i) wizardButtons_[i].Create(this, items_[i], kKinds[i].picture, "", 1, QsaRect{});
  separator_.Create(this, items_[kSeparator], "Separator");
  infoText_.Create(this, items_[kInfo], QsaGetString(kVxTextStartInfo), kVxTextLeft | kVxTextTop, 1, "");
  infoText_.SetTextStyle(193);
  infoText_.SetBold(1);
  option1_.CreateWithLayout(this, items_[kOption1], QsaGetString(kVxTextEasyMode), kVxTextLeft | kVxTextMiddle, QsaRect{});
  option2_.CreateWithLayout(this, items_[kOption2], QsaGetString(kVxTextAdvancedMode), kVxTextLeft | kVxTextMiddle,
                            QsaRect{});
  option1_.SetTextStyle(33);
  option2_.SetTextStyle(33);
  tableToggle_.CreateToggleButton(this, items_[kToggle], QsaGetString(kVxTextMeasureWithTable),
                                  kVxTextLeft | kVxTextMiddle, QsaRect{});
  tableToggle_.SetTextStyle(33);
  instrumentLabel_.Create(this, items_[kLabel], QsaGetString(kVxTextInstrument), kVxTextLeft | kVxTextMiddle, 1, "");
  instrumentLabel_.SetTextStyle(9);
  chooser_.Attach(this, items_[kChooser]);
  updateButton_.Create(this, items_[kUpdateButton], "CheckUpdateButton", "", 0, QsaRect{});
  // Left of the printer's tile: the caption wraps rather than run under it.
  updateText_.Create(this, items_[kUpdateText], QsaGetString(kVxTextCheckForUpdates),
                     kVxTextLeft | kVxTextTop | kVxTextWrap, 1, "");
  updateText_.SetTextStyle(9);
}

// The order matters: UpdateWizardButtons can change the wizard type through ApplyConfig,
// UpdateSelection derives canStart_ from that type, and the navigation is updated once both are
// settled.
void TVxStartPage::Refresh() {
  SetWaitCursor();
  UpdateWizardButtons();
  UpdateSelection();
  UpdateNavigation();
  SetArrowCursor();
}

QsaStatus TVxStartPage::HandleCommand(TQsaEvent* event, int32_t command) {
  if (command != kVxCmdConnectionChanged) return kQsaOk;
  deviceFound_ = event && event->GetParam() ? 1 : 0;
  // The preferences are loaded only while no wizard is chosen, and before AdjustDefaultSelection,
  // which takes the type as its starting point.
  if (deviceFound_ && selection_->wizardType == kVxNoWizard) selection_->Load(VxGetPreferences());
  AdjustDefaultSelection();
  Refresh();
  return kQsaOk;
}

void TVxStartPage::OnNext() { Next(); }

// The instrument the wizard starts with is the one offered for it when the
// start page comes back after its run.
QsaStatus TVxStartPage::Next() {
  if (!canStart_) return kQsaCancelled;
  const int32_t serial = VxGetDeviceSerialNumber();
  if (serial > 0) selection_->instrumentPicks[selection_->wizardType] = serial;
  RequestNext();
  return kQsaOk;
}

QsaStatus TVxStartPage::OnItemDoubleClicked(int16_t item) {
  for (int i : {kMonitor, kProjector, kPrinter, kScanner})
    if (item == items_[i] && CanGoNext()) OnNext();
  return kQsaOk;
}

// The instruments.

void TVxStartPage::Reenumerate() {
  // The current serial is kept across the enumeration and selected again after it. The old list is
  // replaced here, so pointers into instruments_ must not be held over this call.
  const int32_t remembered = VxGetDeviceSerialNumber();
  instruments_ = VxEnumerateInstruments();
  summary_ = VxSummariseInstruments(instruments_);
  VxSelectDeviceBySerial(remembered);
  VxGetCurrentDevice(true);
  QsaSendCommandTo(GetOwnerWindow(), kVxCmdSetSerial, uintptr_t(VxGetCurrentInstrumentSerial()));
}

int32_t TVxStartPage::GetTableInstrumentSerial() const {
  const TVxInstrument* table = VxFirstInstrumentOfClass(instruments_, kVxClassTable);
  return table ? table->serialNumber : 0;
}

QsaStatus TVxStartPage::SelectInstrumentBySerial(int32_t serial) {
  const QsaStatus status = VxSelectDeviceBySerial(serial);
  VxGetCurrentDevice(true);
  QsaSendCommandTo(GetOwnerWindow(), kVxCmdSetSerial, uintptr_t(VxGetCurrentInstrumentSerial()));
  return status;
}

// Takes the first match in instruments_. When there is none, *serial and the current instrument
// stay as they were, which lets a caller try another class next.
QsaStatus TVxStartPage::SelectInstrumentOfClass(int32_t instrumentClass, int32_t* serial) {
  const TVxInstrument* found = VxFirstInstrumentOfClass(instruments_, instrumentClass);
  if (!found) return kQsaBadArgument;  // as the device layer answers an unknown serial number
  if (serial) *serial = found->serialNumber;
  SelectInstrumentBySerial(found->serialNumber);
  return kQsaOk;
}

// Appends without clearing, so the table's instrument can be listed before the hand-held ones;
// ShowChooser empties the list beforehand. With kVxClassSerial the key is a serial number and at
// most one row is added; otherwise the key is not used.
void TVxStartPage::FillChooser(int32_t instrumentClass, int32_t key) {
  for (const TVxInstrument& instrument : instruments_) {
    const bool wanted = instrumentClass == kVxClassSerial ? instrument.serialNumber == key
                                                          : VxIsInstrumentOfClass(instrument, instrumentClass);
    if (!wanted) continue;
    // The string table hands out one buffer: each text is copied before the next is asked for.
    std::string text = ClassText(ClassOf(instrument));
    text += " (";
    text += QsaGetString(kVxTextSerialNumber);
    text += ": " + std::to_string(instrument.serialNumber) + ")";
    chooser_.AddItem(instrument.serialNumber, text.c_str());
    if (instrumentClass == kVxClassSerial) return;
  }
}

void TVxStartPage::AdjustDefaultSelection() {
  Reenumerate();
  selection_->wizardType = VxDefaultWizardType(selection_->wizardType, summary_);
}

// The wizard buttons and the options.

bool& TVxStartPage::ModeFlag() {
  // Returned by reference, so OnItemClicked can write through it: the second option sets
  // scannerReflection for the scanner wizard and advancedMode for the others, the first clears the
  // same flag.
  return selection_->wizardType == kVxScannerWizard ? selection_->scannerReflection : selection_->advancedMode;
}

void TVxStartPage::UpdateWizardButtons() {
  selection_->displayOnlyLight = CurrentIsDisplayLt() && summary_.spectroCount == 0 ? 1 : 0;
  for (int i = 0; i < kWizardButtons; ++i) {
    // Buttons are enabled and shown first and ApplyConfig runs last, so what the configuration
    // hides or disables is not undone here.
    wizardButtons_[i].SetEnabled(1);
    wizardButtons_[i].SetChecked(selection_->wizardType == kKinds[i].type);
  }
  const bool flag = ModeFlag();
  option1_.SetChecked(!flag);
  option2_.SetChecked(flag);
  // With this entry the monitor button stands alone in the middle of the top row, at x 240, while
  // displayOnlyLight is set; otherwise it returns to x 43 and the others are shown.
  if (TVxConfigFile().ValueContains("OnVxDLightConnection", "DoHideOthers")) {
    const bool alone = selection_->displayOnlyLight != 0;
    PlaceItem(items_[kMonitor], alone ? 240 : 43, 80, 195, 196);
    wizardButtons_[kMonitor].Create(this, items_[kMonitor], kKinds[kMonitor].picture, "", 1, QsaRect{});
    for (int i = 0; i < kWizardButtons; ++i) wizardButtons_[i].SetVisible(i == kMonitor || !alone);
  }
  ApplyConfig();
}

void TVxStartPage::ApplyConfig() {
  TVxConfigFile config;
  for (int i : kDefaultOrder)
    if (config.ValueContains("DefaultWizard", kKinds[i].word)) selection_->wizardType = kKinds[i].type;
  for (int i = 0; i < kWizardButtons; ++i) {
    if (config.ValueContains("HideWizardButton", kKinds[i].word)) wizardButtons_[i].SetVisible(0);
    if (config.ValueContains("DisableWizardButton", kKinds[i].word)) wizardButtons_[i].SetEnabled(0);
  }
  for (int i : {kMonitor, kProjector}) {
    const std::string value = config.GetValue(i == kMonitor ? "MonitorButton" : "ProjectorButton");
    // The value must be four numbers and nothing else: used is where the scan stopped, so trailing
    // text leaves the button where it was. The value 10, 20, 110, 220 gives a width of 100 and a
    // height of 200.
    int left = 0, top = 0, right = 0, bottom = 0, used = 0;
    if (std::sscanf(value.c_str(), " %d , %d , %d , %d %n", &left, &top, &right, &bottom, &used) != 4 ||
        used != int(value.size()))
      continue;
    PlaceItem(items_[i], left, top, right - left, bottom - top);
    QsaRect rect{};
    GetItemRect(items_[i], &rect);
    wizardButtons_[i].SetRect(rect);
  }
}

void TVxStartPage::ShowWizard(const char* picture, int32_t info) {
  // The message carries the address of the text, so the text is kept in a member that outlives
  // this call; the address holds until the next ShowWizard.
  wizardPicture_ = picture;
  QsaSendCommandTo(GetOwnerWindow(), kVxCmdWizardName, reinterpret_cast<uintptr_t>(wizardPicture_.c_str()));
  infoText_.SetText(QsaGetString(info), 1);
}

void TVxStartPage::ShowOptions(int shown, int32_t first, int32_t second) {
  if (shown) {
    option1_.SetText(QsaGetString(first));
    option2_.SetText(QsaGetString(second));
  }
  option1_.SetVisible(shown);
  option2_.SetVisible(shown);
}

void TVxStartPage::UpdateSelection() {
  const int32_t type = selection_->wizardType;
  canStart_ = type != kVxNoWizard ? 1 : 0;
  if (!deviceFound_) {
    ShowWizard("DeviceNotFound", kVxTextNoInstrument);
    ShowOptions(0, 0, 0);
    canStart_ = 0;
  } else if (type == kVxScannerWizard) {
    ShowWizard("ScannerWizard", kVxTextStartInfo);
    // The first option clears the flag: transparent charts, the second reflective ones.
    ShowOptions(1, kVxTextTransparentCharts, kVxTextReflectiveCharts);
  } else if (type == kVxMonitorWizard && CurrentIsDisplayLt()) {
    ShowWizard("MonitorWizard", kVxTextLightColorimeterOnly);
    ShowOptions(0, 0, 0);
  } else {
    // Indexed by the wizard type, so the order must follow the type values; a type outside the
    // range shows the first picture.
    static const char* const kPictures[] = {"NoWizard",        "PrinterWizard", "ScannerWizard", "MonitorWizard",
                                            "ProjectorWizard", "CameraWizard",  "EditorWizard"};
    const bool known = type >= kVxNoWizard && type <= kVxEditorWizard;
    ShowWizard(kPictures[known ? type : 0], type == kVxNoWizard ? kVxTextChooseWizard : kVxTextStartInfo);
    ShowOptions(type != kVxNoWizard && type != kVxPrinterWizard && type != kVxEditorWizard, kVxTextEasyMode,
                kVxTextAdvancedMode);
  }
  UpdateInstrumentChoice();
}

// The instrument choice.

void TVxStartPage::ShowChooser(int shown) {
  // Remembered for the end of UpdateInstrumentChoice. The rows are cleared whether the chooser is
  // shown or hidden, so filling has to come after this call.
  chooserShown_ = shown;
  instrumentLabel_.SetVisible(shown);
  ShowItem(items_[kChooser], shown != 0);
  chooser_.Clear();
}

void TVxStartPage::SelectAndList(int32_t instrumentClass) {
  int32_t serial = 0;
  if (SelectInstrumentOfClass(instrumentClass, &serial) != kQsaOk) return;
  FillChooser(kVxClassSerial, serial);
  chooser_.SelectByKey(serial);
}

// The instrument a wizard starts with: the one the user picked for it in
// the chooser, or that its last run started with; else, for the monitor
// wizard, the display colorimeter; else the current one.
int32_t TVxStartPage::WantedInstrument(int32_t type) const {
  // The pick is returned even if that instrument is no longer connected; callers test it with
  // HasKey before selecting it.
  const auto pick = selection_->instrumentPicks.find(type);
  if (pick != selection_->instrumentPicks.end()) return pick->second;
  const TVxInstrument* display = VxFirstInstrumentOfClass(instruments_, kVxClassDisplay);
  if (type == kVxMonitorWizard && display) return display->serialNumber;
  return VxGetDeviceSerialNumber();
}

// The class of the instrument picked for the wizard, or that its last run
// started with, while it is connected; else the class given.
int32_t TVxStartPage::PickedClass(int32_t type, int32_t otherwise) const {
  const auto pick = selection_->instrumentPicks.find(type);
  if (pick == selection_->instrumentPicks.end()) return otherwise;
  for (const TVxInstrument& instrument : instruments_)
    if (instrument.serialNumber == pick->second) return ClassOf(instrument);
  return otherwise;
}

void TVxStartPage::UpdateInstrumentChoice() {
  const int32_t type = selection_->wizardType;
  // Read before the steps below, because the fallback is the current serial and they may select
  // another instrument.
  const int32_t wanted = WantedInstrument(type);
  // Undoes what an earlier wizard type left behind, such as the list and switch that
  // UpdateSpectroChoice disables for transparent charts.
  EnableItem(items_[kChooser], true);
  tableToggle_.SetEnabled(1);
  tableToggle_.SetChecked(0);
  if (!deviceFound_ || type == kVxNoWizard || type == kVxEditorWizard) {
    tableToggle_.SetVisible(0);
    ShowChooser(0);
    if (type == kVxEditorWizard) UpdateEditorChoice();
    return;
  }
  if (type == kVxPrinterWizard || type == kVxScannerWizard) UpdateSpectroChoice(wanted);
  else UpdateDisplayWizardChoice(wanted);
  // With a table instrument and at least two connected, an instrument taken without asking is
  // still shown, but in a disabled chooser.
  if (!chooserShown_ && summary_.tableSpectroPresent && instruments_.size() >= 2) {
    instrumentLabel_.SetVisible(1);
    ShowItem(items_[kChooser], true);
    EnableItem(items_[kChooser], false);
  }
}

void TVxStartPage::UpdateSpectroChoice(int32_t wanted) {
  const int32_t spectros = summary_.spectroCount;
  const bool table = summary_.tableSpectroPresent;
  const bool scanner = selection_->wizardType == kVxScannerWizard;
  tableToggle_.SetText(QsaGetString(scanner ? kVxTextMeasureReferenceWithTable : kVxTextMeasureWithTable));
  // tablePresent_ comes from the check made in the constructor, so the switch can show while no
  // table instrument is listed; OnTableToggle then asks for one.
  tableToggle_.SetVisible(table || tablePresent_);
  tableToggle_.Redraw();
  // The table's instrument alone is taken and the switch set; a single hand-held one is taken
  // without a list. From two on, the chooser offers the table's instrument first and the hand-held
  // ones after it.
  if (spectros == 1 && table) {
    ShowChooser(0);
    SelectAndList(kVxClassTable);
    tableToggle_.SetChecked(1);
  } else if (spectros <= 1) {
    ShowChooser(0);
    if (spectros == 1) SelectInstrumentOfClass(kVxClassHandHeld, nullptr);
  } else {
    ShowChooser(1);
    if (table) FillChooser(kVxClassTable, 0);
    FillChooser(kVxClassHandHeld, 0);
    // An instrument the list does not hold (the display colorimeter of
    // the monitor wizard chosen before) gives way to the first listed one,
    // which the list, the table's switch, the help and Next all take.
    if (chooser_.HasKey(wanted)) SelectInstrumentBySerial(wanted);
    else SelectInstrumentOfClass(table ? kVxClassTable : kVxClassHandHeld, &wanted);
    // wanted is this method's own copy and may have changed above: with a table instrument 1001, a
    // hand-held 2002 and a wanted colorimeter 3003, it is now 1001, and the list and the switch
    // follow it.
    chooser_.SelectByKey(wanted);
    if (table) tableToggle_.SetChecked(wanted == VxGetTableSerialNumber());
  }
  // For transparent charts the instrument stays visible but cannot be changed; the next refresh
  // enables both controls before deciding again.
  if (scanner && !selection_->scannerReflection) {
    EnableItem(items_[kChooser], false);
    tableToggle_.SetEnabled(0);
  }
}

void TVxStartPage::UpdateDisplayWizardChoice(int32_t wanted) {
  const int32_t type = selection_->wizardType;
  const int32_t spectros = summary_.spectroCount;
  const bool table = summary_.tableSpectroPresent, display = summary_.displayPresent;
  // The display instrument adds one, and the table's is among the spectros: a table instrument, a
  // hand-held and a colorimeter give 3.
  const int32_t count = spectros + (display ? 1 : 0);
  tableToggle_.SetVisible(0);
  const bool twoWithoutTable = count == 2 && !table && display && type != kVxMonitorWizard;
  // No list is needed when the outcome is settled. The table's instrument alone, or with a
  // colorimeter outside the monitor wizard, leads to the request for a hand-held one. With a
  // second spectro the hand-held one is taken, and in the monitor wizard the colorimeter is.
  if (count <= 2 && (table || count <= 1 || twoWithoutTable)) {
    ShowChooser(0);
    if (count == 1 && table) AskForHandHeld();
    else if (count == 2 && table && spectros >= 2) SelectAndList(kVxClassHandHeld);
    else if (count == 2 && table && type == kVxMonitorWizard) SelectAndList(kVxClassDisplay);
    else if (count == 2 && table) AskForHandHeld();
    else if (twoWithoutTable) SelectAndList(PickedClass(type, kVxClassHandHeld));
    return;
  }
  // Reached with a count of three or more, with two hand-held instruments, or with a hand-held and
  // a colorimeter in the monitor wizard. In that last case both are listed, and without an earlier
  // pick wanted is the colorimeter.
  ShowChooser(1);
  FillChooser(kVxClassHandHeld, 0);
  if (type == kVxMonitorWizard) FillChooser(kVxClassDisplay, 0);
  int32_t serial = 0;
  // The table's instrument is not listed, so a wanted serial that belongs to it gives way to the
  // first hand-held one when there are two or more spectros.
  if (chooser_.HasKey(wanted) && chooser_.SelectByKey(wanted) >= 0) SelectInstrumentBySerial(wanted);
  else if (spectros >= 2 && SelectInstrumentOfClass(kVxClassHandHeld, &serial) == kQsaOk) chooser_.SelectByKey(serial);
  else if (type == kVxMonitorWizard && display && SelectInstrumentOfClass(kVxClassDisplay, &serial) == kQsaOk)
    chooser_.SelectByKey(serial);
}

void TVxStartPage::UpdateEditorChoice() {
  int32_t serial = 0;
  // A hand-held instrument is preferred to the table's; with neither, the current instrument stays
  // and the hidden list is left empty.
  if (SelectInstrumentOfClass(kVxClassHandHeld, &serial) != kQsaOk &&
      SelectInstrumentOfClass(kVxClassTable, &serial) != kQsaOk)
    return;
  FillChooser(kVxClassSerial, serial);
  chooser_.SelectByKey(serial);
}

// Polling is suspended here and resumed after the loop, so a return from inside the loop would
// leave it suspended. OK reads the instruments again and repeats the question until one of the
// class is found or the user cancels. answered tells that OK was pressed at least once, so the
// page needs a refresh even after a later cancel.
bool TVxStartPage::AskForInstrument(int32_t text, int32_t instrumentClass, bool* answered) {
  QsaSendCommandTo(GetOwnerWindow(), kVxCmdSuspendPolling, 0);
  SetWaitCursor();
  bool found = false;
  while (QsaMessageBox(QsaGetString(text), kQsaBoxOkCancel, nullptr, GetHWND(), 0) == kQsaOk) {
    if (answered) *answered = true;
    Reenumerate();
    int32_t serial = 0;
    if (SelectInstrumentOfClass(instrumentClass, &serial) == kQsaOk) {
      chooser_.SelectByKey(serial);
      found = true;
      break;
    }
  }
  SetArrowCursor();
  QsaSendCommandTo(GetOwnerWindow(), kVxCmdResumePolling, 0);
  return found;
}

void TVxStartPage::AskForHandHeld() {
  // After a cancel the default type is worked out again and the three updates of Refresh run here,
  // nested in the UpdateSelection that led to this call; the caller does nothing more after it.
  if (AskForInstrument(kVxTextConnectHandHeld, kVxClassHandHeld, nullptr)) return;
  AdjustDefaultSelection();
  UpdateWizardButtons();
  UpdateSelection();
  UpdateNavigation();
}

// Clicks.

QsaStatus TVxStartPage::OnItemClicked(int16_t item) {
  for (int i = 0; i < kWizardButtons; ++i) {
    if (item != items_[i]) continue;
    selection_->wizardType = kKinds[i].type;
    Refresh();
    return kQsaOk;
  }
  if (item == items_[kOption1] || item == items_[kOption2]) {
    ModeFlag() = item == items_[kOption2];
    Refresh();
  } else if (item == items_[kToggle]) {
    OnTableToggle();
  } else if (item == items_[kChooser]) {
    OnChooser();
  } else if (item == items_[kUpdateButton]) {
    OfferUpdate();
  }
  return kQsaOk;
}

void TVxStartPage::OnTableToggle() {
  // IsChecked is taken as the state before the click, and the page sets the opposite itself.
  const int checked = tableToggle_.IsChecked() ? 0 : 1;
  tableToggle_.SetChecked(checked);
  bool answered = false;
  int32_t serial = 0;
  if (checked) {
    if (SelectInstrumentOfClass(kVxClassTable, &serial) == kQsaOk) {
      chooser_.SelectByKey(serial);
      return;
    }
    if (!AskForInstrument(kVxTextConnectTable, kVxClassTable, &answered)) {
      tableToggle_.SetChecked(0);
      AdjustDefaultSelection();
    }
  } else if (summary_.spectroCount == 1 && tablePresent_) {
    // Switching off with a single spectro needs a hand-held one to be connected; a cancelled box
    // sets the switch back on.
    if (!AskForInstrument(kVxTextConnectHandHeld, kVxClassHandHeld, &answered)) tableToggle_.SetChecked(1);
  } else if (SelectInstrumentOfClass(kVxClassHandHeld, &serial) == kQsaOk) {
    chooser_.SelectByKey(serial);
  }
  if (answered) Refresh();
}

void TVxStartPage::OnChooser() {
  const int32_t serial = chooser_.SelectedKey();
  // Recorded before the comparison below, so choosing the instrument that is already current still
  // counts as a pick for this wizard type.
  if (serial != -1) selection_->instrumentPicks[selection_->wizardType] = serial;
  if (serial == -1 || serial == VxGetDeviceSerialNumber()) return;
  if (SelectInstrumentBySerial(serial) != kQsaOk) {
    QsaMessageBox(QsaGetString(kVxTextInstrumentGone), kQsaBoxInformation, nullptr, GetHWND(), 0);
    // The selection failed, so the instruments are read again, and Refresh below rebuilds the list
    // from them.
    Reenumerate();
  }
  const int32_t table = GetTableInstrumentSerial();
  tableToggle_.SetChecked(table > 0 && serial == table);
  Refresh();
}

// As the Help menu's command does, with the page as the boxes' parent.
void TVxStartPage::OfferUpdate() { QsaShowError(VxOfferProgramUpdate(GetHWND(), QsaOpenDocument), GetHWND()); }

// Hands the factory over, so the page can be made through it while MakeStartPage stays private to
// this file.
void VxRegisterStartPage() { VxSetStartPageFactory(MakeStartPage); }
