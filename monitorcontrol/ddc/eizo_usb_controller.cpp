/*
 * Drives a monitor through the bound eizmon functions in place of DDC/CI. VCP reads and writes are
 * mapped to library items, with the colour preset translated between two numberings. Look-up
 * tables are resampled to 256 entries, scaled to the monitor's depth, encoded as words and sent
 * one item per channel. Words the monitor accepted or returned are remembered, with a bit per
 * channel, so the table can be told later without reading it. Work on items and tables needs both
 * the bound library and a handle.
 */
#include "monitorcontrol/ddc/eizo_usb_controller.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "colorlib/numeric/interpolator.h"
#include "monitorcontrol/ddc/vcp_table.h"

namespace {

constexpr int kPresetWrittenValue = 7;
static_assert(kEizoLutSize == kMonitorLutSize, "a table item holds one channel of the monitor's table");

// The colour preset item numbers the monitor's colour modes its own way;
// the presets they are, as DDC/CI and the monitor's menu name them (values
// of VCP 0x14).  Every write of the item selects the user's preset.
struct PresetItem {
  int item;
  int16_t preset;
};
constexpr PresetItem kPresetItems[] = {{1, 0x01}, {2, 0x05}, {3, 0x08}, {kPresetWrittenValue, 0x0B}};

// The preset an item value stands for; -1 for a value of no known mode.
int16_t PresetOfItem(int value) {
  for (const PresetItem& p : kPresetItems)
    if (p.item == value) return p.preset;
  return -1;
}

}  // namespace

// 0 can mean "no item" because the library items used here start at 1.
int EizoItemForVcpCode(int code) {
  switch (code) {
    case 0x12: return kEizoItemContrast;
    case 0x14: return kEizoItemColorPreset;
    case 0x16: return kEizoItemRedGain;
    case 0x18: return kEizoItemGreenGain;
    case 0x1A: return kEizoItemBlueGain;
    default: return 0;
  }
}

// With three channels a word is a small float: the exponent e in bits 10 and up, and v * 2^e in
// the low 10 bits. For v = 100.5, log2 is about 6.65, so e = 3; 100 << 3 = 800 plus the fraction
// 0.5 * 8 = 4 gives 804, and the word is 3072 + 804 = 3876. With fewer channels the word is v
// rounded to the nearest integer.
uint16_t EncodeEizoLutWord(double v, int channels) {
  if (channels < 3) return static_cast<uint16_t>(v + 0.5);
  double l = v > 0 ? std::log2(v) : 0.0;
  // Values below 1 share the exponent 9 of the value 1, so e cannot grow past 9 and 0 encodes with
  // a zero mantissa.
  if (l < 0) l = 0;
  int e = static_cast<int>(std::ceil(9 - l));
  if (e < 0) e = 0;
  const int n = static_cast<int>(std::floor(v));
  const int fraction = static_cast<int>((v - n) * std::ldexp(1.0, e));
  return static_cast<uint16_t>((e << 10) | ((n << e) & 0x03FF) | fraction);
}

// Undoes the encoding: 3876 has exponent 3 and mantissa 804, and 804 / 8 = 100.5.
double DecodeEizoLutWord(uint16_t word, int channels) {
  return channels < 3 ? word : std::ldexp(word & 0x03FF, -(word >> 10));
}

bool CEizoUsbController::ReadItem(int code, int item, int16_t* maximum, int16_t* current) {
  const EizmonEntryPoints* eizmon = Eizmon();
  if (!eizmon || !handle_ || item == 0) return false;
  int minimum = 0, top = 0, value = 0;
  char flag = 0;
  // A failed range query ends the read only if the flag is set; otherwise the current value is
  // still asked for.
  if (!eizmon->getFixData(handle_, item, &minimum, &top, &flag) && flag != 0) return false;
  // A range starting below zero is recorded as a positive offset: a minimum of -50 gives 50.
  if (minimum < 0) SetValueOffset(code, static_cast<int16_t>(-minimum));
  if (!eizmon->getDataFromMonitor(handle_, item, &value)) return false;
  *maximum = static_cast<int16_t>(top);
  *current = static_cast<int16_t>(value);
  // For other codes the numbers pass through unchanged. A preset is translated, so item value 2
  // reads as 0x05, and only an unknown current value makes the read fail.
  if (code != kVcpColorPresetCode) return true;
  *maximum = PresetOfItem(top);
  *current = PresetOfItem(value);
  return *current >= 0;
}

// A code without an item of this route is one the monitor lacks (answered,
// result 1); an item that does not read is a failure.
int16_t CEizoUsbController::GetVcp(MonitorConnection, int code, int16_t* maximum, int16_t* current,
                                   int16_t* resultCode) {
  const int item = EizoItemForVcpCode(code);
  if (item != 0 && ReadItem(code, item, maximum, current)) {
    *resultCode = 0;
    return kControllerOk;
  }
  *maximum = 0;
  *current = 0;
  *resultCode = 1;
  // The answer "not supported" also needs the library and a handle; without them even an unknown
  // code is a failure.
  return item == 0 && Eizmon() && handle_ ? kControllerOk : kControllerFailed;
}

int16_t CEizoUsbController::SetVcp(MonitorConnection, int code, int16_t value) {
  const EizmonEntryPoints* eizmon = Eizmon();
  const int item = EizoItemForVcpCode(code);
  if (!eizmon || !handle_ || item == 0) return kControllerFailed;
  // The requested preset is not looked at: a write of 0x05 also sends 7. SelectsColorPreset tells
  // which preset a write really gives.
  const int sent = code == kVcpColorPresetCode ? kPresetWrittenValue : value;
  return eizmon->setDataToMonitor(handle_, item, sent) ? kControllerOk : kControllerFailed;
}

int16_t CEizoUsbController::ReadCapabilities(MonitorConnection, char* text, int16_t* length) {
  // The caller's buffer must hold 256 bytes, and the length returned counts the terminating zero.
  const int written = std::snprintf(
      text, 256, "cmds( vcp(0x%2x) vcp(0x%2x) vcp(0x%2x) vcp(0x%2x) vcp(0x%2x) vcp(0x%2x) )", 0x12,
      0x12, 0x16, 0x18, 0x1A, 0x14);
  *length = static_cast<int16_t>(written + 1);
  return kControllerOk;
}

int CEizoUsbController::CheckDdcSupport(MonitorConnection connection) {
  int16_t maximum = 0, current = 0, resultCode = 0;
  const bool read = GetVcp(connection, 0x10, &maximum, &current, &resultCode) == kControllerOk && resultCode == 0;
  return read ? kDdcEnabled : kDdcGetRangeFailed;
}

// Samples the piecewise-linear curve through count points at 256 places,
// divided by scale, and sends it as one table item.
bool CEizoUsbController::WriteTable(int item, const double* curve, int count, double scale) {
  // Needs at least two points, since positions are i / (count - 1); WriteLut sees to that.
  // Dividing by scale puts the brightest end at 1, which then maps to the highest entry, 1023 at
  // depth 10.
  LinearInterpolator line;
  if (line.SetSize(count) != kQsaOk) return false;
  for (int i = 0; i < count; ++i) line.SetPoint(i, static_cast<double>(i) / (count - 1), curve[i] / scale);
  const double top = std::ldexp(1.0, GetLutDepth()) - 1;
  int16_t words[kEizoLutSize];
  for (int i = 0; i < kEizoLutSize; ++i) {
    double y = 0;
    line.Evaluate(i / 255.0, &y);
    words[i] = static_cast<int16_t>(EncodeEizoLutWord(y * top, GetLutChannels()));
  }
  return SendTable(item, words);
}

// Uses the library pointer unchecked, so callers must have tested Eizmon() and the handle first.
bool CEizoUsbController::SendTable(int item, const int16_t* words) {
  if (!Eizmon()->setArrayDataToMonitor(handle_, item, words)) return false;
  // Counts accepted items, not whole tables: a full write of three channels adds 3.
  ++writesTaken_;
  int items[3];
  const int count = TableItems(items);
  for (int c = 0; c < count; ++c) {
    // The slot in known_ follows the order of TableItems, so the words land in the channel this
    // item stands for.
    if (items[c] != item) continue;
    std::memcpy(known_.words[c], words, sizeof known_.words[c]);
    knownItems_ |= 1 << c;
  }
  return true;
}

bool CEizoUsbController::WriteLut(const double red[], const double green[], const double blue[],
                                  int count) {
  if (!green || !red || !blue || GetLutDepth() == 0 || GetLutChannels() == 0) return false;
  if (!Eizmon() || !handle_ || count < 2) return false;
  const int last = count - 1;
  // A single table takes the weighted sum of the three curves. The weights add up to 1, so equal
  // curves pass through unchanged.
  if (GetLutChannels() <= 1) {
    double luminance[256];
    // The luminance buffer holds 256 points; the route with three tables has no such limit.
    if (count > 256) return false;
    for (int i = 0; i < count; ++i) luminance[i] = 0.299 * red[i] + 0.587 * green[i] + 0.114 * blue[i];
    // A table that ends dark cannot be normalised.
    if (!(luminance[last] > 0)) return false;
    return WriteTable(kEizoItemSingleLut, luminance, count, luminance[last]);
  }
  // One common scale keeps the balance between the channels: ends of 1.0, 0.9 and 0.8 stay in that
  // ratio, where scaling each by its own end would make them all 1.
  const double top = std::fmax(red[last], std::fmax(green[last], blue[last]));
  if (!(top > 0)) return false;
  bool ok = WriteTable(kEizoItemRedLut, red, count, top);
  // The call stands before "&& ok" so that the remaining tables are sent even after one has
  // failed.
  ok = WriteTable(kEizoItemGreenLut, green, count, top) && ok;
  ok = WriteTable(kEizoItemBlueLut, blue, count, top) && ok;
  return ok;
}

int CEizoUsbController::TableItems(int items[3]) {
  if (GetLutChannels() <= 1) {
    items[0] = kEizoItemSingleLut;
    return 1;
  }
  items[0] = kEizoItemRedLut;
  items[1] = kEizoItemGreenLut;
  items[2] = kEizoItemBlueLut;
  return 3;
}

bool CEizoUsbController::ReadLutWords(MonitorLutWords* table) {
  const EizmonEntryPoints* eizmon = Eizmon();
  if (!eizmon || !handle_ || GetLutDepth() == 0 || GetLutChannels() == 0) return false;
  int items[3];
  const int count = TableItems(items);
  for (int c = 0; c < count; ++c)
    if (!eizmon->getArrayDataFromMonitor(handle_, items[c], reinterpret_cast<uint8_t*>(table->words[c]))) return false;
  // A single table is copied to the other channels, so callers can treat the result as three
  // channels.
  for (int c = count; c < 3; ++c) std::memcpy(table->words[c], table->words[0], sizeof table->words[c]);
  // Kept only after every item was read; a failure part way leaves the known words alone, though
  // the caller's table may be partly filled.
  known_ = *table;
  // Sets one bit per item: 1 for a single table, 7 for three.
  knownItems_ = (1 << count) - 1;
  return true;
}

bool CEizoUsbController::WriteLutWords(const MonitorLutWords& table) {
  const EizmonEntryPoints* eizmon = Eizmon();
  if (!eizmon || !handle_ || GetLutDepth() == 0 || GetLutChannels() == 0) return false;
  int items[3];
  const int count = TableItems(items);
  bool ok = true;
  for (int c = 0; c < count; ++c) ok = SendTable(items[c], table.words[c]) && ok;
  return ok;
}

bool CEizoUsbController::LutWordsKnown(MonitorLutWords* table) {
  int items[3];
  const int count = TableItems(items);
  // All channels must be known; after only red and green were taken the bits are 3, not 7, and the
  // answer is false.
  if (knownItems_ != (1 << count) - 1) return false;
  *table = known_;
  for (int c = count; c < 3; ++c) std::memcpy(table->words[c], table->words[0], sizeof table->words[c]);
  return true;
}

bool CEizoUsbController::LutWordsAlike(const MonitorLutWords& a, const MonitorLutWords& b) {
  const int channels = GetLutChannels();
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < kMonitorLutSize; ++i) {
      // Entries are compared decoded, since equal steps in the words differ in size with the
      // exponent. Words 3872 and 3876 are 4 apart but stand for 100 and 100.5, which is within the
      // tolerance of 1.
      const double step = DecodeEizoLutWord(uint16_t(a.words[c][i]), channels) -
                          DecodeEizoLutWord(uint16_t(b.words[c][i]), channels);
      if (std::fabs(step) > 1) return false;
    }
  return true;
}

// Builds a straight ramp from 0 to the highest entry without touching the monitor, encoded as
// WriteTable does it. At depth 10, entry 255 is 1023.
bool CEizoUsbController::IdentityLutWords(MonitorLutWords* table) {
  if (GetLutDepth() == 0 || GetLutChannels() == 0) return false;
  const double top = std::ldexp(1.0, GetLutDepth()) - 1;
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < kMonitorLutSize; ++i)
      table->words[c][i] = static_cast<int16_t>(EncodeEizoLutWord(i / 255.0 * top, GetLutChannels()));
  return true;
}

// True for 0x0B alone, taken from the preset table so that it stays in step with what SetVcp
// sends.
bool CEizoUsbController::SelectsColorPreset(int16_t preset) { return preset == PresetOfItem(kPresetWrittenValue); }
