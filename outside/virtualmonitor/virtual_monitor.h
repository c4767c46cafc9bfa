#pragma once
// A simulated monitor: its panel (virtual_panel.h), its backlight, its
// user controls over VCP codes (brightness,
// contrast, colour preset, gains and biases), its internal look-up table,
// the video card's ramp in front of it, and the light a colorimeter would
// read from a patch.  Control changes settle exponentially in the time of
// the clock it is given.
#include <cstdint>
#include <string>

#include "outside/virtualmonitor/virtual_clock.h"
#include "outside/virtualmonitor/virtual_panel.h"

struct VirtualYxy {
  double Y;  // cd/m2
  double x;
  double y;
};

// What the monitor tells about itself.  Its EDID's model name and serial
// text are what its USB port tells too, in eight characters each.
struct VirtualMonitorIdentity {
  std::string manufacturer = "KSA";  // PNP code
  uint16_t productCode = 0x2460;
  uint32_t serialNumber = 0x00A1B2C3;
  std::string serialText = "VM246001";
  std::string modelName = "KV2460";
  std::string model = "KV2460";  // the capability string's model(...)
};

enum : int {
  kVirtualPresetSrgb = 0x01,
  kVirtualPreset6500 = 0x05,
  kVirtualPreset9300 = 0x08,
  kVirtualPresetUser = 0x0B,
};

// The largest difference of the internal tables of two kept settings'
// texts (VirtualMonitor::KeptSettings); 2 when either is no such record.
double KeptTablesDifference(const std::string& a, const std::string& b);

class VirtualMonitor {
 public:
  explicit VirtualMonitor(const VirtualClock* clock, VirtualPanel panel = VirtualPanel(),
                          VirtualMonitorIdentity identity = VirtualMonitorIdentity());

  // VCP access: false for a code the monitor lacks.  A set value is held
  // to the control's range.
  bool GetVcp(int code, int* maximum, int* current) const;
  bool SetVcp(int code, int value);
  void SaveSettings() { ++saveCount_; }
  int SaveCount() const { return saveCount_; }

  // The video card's ramp (256 entries per channel, 0..65535).
  void SetCardRamp(const uint16_t* red, const uint16_t* green, const uint16_t* blue);
  void CardRamp(uint16_t* red, uint16_t* green, uint16_t* blue) const;
  // The monitor's internal table (256 entries of 0..1) for channel 0..2:
  // it maps the level the monitor receives, before its contrast.
  void SetInternalLut(int channel, const double* table);
  void InternalLut(int channel, double* table) const;

  // The light of a patch of 0..1 RGB shown now.
  VirtualYxy Measure(double r, double g, double b) const;

  // The settings a monitor keeps while it is off (controls, preset and
  // internal table) as text, and read back settled; false (nothing
  // changed) for text that is not such a record.  Kept settings that come
  // back are those of a monitor that stayed on long since: it is warm.
  std::string KeptSettings() const;
  bool RestoreKeptSettings(const std::string& text);

  // How long the panel has been on; its warm-up runs from when it was
  // switched on, which the monitor can be told (a monitor that stays on
  // while one program after the other reaches it).
  int64_t OnForMs() const;
  void SwitchedOnAgo(int64_t ms);

  std::string CapabilityString() const;
  // The 128-byte EDID block, checksum included.
  void Edid(uint8_t block[128]) const;
  const VirtualMonitorIdentity& Identity() const { return identity_; }

 private:
  // The values the light follows; they move towards the controls' targets.
  struct Drive {
    double backlight;
    double contrast;
    double gain[3];
    double bias[3];
  };

  Drive Target() const;
  Drive Current() const;
  void Retarget();
  double PanelLevel(int channel, double input, const Drive& d) const;
  double ChannelLight(int channel, double level) const;
  void AddPrimary(int channel, const double tone[3], const double gain[3], double xyz[3]) const;
  double WarmUpDrift() const;
  int* Control(int code);
  const int* Control(int code) const;

  const VirtualClock* clock_;
  VirtualPanel panel_;
  VirtualMonitorIdentity identity_;
  double primaryY_[3];  // per channel at full drive and backlight
  double blackXYZ_[3];
  int brightness_ = 80;
  int contrast_ = 50;
  int preset_ = kVirtualPresetUser;
  int gain_[3] = {255, 255, 255};
  int bias_[3] = {128, 128, 128};
  uint16_t ramp_[3][256];
  double internalLut_[3][256];
  Drive from_;
  int64_t changedAt_ = 0;
  int64_t poweredOnAt_ = 0;
  int saveCount_ = 0;
};
