#pragma once
// EEPROM addresses the driver reads and the probes it runs at every open.
#include <cstdint>

#include "colorimeter/caldata_block.h"

constexpr uint8_t kVxsModelLetterAddress = 121;
// The writability probe of the luminance meters changes this byte, which
// holds no calibration data, and always writes its value back.
constexpr uint8_t kVxsWriteProbeAddress = 116;
// The size probe compares this many bytes of page 1 with page 2.
constexpr int kVxsSizeProbeBytes = 16;

// The three-digit format number of a version text ("5.20" gives 520).
int VxsFormatNumber(const char* version);
// Whether the ordinary memory keeps a written byte; the byte is restored.
int VxsProbeWritable(CaldataBlock* block, bool* writable);

// Reads or writes `count` consecutive bytes of the ordinary memory, one
// command each; writes skip bytes that already hold their value.
int VxsReadEepromRun(CaldataBlock* block, uint8_t address, int count, uint8_t* bytes);
int VxsWriteEepromRun(CaldataBlock* block, uint8_t address, int count, const uint8_t* bytes);
// One value, most significant byte first.
int VxsWriteEepromFloat(CaldataBlock* block, uint8_t address, float value);
int VxsWriteEepromWord32(CaldataBlock* block, uint8_t address, uint32_t value);
int VxsReadEepromFloat(CaldataBlock* block, uint8_t address, float* value);
int VxsReadEepromWord32(CaldataBlock* block, uint8_t address, uint32_t* value);
