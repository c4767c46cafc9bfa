/*
 * Answers a monitor control library's calls by translating its item numbers into VCP codes and its
 * table words into levels of the virtual monitor's internal table. Each data call passes the same
 * gates in order: Answers, which counts it and may stay silent, then the handle, then the item.
 * Tables travel as 256 words of 16 bits, either one plain table for all channels or one
 * small-float table for each. The free functions at the end forward to the active device and fail
 * without one.
 */
#include "outside/virtualmonitor/virtual_eizo_device.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kUserPresetItemValue = 7;

// The colour preset item's numbers of the monitor's presets: sRGB 1,
// 6500 K 2, 9300 K 3, the user's 7.
int PresetItemValue(int preset) {
  switch (preset) {
    case kVirtualPresetSrgb: return 1;
    case kVirtualPreset6500: return 2;
    case kVirtualPreset9300: return 3;
    default: return kUserPresetItemValue;
  }
}

VirtualEizoDevice* g_device = nullptr;

// The VCP code behind an item, 0 when none.
int CodeOfItem(int item) {
  switch (item) {
    case 1: return 0x12;
    case 3: return 0x14;
    case 9: return 0x16;
    case 10: return 0x18;
    case 11: return 0x1A;
    default: return 0;
  }
}

// A table word: plain in the single table, a small float (exponent in the
// top bits, mantissa in the low ten) in the per-channel tables.
double DecodeWord(int16_t word, bool perChannel) {
  // Made unsigned first, since exponents from 32 on set the sign bit. The value is mantissa x
  // 2^-exponent: exponent 3 with mantissa 800 is 100.
  const uint16_t w = static_cast<uint16_t>(word);
  return perChannel ? std::ldexp(w & 0x03FF, -(w >> 10)) : w;
}

// The word nearest to a table entry v (0 .. 2^depth - 1): plain in the
// single table; in the per-channel tables the largest exponent that keeps
// the ten-bit mantissa whole.
int16_t EncodeWord(double v, bool perChannel) {
  if (!perChannel) return static_cast<int16_t>(std::lround(v));
  if (!(v > 0)) return 0;
  // For 100 the loop stops at e = 3, as 800 still fits ten bits and 1600 does not. Zero was
  // returned above because it would run to the exponent limit. The minimum below matters only for
  // entries over 1023, which are held at 1023.
  int e = 0;
  while (e < 63 && std::ldexp(v, e + 1) <= 1023) ++e;
  const long mantissa = std::min(std::lround(std::ldexp(v, e)), 1023L);
  return static_cast<int16_t>((e << 10) | mantissa);
}

// The table item of a channel, -1 for an item that holds none.
int TableChannel(int item) {
  // The single table stands for all channels, so a read of it answers with channel 1.
  if (item == 7) return 1;
  return item >= 43 && item <= 45 ? item - 43 : -1;
}

// Eight characters, blank-padded.
void Field8(uint8_t* out, const std::string& text) {
  std::memset(out, ' ', 8);
  std::memcpy(out, text.data(), text.size() < 8 ? text.size() : 8);
}

}  // namespace

// Must come first in each call's condition, so that refused calls are counted too. SetSilent(2)
// after five calls sets the limit to 7: calls 6 and 7 still answer, call 8 does not.
bool VirtualEizoDevice::Answers() {
  ++calls_;
  return silentFromCall_ < 0 || calls_ <= silentFromCall_;
}

void VirtualEizoDevice::SetSilent(int after) { silentFromCall_ = after < 0 ? -1 : calls_ + after; }

// The flag is 1 on failure and 0 on success; on failure the two limits are left unwritten.
int VirtualEizoDevice::GetFixData(void* handle, int item, int* minimum, int* maximum, char* flag) {
  int top = 0, current = 0;
  const int code = CodeOfItem(item);
  *flag = 0;
  if (!Answers() || !Mine(handle) || code == 0 || !monitor_->GetVcp(code, &top, &current)) {
    *flag = 1;
    return 0;
  }
  *minimum = 0;
  *maximum = code == 0x14 ? kUserPresetItemValue : top;
  return 1;
}

int VirtualEizoDevice::GetData(void* handle, int item, int* value) {
  int top = 0, current = 0;
  const int code = CodeOfItem(item);
  if (!Answers() || !Mine(handle) || code == 0 || !monitor_->GetVcp(code, &top, &current)) return 0;
  *value = code == 0x14 ? PresetItemValue(current) : current;
  return 1;
}

int VirtualEizoDevice::SetData(void* handle, int item, int value) {
  const int code = CodeOfItem(item);
  if (!Answers() || !Mine(handle) || code == 0) return 0;
  // Only the user's preset can be chosen through this item; the others can be read but setting
  // them fails.
  if (code == 0x14) return value == kUserPresetItemValue && monitor_->SetVcp(code, kVirtualPresetUser);
  return monitor_->SetVcp(code, value) ? 1 : 0;
}

// The buffer must hold 512 bytes for a table item and 20 for item 38, which gives the serial text,
// then the model name, in eight characters each without a terminator.
int VirtualEizoDevice::GetArrayData(void* handle, int item, uint8_t* buffer) {
  if (!Answers() || !Mine(handle)) return 0;
  if (TableChannel(item) >= 0) return tableReadsRefused_ ? 0 : ReadTable(item, buffer);
  if (item != 38) return 0;
  std::memset(buffer, 0, 20);
  Field8(buffer, monitor_->Identity().serialText);
  Field8(buffer + 8, monitor_->Identity().modelName);
  return 1;
}

int VirtualEizoDevice::ReadTable(int item, uint8_t* buffer) const {
  const double top = std::ldexp(1.0, kLutDepth) - 1;
  double table[256];
  monitor_->InternalLut(TableChannel(item), table);
  for (int i = 0; i < 256; ++i) {
    const uint16_t word = static_cast<uint16_t>(EncodeWord(table[i] * top, item != 7));
    // Low byte first, whatever the byte order of the machine.
    buffer[2 * i] = static_cast<uint8_t>(word & 0xFF);
    buffer[2 * i + 1] = static_cast<uint8_t>(word >> 8);
  }
  return 1;
}

int VirtualEizoDevice::SetArrayData(void* handle, int item, const int16_t* words) {
  // A count of zero refuses the write and a negative one sets no limit. Refused writes are not
  // added to tableWritesTaken_.
  if (!Answers() || !Mine(handle) || TableChannel(item) < 0 || tableWritesLeft_ == 0) return 0;
  if (tableWritesLeft_ > 0) --tableWritesLeft_;
  ++tableWritesTaken_;
  WriteTable(item, words);
  return 1;
}

void VirtualEizoDevice::SetTableFault(bool refuseReads, int writesTaken) {
  tableReadsRefused_ = refuseReads;
  tableWritesLeft_ = writesTaken;
}

void VirtualEizoDevice::WriteTable(int item, const int16_t* words) {
  const double top = std::ldexp(1.0, kLutDepth) - 1;
  double table[256];
  for (int i = 0; i < 256; ++i) table[i] = DecodeWord(words[i], item != 7) / top;
  // The single table is written to all three channels, so it replaces tables set for them
  // separately.
  if (item == 7) {
    for (int c = 0; c < 3; ++c) monitor_->SetInternalLut(c, table);
  } else {
    monitor_->SetInternalLut(item - 43, table);
  }
}

// Sends each channel's table through encoding and decoding, leaving the monitor with just the
// values that the words can express. It goes past the call count and the table faults, as it uses
// the inner read and write.
void VirtualEizoDevice::RoundTablesToWords() {
  for (const int item : {43, 44, 45}) {
    uint8_t buffer[512];
    int16_t words[256];
    ReadTable(item, buffer);
    std::memcpy(words, buffer, sizeof words);
    WriteTable(item, words);
  }
}

bool VirtualUsbCableConnected() {
  const char* value = std::getenv("VMONITOR_USB");
  // Only the exact text "1" counts as connected; unset, empty or other values do not.
  return value && std::string(value) == "1";
}

void SetActiveVirtualEizoDevice(VirtualEizoDevice* device) { g_device = device; }

int VirtualCreateEizoMonitor() { return g_device ? g_device->Create() : 0; }

void* VirtualEnumEizoMonitors(int index) { return g_device ? g_device->Enumerate(index) : nullptr; }

int VirtualGetFixData(void* handle, int item, int* minimum, int* maximum, char* flag) {
  // Without a device the flag still has to be set, as callers see the same failure from a device
  // that refuses.
  if (g_device) return g_device->GetFixData(handle, item, minimum, maximum, flag);
  *flag = 1;
  return 0;
}

int VirtualGetDataFromMonitor(void* handle, int item, int* value) {
  return g_device ? g_device->GetData(handle, item, value) : 0;
}

int VirtualSetDataToMonitor(void* handle, int item, int value) {
  return g_device ? g_device->SetData(handle, item, value) : 0;
}

int VirtualGetArrayDataFromMonitor(void* handle, int item, uint8_t* buffer) {
  return g_device ? g_device->GetArrayData(handle, item, buffer) : 0;
}

int VirtualSetArrayDataToMonitor(void* handle, int item, const int16_t* words) {
  return g_device ? g_device->SetArrayData(handle, item, words) : 0;
}
