#pragma once
// One monitor as the pre-calibration sees it: identity from its EDID, its
// digital route, its control table, capability string, colorimetry and
// ramp, and the per-monitor record behind them.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "monitorcontrol/ddc/definition_reader.h"
#include "monitorcontrol/ddc/direct_ddc_controller.h"
#include "monitorcontrol/ddc/edid.h"
#include "monitorcontrol/ddc/mccs_capabilities.h"
#include "monitorcontrol/ddc/monitor_controller.h"
#include "monitorcontrol/ddc/monitor_data.h"
#include "monitorcontrol/ddc/shown_vcp.h"

class CPresetList;
class CDisplayAdapter;

enum : int16_t {
  kTechnologyUnknown = -1,
  kTechnologyCrt = 0,
  kTechnologyLcd = 1,
  kTechnologyRearProjector = 2,
  kTechnologyFrontProjector = 3,
};

enum : int {
  kDsdbOk = 0,
  kDsdbWriteFailed = 1,
  kDsdbLoadFailed = 2,
};

constexpr int kMaxColorPresets = 11;
constexpr int kMaxExtendedControls = 20;
constexpr int kExtendedNameSize = 130;
constexpr int kPresetTestEntries = 14;
constexpr int kPresetTestCodes = 5;

// One "ColorPreset" of a definition file: the preset code, then maximum
// gain, maximum bias, gain limit and bias limit for red, green, blue and All.
struct ColorPresetRecord {
  int16_t code;
  int16_t values[16];
};
enum : int {
  kPresetMaxGain = 0,
  kPresetMaxBias = 1,
  kPresetLimitGain = 2,
  kPresetLimitBias = 3,
};
constexpr int kPresetChannelAll = 3;

struct ExtendedVcpControl {
  int16_t code;
  char name[kExtendedNameSize];
  int32_t controlType;
};

// What one colour preset did in the control tests.
struct PresetTestEntry {
  int16_t preset;
  uint8_t tested;
  int16_t gains[3];
  uint8_t results[kPresetTestCodes];  // brightness, contrast, red gain, red bias, colour curve
};

class CVesaMonitorBase {
 public:
  CVesaMonitorBase();
  virtual ~CVesaMonitorBase();
  virtual bool Start() { return OnStart(); }
  // The prologue of the EDID identity, then the colour preset when the
  // monitor runs digitally and has one.
  virtual bool OnStart();
  // The monitor goes into its colour preset when it runs digitally and has
  // one; false when it has none or the write was refused.
  bool ApplyColorPreset();
  CVesaMonitorBase(const CVesaMonitorBase&) = delete;
  CVesaMonitorBase& operator=(const CVesaMonitorBase&) = delete;

  // The route.  The monitor owns a controller it is given, except the
  // shared null controller; the previous one is deleted.
  virtual void SetController(CMonitorController* controller);
  virtual CMonitorController* GetController() { return connection_.controller; }
  MonitorConnection& Connection() { return connection_; }
  // Opens the route and sends the prologue of the monitor's prologue type
  // (0: the EDID rule; 1 or 2: VCP 0xF5 set to it; other types nothing).
  virtual bool Open(int16_t port);
  void SetPrologueType(int type) { prologueType_ = type; }
  virtual void Close();
  bool IsDigitallyCapable() { return connection_.controller->IsDigital(); }
  bool IsRunningDigitally() { return IsDigitallyCapable() && !digitalForcedOff_; }
  void SetDigitalDisabled(bool off) { digitalForcedOff_ = off; }
  void DisableDigital(const char* reason);
  bool IsDigitalDisabled() const { return digitalDisabled_; }
  const char* DisabledReason() const { return disabledReason_.c_str(); }

  // Identity.
  virtual void SetEdid(const uint8_t block[kEdidBufferSize]);
  virtual uint8_t* GetEdid() { return record_->edid; }
  virtual bool ReadEdidFromMonitor();
  virtual void ApplyEdidColorimetry();
  // name holds at least 64 bytes.
  virtual bool GetModelName(char* name);
  virtual std::string GetSerialNumber() { return edidInfo_.serialText; }
  const EdidInfo& GetEdidInfo() const { return edidInfo_; }
  bool IsEdidPresent() const { return edidPresent_; }

  // Capabilities and controls.
  virtual bool ReadAndParseCapabilities();
  bool IsVcpListed(int code) const;
  bool AreCapabilitiesParsed() const { return capsParsed_; }
  const MccsCapabilities& Capabilities() const { return caps_; }
  virtual const char* GetCapabilityText() { return capabilityText_.get(); }
  virtual int16_t GetCapabilityLength() { return capabilityLength_; }
  virtual bool ReadControls();
  virtual bool ReadControlGroup1AndColorimetry();
  // A value below 0, below the control's minimum or above its maximum is
  // refused without being sent.  A read the monitor answers with "no such
  // code" clears the control's presence; a read it does not answer leaves
  // the control known.  A read whose reply may be one delivered before (a
  // read of the same code came last) or the old value (the monitor took a
  // write since that may have moved it, and the reply is not the value
  // taken) is read again until two replies agree, and fails where none do.
  virtual bool SetPhotometryControl(int index, int16_t value);
  virtual bool GetPhotometryControl(int index, int16_t* value);
  bool ControlValueAllowed(int index, int16_t value) const;
  virtual bool SetControlByIndex(int index, int16_t value);
  virtual bool GetControlByIndex(int index, int16_t* value);
  virtual bool GetVcpValue(int code, int16_t* value, int16_t* maximum);
  virtual bool SetVcpValue(int code, int16_t value);
  // What the monitor shows of a VCP code as far as its route knows it: as
  // it answered when last read, or as it took since (CShownVcp); false
  // where that is not known.
  bool ShownValue(int code, int16_t* value) const { return shown_.Value(code, value); }
  // Sends the record's values of the present photometry controls; false
  // when one was refused or not taken.
  virtual bool RestorePhotometry();
  virtual bool SaveSettings();
  VcpControl* Controls() { return record_->controls; }
  virtual void MarkAllValid();

  // Ramp.
  virtual void ReadCurrentRamp() { rampAvailable_ = ReadRamp(&record_->ramp); }
  virtual void WriteCurrentRamp() { rampAvailable_ = ApplyRamp(&record_->ramp); }
  virtual void ResetRamp();
  // The video card's ramp; a monitor without a screen has none.
  virtual bool ApplyRamp(const RgbLut*) { return false; }
  virtual bool ReadRamp(RgbLut*) { return false; }
  bool CanLoadLut();
  bool LoadLutIntoMonitor();
  // The monitor's own table read through its route, and written back as
  // read; false where the monitor takes no table or its route cannot.
  bool ReadLutFromMonitor(MonitorLutWords* table);
  bool WriteLutToMonitor(const MonitorLutWords& table);
  // The table the monitor holds as far as its route knows it, forgetting
  // that, and whether two of its tables hold the same entries
  // (CMonitorController).
  bool LutKnown(MonitorLutWords* table);
  void ForgetLut();
  // How many table writes the monitor has taken through its route.
  unsigned LutWritesTaken();
  bool LutsAlike(const MonitorLutWords& a, const MonitorLutWords& b);
  // Whether a table of the monitor's holds the identity's entries, to
  // within a step.
  bool LutIsIdentity(const MonitorLutWords& table);
  // Whether writing the colour preset puts the monitor into it (over USB
  // only the user's does).
  bool SelectsColorPreset(int16_t preset);

  // Plain values.
  virtual int16_t GetColorPreset() { return record_->colorPreset; }
  virtual void SetColorPreset(int16_t preset) { record_->colorPreset = preset; }
  int16_t GetDisplayTechnology() const { return static_cast<int16_t>(record_->technology); }
  void SetDisplayTechnology(int16_t technology) { record_->technology = technology; }
  virtual double GetDefaultBlackPoint() { return defaultBlackPoint_; }
  virtual void SetDefaultBlackPoint(double value) { defaultBlackPoint_ = value; }
  virtual double GetDefaultWhitePoint() { return defaultWhitePoint_; }
  virtual void SetDefaultWhitePoint(double value) { defaultWhitePoint_ = value; }
  virtual void SetBitsPerPixel(int16_t bits) { bitsPerPixel_ = bits; }
  int16_t GetBitsPerPixel() const { return bitsPerPixel_; }
  MonitorColorimetry* Colorimetry() { return &record_->colorimetry; }
  CMonitorData* Data() { return data_.get(); }
  bool HasBiasControl();
  CDisplayAdapter* GetAdapter() { return adapter_; }
  void SetAdapter(CDisplayAdapter* adapter) { adapter_ = adapter; }
  int16_t GetCableIndex() const { return cableIndex_; }
  void SetCableIndex(int16_t index) { cableIndex_ = index; }

  // Definition file and aliases.
  void LoadAliases();
  void AddAlias(const char* name, const char* alias) { aliases_.emplace_back(name, alias); }
  const char* FindAlias(const char* name) const;
  // The model name after aliasing; false without one.  name holds 64 bytes.
  bool ApplyAlias(char* name);
  // model + "_%04X%04X.xml" (manufacturer, product code); false without a model.
  virtual bool BuildDefinitionFileName(char* buffer, size_t size);
  virtual bool LoadDefinitionFile();
  // Every key of a definition text, in the file's order of steps.
  void ApplyDefinition(const DefinitionText& text);
  bool IsXmlProfileEnabled() const { return xmlProfileEnabled_; }
  void SetXmlProfileEnabled(bool on) { xmlProfileEnabled_ = on; }
  bool IsDdcSupported() const { return ddcPermitted_; }
  void SetDdcSupported(bool on) { ddcPermitted_ = on; }
  int GetDarkGreyPoint() const { return darkGreyPoint_; }
  bool IsDesaturationEnabled() const { return desaturation_; }
  int GetColorPresetCount() const { return presetCount_; }
  const ColorPresetRecord& GetColorPresetRecord(int i) const { return presets_[i]; }
  const std::vector<ExtendedVcpControl>& ExtendedControls() const { return extended_; }
  int GetEpilogueType() const { return epilogueType_; }

  // Per-monitor record and DSDB files.
  // "DSDB_<model>_<serial>" with every character other than letters,
  // digits and "_" made "_"; buffer holds 256 bytes.
  virtual void BuildDsdbFileName(char* buffer);
  // The maker's folder + the name after its last backslash, blanks made "_".
  virtual bool BuildDsdbPath(const char* name, char* buffer);
  // Reads the file into out only; the monitor's own record changes only
  // when out is that record.
  virtual int LoadDsdb(const char* name, DsdbRecord* out);
  virtual int WriteDsdb(const char* name, DsdbRecord* record, bool fresh);
  virtual int WriteMonitorDsdb();
  const char* DsdbName() const { return dsdbName_; }

  // Preparation for a calibration.  What the monitor showed before is
  // forgotten: its user may have set it in its menu since.
  virtual bool PrepareFromDsdb(CPresetList* presets);
  // Tests the colour presets and answers the first whose controls can be
  // written (-1: none, and over USB, which selects no preset but the
  // user's); the monitor is left in the preset it was in, which a
  // calibration run changes at its start.
  int ChooseColorPreset();
  virtual bool TestControl(int code);
  bool TestListedControl(int code);
  virtual void DecideBrightnessContrastAdjustable();
  virtual void DecideColorCurveAdjustable();
  // The largest gains read in the tested presets become the monitor's
  // maximum gains; a channel no preset read keeps the one it had.
  virtual void SetMaxGainsFromPresetTests();
  const PresetTestEntry& PresetTest(int i) const { return presetTests_[i]; }
  bool IsDsdbFresh() const { return dsdbFresh_; }
  bool IsDsdbMismatch() const { return dsdbMismatch_; }
  bool WasPresetCreated() const { return presetCreated_; }
  bool WasPresetReplaced() const { return presetReplaced_; }
  bool IsBrightnessAdjustable() const { return brightnessAdjustable_; }
  bool IsContrastAdjustable() const { return contrastAdjustable_; }
  bool IsGainAdjustable(int channel) const { return gainAdjustable_[channel]; }

 private:
  void SendPrologue();
  int16_t ReadVcp(int code, int16_t* maximum, int16_t* value, int16_t* resultCode);
  bool ReadCapabilitiesOnce(int16_t* status);
  void TakeTechnologyFromCapabilities();
  void SetColorimetryFromEdid();
  // Steps of the definition file.
  void ReadChromaticities(const DefinitionText& text);
  void ReadMaxGains(const DefinitionText& text);
  void ReadPlainKeys(const DefinitionText& text);
  void ReadVcpElements(const DefinitionText& text);
  void ReadExtendedControls(const DefinitionText& text);
  std::vector<char> ReadDefinitionFile();
  // The definition file's controller tables and look-up-table settings,
  // which the controller's open clears.
  bool ApplyDefinitionTables();
  void ReadControllerTables(const DefinitionText& text);
  void ReadDefinitionTexts(const DefinitionText& text);
  void ReadColorPresets(const DefinitionText& text);
  void ApplyPresetLimits(const DefinitionText& text);
  void ApplyGainLimitPreset(const DefinitionText& text);
  // Steps of the preparation.
  bool AdoptSavedRecord();
  bool StartFreshRecord();
  void MatchPreset(CPresetList* presets);
  void TakeAdjustmentFlags();
  void RunPresetTests(int index, int16_t preset);
  int PickTestedPreset() const;

  MonitorConnection connection_;
  std::unique_ptr<CMonitorData> data_;
  DsdbRecord* record_;
  EdidInfo edidInfo_{};
  MccsCapabilities caps_{};
  std::unique_ptr<char[]> capabilityText_;
  int16_t capabilityLength_ = 0;
  bool edidPresent_ = false;
  bool capsParsed_ = false;
  bool group1Read_ = false;
  bool rampAvailable_ = false;
  bool digitalDisabled_ = false;
  bool digitalForcedOff_ = false;
  std::string disabledReason_;
  CDisplayAdapter* adapter_ = nullptr;
  int16_t cableIndex_ = -1;
  std::vector<std::pair<std::string, std::string>> aliases_;
  bool xmlProfileEnabled_ = false;
  bool ddcPermitted_ = false;
  bool desaturation_ = false;
  int darkGreyPoint_ = 60;
  std::vector<ExtendedVcpControl> extended_;
  ColorPresetRecord presets_[kMaxColorPresets] = {};
  int presetCount_ = 0;
  int epilogueType_ = 0;
  PresetTestEntry presetTests_[kPresetTestEntries] = {};
  bool dsdbFresh_ = false;
  bool presetCreated_ = false;
  bool presetReplaced_ = false;
  bool dsdbMismatch_ = false;
  bool brightnessAdjustable_ = false;
  bool contrastAdjustable_ = false;
  bool gainAdjustable_[3] = {};
  char dsdbName_[256] = {};
  double defaultBlackPoint_ = 0.15;
  double defaultWhitePoint_ = 80;
  int16_t bitsPerPixel_ = 0;
  int prologueType_ = 0;
  CShownVcp shown_;
  int lastCodeRead_ = -1;
};

// The null controller every monitor starts with; never deleted.
CMonitorController* SharedNullController();
