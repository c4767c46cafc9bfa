/*
 * Drives one monitor through a replaceable controller and keeps what it learns in the record
 * inside data_. Single-code reads go through ReadVcp, which repeats doubtful ones; writes go
 * through SetVcpValue, which tells shown_ what the monitor took, and ReadVcp judges later replies
 * against that. The methods that take an index add a range check and copy accepted values into
 * record_->controls, from which RestorePhotometry sends them again. EDID bytes are parsed into
 * edidInfo_ and from there fill the record's colorimetry. Look-up-table calls pass to the
 * controller, most of them only after CanLoadLut agrees.
 */
#include "monitorcontrol/ddc/vesa_monitor.h"

#include <cctype>
#include <cstring>

#include "monitorcontrol/ddc/vcp_table.h"
#include "monitorcontrol/precal/color_debug.h"

namespace {

// Counted after the first attempt, so a silent monitor is asked up to six times.
constexpr int kCapabilityRetries = 5;
constexpr int kControlReadPasses = 4;
constexpr int kBiasLimit = 7;
// Reads of one code, at most, until two replies agree.
constexpr int kAgreeingReads = 4;
// Brightness, contrast, the three gains and the three biases.
constexpr int kPhotometryIndices[] = {kVcpIndexBrightness, kVcpIndexContrast, kVcpIndexRedGain,
                                      kVcpIndexGreenGain,  kVcpIndexBlueGain, kVcpIndexRedBias,
                                      kVcpIndexGreenBias,  kVcpIndexBlueBias};

// Accepts 0 to 146; the -1 that FindVcpIndex gives for an unknown code fails here.
bool InTable(int index) { return index >= 0 && index < kVcpTableSize; }

// The three coordinates sum to 1, so z follows from the other two: 0.3127 and 0.329 give 0.3583.
void SetChromaticity(YxyMeasurement* m, double x, double y) {
  m->x = x;
  m->y = y;
  m->z = 1 - x - y;
}

// A zero chromaticity takes the default.
void DefaultChromaticity(YxyMeasurement* m, double x, double y) {
  // One zero coordinate replaces the pair, so a default x is not mixed with a foreign y.
  if (m->x == 0 || m->y == 0) SetChromaticity(m, x, y);
}

}  // namespace

// Created on the first call and shared by all monitors, which is why SetController and the
// destructor compare against it before deleting.
CMonitorController* SharedNullController() {
  static CNullController shared(nullptr);
  return &shared;
}

// record_ points into data_, so data_ has to be declared, and thereby initialised, before it. The
// capability buffer starts zeroed and reads as an empty string until a reply arrives. A colour
// preset of -1 stands for none.
CVesaMonitorBase::CVesaMonitorBase()
    : connection_{0, kConnectionNone, SharedNullController()},
      data_(new CMonitorData),
      record_(data_->Record()),
      capabilityText_(new char[kCapabilityBufferSize]()) {
  record_->colorPreset = -1;
  record_->technology = kTechnologyUnknown;
  LoadAliases();
}

// Close needs the controller, so it runs before the delete. Inside a destructor the virtual call
// reaches this class's Close, not an override.
CVesaMonitorBase::~CVesaMonitorBase() {
  Close();
  if (connection_.controller != SharedNullController()) delete connection_.controller;
}

// Null selects the shared controller, which keeps the pointer usable without a test. Passing the
// controller already in use deletes nothing.
void CVesaMonitorBase::SetController(CMonitorController* controller) {
  CMonitorController* old = connection_.controller;
  connection_.controller = controller ? controller : SharedNullController();
  if (old != connection_.controller && old != SharedNullController()) delete old;
}

// The definition tables are applied after the controller's open because that open clears them.
// Only the open decides the answer: a prologue the monitor refuses still leaves the route open.
bool CVesaMonitorBase::Open(int16_t port) {
  if (!connection_.controller->Open(&connection_, port)) return false;
  ApplyDefinitionTables();
  SendPrologue();
  return true;
}

void CVesaMonitorBase::SendPrologue() {
  constexpr int kPrologueCode = 0xF5;
  // A result of 0 means that nothing is sent. Type 2 writes 2, type 3 falls through to 0, and type
  // 0 leaves the choice to the EDID.
  const int value = prologueType_ == 0 ? EdidPrologueValue(edidInfo_)
                                       : (prologueType_ == 1 || prologueType_ == 2 ? prologueType_ : 0);
  if (value != 0) SetVcpValue(kPrologueCode, static_cast<int16_t>(value));
}

void CVesaMonitorBase::Close() { connection_.controller->Close(&connection_, 0); }

// The first reason is kept and later calls change nothing. This flag is separate from
// digitalForcedOff_, the one IsRunningDigitally looks at.
void CVesaMonitorBase::DisableDigital(const char* reason) {
  if (digitalDisabled_ || !reason) return;
  digitalDisabled_ = true;
  disabledReason_ = reason;
}

// Marks the EDID present whatever the parser answers, and leaves the colorimetry alone;
// ApplyEdidColorimetry fills that.
void CVesaMonitorBase::SetEdid(const uint8_t block[kEdidBufferSize]) {
  std::memcpy(record_->edid, block, kEdidBufferSize);
  ParseEdid(record_->edid, &edidInfo_);
  edidPresent_ = true;
}

// A failed read also clears the presence left by an earlier SetEdid or read.
bool CVesaMonitorBase::ReadEdidFromMonitor() {
  edidPresent_ = connection_.controller->ReadEdid(connection_, record_->edid) == kControllerOk;
  if (edidPresent_) ApplyEdidColorimetry();
  return edidPresent_;
}

void CVesaMonitorBase::SetColorimetryFromEdid() {
  MonitorColorimetry* c = Colorimetry();
  SetChromaticity(&c->red, edidInfo_.redX, edidInfo_.redY);
  SetChromaticity(&c->green, edidInfo_.greenX, edidInfo_.greenY);
  SetChromaticity(&c->blue, edidInfo_.blueX, edidInfo_.blueY);
  SetChromaticity(&c->white, edidInfo_.whiteX, edidInfo_.whiteY);
  // The EDID value is in hundredths: 220 becomes 2.2.
  c->gamma = edidInfo_.gammaTimes100 / 100.0;
  c->colorTemperature = CalcCorrelatedColorTemperature(edidInfo_.whiteX, edidInfo_.whiteY);
}

// The defaults run even when parsing fails, but fill only what is still zero, so colorimetry
// already in the record survives. They are the sRGB primaries with a D65 white.
void CVesaMonitorBase::ApplyEdidColorimetry() {
  if (ParseEdid(record_->edid, &edidInfo_) == kEdidParsed) SetColorimetryFromEdid();
  MonitorColorimetry* c = Colorimetry();
  DefaultChromaticity(&c->red, 0.64, 0.33);
  DefaultChromaticity(&c->green, 0.3, 0.6);
  DefaultChromaticity(&c->blue, 0.15, 0.06);
  DefaultChromaticity(&c->white, 0.3127, 0.329);
  if (c->gamma == 0) c->gamma = 2.2;
  if (c->colorTemperature == 0) c->colorTemperature = 6500;
}

bool CVesaMonitorBase::GetModelName(char* name) { return EdidModelName(edidInfo_, name, 64); }

// The status separates two failures: anything but kControllerOk means no text came, while
// kControllerOk with a false answer means the text came but did not parse.
bool CVesaMonitorBase::ReadCapabilitiesOnce(int16_t* status) {
  int16_t length = 0;
  *status = connection_.controller->ReadCapabilities(connection_, capabilityText_.get(), &length);
  if (*status != kControllerOk) return false;
  capabilityLength_ = length;
  return ParseCapabilities(capabilityText_.get(), length, &caps_) == kCapabilitiesParsed;
}

// Success is remembered and the monitor is not asked again; after a failure the next call starts
// over.
bool CVesaMonitorBase::ReadAndParseCapabilities() {
  if (capsParsed_) return true;
  int16_t status = kControllerFailed;
  capsParsed_ = ReadCapabilitiesOnce(&status);
  // A string too long for the buffer stays too long: no retries then.
  for (int i = 0; !capsParsed_ && status != kControllerAnswerTooLong && i < kCapabilityRetries; ++i) {
    capsParsed_ = ReadCapabilitiesOnce(&status);
    // A retry that delivers text ends the loop whether or not it parsed. Text that arrives twice
    // but parses neither time is therefore read twice, not six times.
    if (status == kControllerOk) break;
  }
  if (capsParsed_) TakeTechnologyFromCapabilities();
  return capsParsed_;
}

// "type(" followed by "crt" or "lcd", without regard to case.
void CVesaMonitorBase::TakeTechnologyFromCapabilities() {
  const char* text = capabilityText_.get();
  const char* type = std::strstr(text, "type");
  // Takes the first parenthesis after "type", so "type(LCD)" leaves open at "LCD)" once the loop
  // below has skipped it.
  const char* open = type ? std::strchr(type, '(') : nullptr;
  if (!open) return;
  while (*open == ' ' || *open == '(') ++open;
  // Nine characters at most are copied, so the tenth stays zero and ends the word. A word other
  // than the two below leaves the technology unchanged.
  char word[10] = {};
  for (int i = 0; i < 9 && open[i]; ++i) word[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(open[i])));
  if (std::strncmp(word, "crt", 3) == 0) SetDisplayTechnology(kTechnologyCrt);
  if (std::strncmp(word, "lcd", 3) == 0) SetDisplayTechnology(kTechnologyLcd);
}

bool CVesaMonitorBase::IsVcpListed(int code) const {
  for (int i = 0; i < caps_.vcpCount; ++i) {
    if (caps_.vcpCodes[i] == code) return true;
  }
  return false;
}

// Answers true even when no pass succeeds; what was read shows in the controls' present flags.
// Brightness serves as the sign that a pass worked and ends the loop early.
bool CVesaMonitorBase::ReadControls() {
  if (!IsDigitallyCapable()) return true;
  for (int pass = 0; pass < kControlReadPasses; ++pass) {
    ReadControlGroup1AndColorimetry();
    if (record_->controls[kVcpIndexBrightness].present) break;
  }
  return true;
}

// group1Read_ stays set after one success, so a later failed read still answers true. The
// chromaticities must be in the record before the primaries are calculated from them.
bool CVesaMonitorBase::ReadControlGroup1AndColorimetry() {
  if (connection_.controller->ReadControlGroup1(connection_, record_->controls)) {
    group1Read_ = true;
    if (edidPresent_ && ParseEdid(record_->edid, &edidInfo_) == kEdidParsed) {
      SetColorimetryFromEdid();
      CalcPrimariesFromChromaticities(Colorimetry());
      BuildRGBToXYZMatrices(Colorimetry());
    }
  }
  return group1Read_;
}

// A bus may deliver the reply before again, which passes for this one
// where it was about the same code, and a monitor answers a read that
// follows a write with the old value often enough: a read of the code read
// last, or one the monitor took a write of since (or, for the preset, a
// gain) that does not answer the value taken, is sent again until two
// replies agree.
int16_t CVesaMonitorBase::ReadVcp(int code, int16_t* maximum, int16_t* value, int16_t* resultCode) {
  CMonitorController* route = connection_.controller;
  int16_t status = route->GetVcp(connection_, code, maximum, value, resultCode);
  // One reply is enough only when another code was read last and shown_ has no reason to doubt the
  // value.
  bool agreed = status == kControllerOk && code != lastCodeRead_ && shown_.Settled(code, *value);
  // Counting starts at 1 for the read above, so at most three more follow. Only neighbouring
  // replies are compared: 50, 40, 40 ends with 40 after three reads, while 10, 20, 10, 20 fails.
  for (int read = 1; !agreed && status == kControllerOk && read < kAgreeingReads; ++read) {
    const int16_t before[3] = {*maximum, *value, *resultCode};
    status = route->GetVcp(connection_, code, maximum, value, resultCode);
    agreed = status == kControllerOk && before[0] == *maximum && before[1] == *value && before[2] == *resultCode;
  }
  if (status != kControllerOk) return status;
  if (!agreed) return kControllerFailed;
  lastCodeRead_ = code;
  // A nonzero result code comes without a usable value, so shown_ is not told.
  if (*resultCode == 0) shown_.Read(code, *value);
  return kControllerOk;
}

bool CVesaMonitorBase::GetVcpValue(int code, int16_t* value, int16_t* maximum) {
  // Starts as a failure, so a controller that leaves it untouched is not taken for a success.
  int16_t resultCode = 1;
  const int16_t status = ReadVcp(code, maximum, value, &resultCode);
  // A failed call counts as failed whatever result code it left.
  if (status == kControllerOk && resultCode == 0) return true;
  *value = 0;
  *maximum = 0;
  return false;
}

// shown_ hears of a write only once the controller took it. The last argument tells it whether
// this write really switches the colour preset.
bool CVesaMonitorBase::SetVcpValue(int code, int16_t value) {
  if (connection_.controller->SetVcp(connection_, code, value) != kControllerOk) return false;
  shown_.Taken(code, value, code == kVcpColorPresetCode && SelectsColorPreset(value));
  return true;
}

// The range check comes first because GetVcpCode gives 0 outside the table, which must not be sent
// as a code. A refused write leaves the recorded value as it was.
bool CVesaMonitorBase::SetControlByIndex(int index, int16_t value) {
  if (!ControlValueAllowed(index, value) || !SetVcpValue(GetVcpCode(index), value)) return false;
  record_->controls[index].sControlValue = value;
  return true;
}

// An index outside the table leaves *value untouched, while a failed read sets it to 0.
bool CVesaMonitorBase::GetControlByIndex(int index, int16_t* value) {
  int16_t maximum = 0;
  if (!InTable(index) || !GetVcpValue(GetVcpCode(index), value, &maximum)) return false;
  record_->controls[index].sControlValue = *value;
  return true;
}

// Within 0 and the control's maximum (when the monitor told one): no other
// value is ever sent.
bool CVesaMonitorBase::ControlValueAllowed(int index, int16_t value) const {
  if (!InTable(index)) return false;
  const VcpControl& control = record_->controls[index];
  // With minimum 0 and maximum 100, 100 passes while 101 and -1 are refused. A maximum of 0 counts
  // as unknown, and then 300 passes too.
  return value >= 0 && value >= control.minimum && (control.maximum <= 0 || value <= control.maximum);
}

bool CVesaMonitorBase::SetPhotometryControl(int index, int16_t value) {
  if (!ControlValueAllowed(index, value) || !SetVcpValue(GetVcpCode(index), value)) return false;
  if (FILE* log = ColorDebugFile()) {
    std::fprintf(log, "SetPhotometryControl %s %d\n", GetVcpName(index), value);
    std::fflush(log);
  }
  record_->controls[index].sControlValue = value;
  return true;
}

bool CVesaMonitorBase::GetPhotometryControl(int index, int16_t* value) {
  if (!InTable(index)) return false;
  VcpControl& control = record_->controls[index];
  int16_t maximum = 0, resultCode = 1;
  const int16_t status = ReadVcp(GetVcpCode(index), &maximum, value, &resultCode);
  if (status != kControllerOk || resultCode != 0) {
    *value = 0;
    // The monitor saying it lacks the code ends the control; silence
    // says nothing about it.
    if (status == kControllerOk) control.present = 0;
    return false;
  }
  if (FILE* log = ColorDebugFile()) {
    std::fprintf(log, "CVesaMonitorBase::GetPhotometryControl - m_vcpControls->mccs[%d].sControlValue=%d (%s)\n",
                 index, control.sControlValue, GetVcpName(index));
    std::fflush(log);
  }
  // A good reply also brings back a control that an earlier read had marked as missing.
  control.sControlValue = *value;
  control.present = 1;
  return true;
}

bool CVesaMonitorBase::RestorePhotometry() {
  if (FILE* log = ColorDebugFile()) {
    std::fprintf(log, "CVesaMonitorBase::RestorePhotometry - RestorePhotometry ****\n");
  }
  bool restored = true;
  // The write stands before "&& restored", so one refusal does not keep the remaining controls
  // from being sent.
  for (int index : kPhotometryIndices) {
    if (record_->controls[index].present)
      restored = SetPhotometryControl(index, record_->controls[index].sControlValue) && restored;
  }
  return restored;
}

bool CVesaMonitorBase::SaveSettings() {
  return IsDigitallyCapable() && connection_.controller->SaveCurrentSettings(connection_);
}

// Sets the flags without reading anything; ReadAndParseCapabilities then returns at once without
// asking the monitor.
void CVesaMonitorBase::MarkAllValid() {
  edidPresent_ = true;
  capsParsed_ = true;
  group1Read_ = true;
  rampAvailable_ = true;
}

void CVesaMonitorBase::ResetRamp() {
  for (int i = 0; i < kRampSize; ++i) {
    // Multiplying by 257 spreads 0 to 255 over the full 16 bits: 128 gives 32896 and 255 gives
    // 65535.
    const uint16_t v = static_cast<uint16_t>(i * 257);
    record_->ramp.red[i] = record_->ramp.green[i] = record_->ramp.blue[i] = v;
  }
  // Resets only the curves held in data_; the monitor gets them when LoadLutIntoMonitor is called.
  if (CanLoadLut()) {
    for (int channel = 0; channel < 3; ++channel) {
      for (int k = 0; k < kLutCurvePoints; ++k) data_->Curve(channel)[k] = k;
    }
  }
  rampAvailable_ = ApplyRamp(&record_->ramp);
}

// A route that accepts a table but reports no depth or no channels counts as having none.
bool CVesaMonitorBase::CanLoadLut() {
  CMonitorController* c = connection_.controller;
  return c && c->CanLoadLut(connection_) && c->GetLutDepth() != 0 && c->GetLutChannels() != 0;
}

bool CVesaMonitorBase::LoadLutIntoMonitor() {
  if (!CanLoadLut() || !data_->HasValidCurves()) return false;
  return connection_.controller->WriteLut(data_->Curve(0), data_->Curve(1), data_->Curve(2), kLutCurvePoints);
}

bool CVesaMonitorBase::ReadLutFromMonitor(MonitorLutWords* table) {
  return CanLoadLut() && connection_.controller->ReadLutWords(table);
}

bool CVesaMonitorBase::WriteLutToMonitor(const MonitorLutWords& table) {
  return CanLoadLut() && connection_.controller->WriteLutWords(table);
}

bool CVesaMonitorBase::LutKnown(MonitorLutWords* table) {
  return CanLoadLut() && connection_.controller->LutWordsKnown(table);
}

// Not tied to CanLoadLut, so the remembered table can be dropped even while the route takes none.
void CVesaMonitorBase::ForgetLut() {
  if (connection_.controller) connection_.controller->ForgetLutWords();
}

unsigned CVesaMonitorBase::LutWritesTaken() {
  return connection_.controller ? connection_.controller->LutWritesTaken() : 0;
}

bool CVesaMonitorBase::LutsAlike(const MonitorLutWords& a, const MonitorLutWords& b) {
  return connection_.controller && connection_.controller->LutWordsAlike(a, b);
}

// The controller supplies the identity in its own word form and does the comparison; without an
// identity the answer is false.
bool CVesaMonitorBase::LutIsIdentity(const MonitorLutWords& table) {
  MonitorLutWords identity;
  return connection_.controller && connection_.controller->IdentityLutWords(&identity) && LutsAlike(table, identity);
}

bool CVesaMonitorBase::SelectsColorPreset(int16_t preset) {
  return !connection_.controller || connection_.controller->SelectsColorPreset(preset);
}

// A present red bias control is not enough: a limit of zero also rules bias out.
bool CVesaMonitorBase::HasBiasControl() {
  return record_->controls[kVcpIndexRedBias].present && Colorimetry()->limits[kBiasLimit] != 0;
}
