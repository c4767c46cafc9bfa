#pragma once
// One monitor as the pre-calibration sees it: identity from its EDID, its
// digital route, its control table, capability string, colorimetry and
// ramp, and the per-monitor record behind them.
#include <cstdint>
#include <memory>
#include <string>

#include "monitorcontrol/ddc/direct_ddc_controller.h"
#include "monitorcontrol/ddc/edid.h"
#include "monitorcontrol/ddc/mccs_capabilities.h"
#include "monitorcontrol/ddc/monitor_controller.h"
#include "monitorcontrol/ddc/monitor_data.h"

enum : int16_t {
  kTechnologyUnknown = -1,
  kTechnologyCrt = 0,
  kTechnologyLcd = 1,
};

class CVesaMonitorBase {
 public:
  CVesaMonitorBase();
  virtual ~CVesaMonitorBase();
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
  const MccsCapabilities& Capabilities() const { return caps_; }
  virtual const char* GetCapabilityText() { return capabilityText_.get(); }
  virtual int16_t GetCapabilityLength() { return capabilityLength_; }
  virtual bool ReadControls();
  virtual bool ReadControlGroup1AndColorimetry();
  virtual bool SetPhotometryControl(int index, int16_t value);
  virtual bool GetPhotometryControl(int index, int16_t* value);
  virtual bool SetControlByIndex(int index, int16_t value);
  virtual bool GetControlByIndex(int index, int16_t* value);
  virtual bool GetVcpValue(int code, int16_t* value, int16_t* maximum);
  virtual bool SetVcpValue(int code, int16_t value);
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

  // Plain values.
  virtual int16_t GetColorPreset() { return record_->colorPreset; }
  virtual void SetColorPreset(int16_t preset) { record_->colorPreset = preset; }
  int16_t GetDisplayTechnology() const { return technology_; }
  void SetDisplayTechnology(int16_t technology) { technology_ = technology; }
  virtual double GetDefaultBlackPoint() { return defaultBlackPoint_; }
  virtual void SetDefaultBlackPoint(double value) { defaultBlackPoint_ = value; }
  virtual double GetDefaultWhitePoint() { return defaultWhitePoint_; }
  virtual void SetDefaultWhitePoint(double value) { defaultWhitePoint_ = value; }
  virtual void SetBitsPerPixel(int16_t bits) { bitsPerPixel_ = bits; }
  int16_t GetBitsPerPixel() const { return bitsPerPixel_; }
  MonitorColorimetry* Colorimetry() { return &record_->colorimetry; }
  CMonitorData* Data() { return data_.get(); }
  bool HasBiasControl();

 private:
  void SendPrologue();
  bool ReadCapabilitiesOnce(int16_t* status);
  void TakeTechnologyFromCapabilities();
  void SetColorimetryFromEdid();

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
  int16_t technology_ = kTechnologyUnknown;
  double defaultBlackPoint_ = 0.15;
  double defaultWhitePoint_ = 80;
  int16_t bitsPerPixel_ = 0;
  int prologueType_ = 0;
};

// The null controller every monitor starts with; never deleted.
CMonitorController* SharedNullController();
