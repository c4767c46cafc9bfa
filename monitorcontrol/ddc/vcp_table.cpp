/*
 * Translates between table positions, control codes and names. A caller with a position gets its
 * code or name after a shared bounds check, while a caller with a code gets the position by a
 * search and can then use it for the name. The helpers for colour presets and gains judge the
 * value or code itself and do not consult the table. All the data is constant, so calls need no
 * set order and the returned strings stay valid while the program runs.
 */
#include "monitorcontrol/ddc/vcp_table.h"

namespace {

// Codes and names are separate arrays indexed alike.  Some codes appear
// twice (0x5B, 0x5E, 0x54, 0x00); only the first of each is found by code.
const int kCodes[kVcpTableSize] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x08, 0x0A, 0x0B, 0x0C, 0x0E, 0x10, 0x11, 0x12,
    0x13, 0x14, 0x16, 0x17, 0x18, 0x1A, 0x1C, 0x1E, 0x1F, 0x20, 0x22, 0x24, 0x26, 0x28, 0x29,
    0x2A, 0x2C, 0x2E, 0x30, 0x32, 0x34, 0x36, 0x38, 0x39, 0x3A, 0x3C, 0x3E, 0x40, 0x41, 0x42,
    0x43, 0x44, 0x46, 0x48, 0x4A, 0x4C, 0x52, 0x54, 0x56, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5B,
    0x5E, 0x5E, 0x60, 0x66, 0x62, 0x64, 0x68, 0x6C, 0x6E, 0x70, 0x72, 0x73, 0x74, 0x75, 0x76,
    0x78, 0x7C, 0x82, 0x84, 0x86, 0x87, 0x88, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x91,
    0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F, 0xA0, 0xA2,
    0xA4, 0xA5, 0xA8, 0xAA, 0xAC, 0xAE, 0xB0, 0xB2, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC,
    0xBD, 0xBE, 0xC0, 0xC2, 0xC3, 0xC4, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCC, 0xCD, 0xCE, 0xCF,
    0xD0, 0xD4, 0xD6, 0xD7, 0xDA, 0xDC, 0xDE, 0xDF, 0xE3, 0x54, 0x00, 0x00};

// Only the position ties a name to its code: index 34 is 0x32 above and "V Size" here. An entry
// added to or removed from one array alone would pair the later names with wrong codes. Trailing
// spaces, the tab and the equals sign belong to the strings, and callers get them unchanged.
const char* const kNames[kVcpTableSize] = {
    "Degauss", "Degauss", "NewControlValue", "SoftControls", "RestoreFactoryDefaults",
    "eRestoreFactoryLuminanceContrast", "RestoreGeometry", "RestoreColor", "RestorePosition",
    "ColorTemperatureIncrement", "ColorTemperatureRequest", "Clock", "Brightness ",
    "FleshToneEnhancement", "Contrast ", "BacklightControl", "SelectColorPreset", "Red Gain ",
    "UserColorVisionCompensation", "Green Gain ", "Blue Gain ", "Focus ", "AutoSetup",
    "AutoColorSetup", "H Pos ", "H Size ", "H Pin", "H Pin Bal", "HorizontalConvergenceRB",
    "HorizontalConvergenceMG", "HorizonatalLinearity", "HorizontalLinearityBalance",
    "GrayScaleExpansion", "V Pos ", "V Size", "VerticalPincushion", "VerticalPincushionBalance",
    "VerticalConvergenceRB", "VerticalConvergenceMG", "VerticalLinearity",
    "VerticalLinearityBalance", "ClockPhase", "HorizontalParallelogram", "VerticalParallelogram",
    "HorizontalKeystone", "VerticalKeystone", "Tilt", "TopCornerDistortionControl",
    "TopCornerDistortionBalance", "BottomCornerDistortionControl", "BottomCornerDistortionBalance",
    "ActiveControl", "ColorCurveAdjust", "HorizontalMoire", "VerticalMoire",
    "SixAxisSaturationControlRed", "SixAxisSaturationControlYellow",
    "SixAxisSaturationControlGreen", "SixAxisSaturationControlCyan",
    "SixAxisSaturationControlBlue", "SixAxisSaturationControlMagenta", "InputLevelSelect\t",
    "InputSourceSelect", "AmbientLightSensor", "AudioSpeakerVolume", "AudioMicrophoneVolume",
    "LanguageSelect", "Red bias", "Green bias", "Blue bias", "Gamma", "LUTSize",
    "SinglePointLUTOperation", "BlockLUTOperation", "RemoteProcedureCall", "EDIDOperation",
    "AdjustZoom", "HorizontalMirror", "VerticalMirror", "DisplayScaling", "Sharpness",
    "VelocityScanModulation", "ColorSaturation", "TVChannelUpDown", "TVSharpness", "AudioMute",
    "TVContrast", "AudioTreble", "Hue", "AudioBass", "TVBlackLevel", "AudioBalance",
    "AudioStereoMode", "WindowPositionTLX", "WindowPositionTLY", "WindowPositionBRX",
    "WindowPositionBRY", "WindowBackground", "SixAxisHueControlRed", "SixAxisHueControlYellow",
    "SixAxisHueControlGreen", "SixAxisHueControlCyan", "SixAxisHueControlBlue",
    "SixAxisHueControlMagenta", "AutoSizeCenter", "WindowControlOnOff", "WindowSelect",
    "SyncType", "ScreenOrientation", "HorizontalFrequency", "VerticalFrequency",
    "SettingsControl", "FlatPanelSubPixelLayout", "DisplayTechnologyType", "MonitorStatus",
    "PacketCount", "MonitoyXOrigin", "MonitoyYOrigin", "HeaderErrorCount", "BodyCRCErrorCount",
    "ClientID", "LinkControl", "DisplayUsageTime", "DisplayDescriptorLength",
    "TransmitDisplayDescriptor", "EnableDisplayOfDisplayDescriptor", "ApplicationEnableKey",
    "DisplayEnableKey", "DisplayControllerType", "DisplayFirmwareLevel", "OSD", "OSDLanguage",
    "StatusIndicators", "AuxiliaryDisplaySize", "AuxiliaryDisplayData=", "OutputSelect",
    "StereoVideoMode", "PowerMode", "AuxiliaryPowerOutput", "ScanMode", "DisplayApplication",
    "OperationMode", "VCPVersion", "ControlLock", "", "", ""};

bool InTable(int index) { return index >= 0 && index < kVcpTableSize; }

}  // namespace

// Outside the table the result is 0, which is also the code at positions 0, 145 and 146, so a
// caller that must tell these apart has to check the index itself.
int GetVcpCode(int index) { return InTable(index) ? kCodes[index] : 0; }

// The result is an empty string, not null, outside the table, so it can be printed without a
// check. The last three positions have empty names as well.
const char* GetVcpName(int index) { return InTable(index) ? kNames[index] : ""; }

const char* ColorPresetName(int value) {
  static const char* const kPresetNames[] = {"",       "sRGB",    "Display Native", "4000 K", "5000 K",
                                             "6500 K", "7500 K",  "8200 K",         "9300 K", "10000 K",
                                             "11500 K", "User 1", "User 2",         "User 3"};
  // The bound follows the array's length, 14 entries, so 5 gives "6500 K", 13 gives "User 3", and
  // 14 or a negative value gives an empty string.
  return value >= 0 && value < int(sizeof kPresetNames / sizeof *kPresetNames) ? kPresetNames[value] : "";
}

// The range 11 to 13 matches "User 1" to "User 3" in kPresetNames, so the two must change
// together.
bool IsUserColorPreset(int value) { return value >= 0x0B && value <= 0x0D; }

// These are the red, green and blue gains at positions 17, 19 and 20; the bias codes 0x6C, 0x6E
// and 0x70 do not count.
bool IsGainCode(int code) { return code == 0x16 || code == 0x18 || code == 0x1A; }

// The scan runs from the start because the codes are not fully sorted (0x66 stands before 0x62),
// which rules out a binary search. Stopping at the first match makes 0x5E give 60 and not 61.
int FindVcpIndex(int code) {
  for (int i = 0; i < kVcpTableSize; ++i) {
    if (kCodes[i] == code) return i;
  }
  // No position is negative, so -1 is distinct from a match at 0, and GetVcpCode and GetVcpName
  // accept it as an index outside the table.
  return -1;
}
