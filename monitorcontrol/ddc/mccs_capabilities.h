#pragma once
// The monitor's MCCS capability string: its command list, its VCP code
// list with the values offered for the colour preset control, and the
// text that follows "vcpname(".
#include <cstdint>

constexpr int kMccsMaxCommands = 128;
constexpr int kMccsMaxVcpCodes = 128;
constexpr int kMccsMaxPresetValues = 20;
constexpr int kMccsNameTextSize = 4096;

struct MccsCapabilities {
  int16_t commandCount;
  int16_t commands[kMccsMaxCommands];
  int16_t vcpCount;
  int16_t vcpCodes[kMccsMaxVcpCodes];  // in the order of the string
  char nameText[kMccsNameTextSize];    // zero-terminated
  int16_t presetValues[kMccsMaxPresetValues];
  int16_t presetCount;
};

enum : int16_t {
  kCapabilitiesParsed = 0,
  kCapabilitiesInvalid = -1,   // not zero-terminated, no "vcp(" group, or an unclosed one
  kCapabilitiesOverlong = -2,  // read, but a list or the name text was cut at its room
};

// Parses text[0..length); the text must end with a zero byte at length - 1.
// caps is cleared first; on kCapabilitiesOverlong it holds what fitted.
int16_t ParseCapabilities(const char* text, int16_t length, MccsCapabilities* caps);
