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
