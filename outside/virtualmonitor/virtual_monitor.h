#pragma once
// A simulated LCD monitor: its panel (primaries, tone response, black
// level, backlight), its user controls over VCP codes (brightness,
// contrast, colour preset, gains and biases), its internal look-up table,
// the video card's ramp in front of it, and the light a colorimeter would
// read from a patch.  Control changes settle exponentially in the time of
// the clock it is given.
#include <cstdint>
#include <string>

#include "outside/virtualmonitor/virtual_clock.h"

struct VirtualYxy {
  double Y;  // cd/m2
  double x;
  double y;
};

// What the monitor tells about itself.
struct VirtualMonitorIdentity {
  std::string manufacturer = "KSA";  // PNP code
  uint16_t productCode = 0x2460;
  uint32_t serialNumber = 0x00A1B2C3;
  std::string serialText = "VM24600117";
  std::string modelName = "Kesa KV2460";
  std::string model = "KV2460";  // the capability string's model(...)
};

// The panel's physics at full backlight, gains 255 and the identity ramp.
struct VirtualPanel {
  double red[2] = {0.640, 0.330};
  double green[2] = {0.300, 0.600};
  double blue[2] = {0.150, 0.060};
  double nativeWhite[2] = {0.3050, 0.3200};  // about 7000 K
  double whiteLuminance = 300.0;
  double blackLuminance = 0.30;
  double gamma = 2.2;
  double settleTimeConstantMs = 150.0;
};

enum : int {
  kVirtualPresetSrgb = 0x01,
  kVirtualPreset6500 = 0x05,
  kVirtualPreset9300 = 0x08,
  kVirtualPresetUser = 0x0B,
};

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
  // The monitor's internal table (256 entries of 0..1) for channel 0..2.
  void SetInternalLut(int channel, const double* table);

  // The light of a patch of 0..1 RGB shown now.
  VirtualYxy Measure(double r, double g, double b) const;

  // The settings a monitor keeps while it is off (controls, preset and
  // internal table) as text, and read back settled; false (nothing
  // changed) for text that is not such a record.
  std::string KeptSettings() const;
  bool RestoreKeptSettings(const std::string& text);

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
  double ChannelLight(int channel, double input, const Drive& d) const;
  int* Control(int code);
  const int* Control(int code) const;

  const VirtualClock* clock_;
  VirtualPanel panel_;
  VirtualMonitorIdentity identity_;
  double primaryXYZ_[3][3];  // per channel at full drive and backlight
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
  int saveCount_ = 0;
};
