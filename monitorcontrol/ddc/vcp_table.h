#pragma once
// The fixed table of VCP controls the monitor code knows.  A control's
// position in it is also its index in a monitor's control table and in
// the saved records.

constexpr int kVcpTableSize = 147;

// The VCP code of the colour preset control.
constexpr int kVcpColorPresetCode = 0x14;

// Positions used across the monitor code.
enum VcpIndex : int {
  kVcpIndexBrightness = 12,
  kVcpIndexContrast = 14,
  kVcpIndexColorPreset = 16,
  kVcpIndexRedGain = 17,
  kVcpIndexGreenGain = 19,
  kVcpIndexBlueGain = 20,
  kVcpIndexColorCurveAdjust = 52,
  kVcpIndexRedBias = 67,
  kVcpIndexGreenBias = 68,
  kVcpIndexBlueBias = 69,
};

// The entry at index; 0 and "" outside the table.
int GetVcpCode(int index);
const char* GetVcpName(int index);
// The first index holding code, -1 when none.
int FindVcpIndex(int code);
// The name of a colour preset (a value of control 0x14) as monitors'
// menus and the control set's standard give it ("6500 K", "User 1"); ""
// for a value without one.
const char* ColorPresetName(int value);
// Whether a colour preset is one of the user's ("User 1" to "User 3"),
// whose gains are the ones the gain controls set.
bool IsUserColorPreset(int value);
// Whether a control is one of the gains: on most monitors writing one
// leaves a factory colour preset for one of the user's.
bool IsGainCode(int code);
