#pragma once
// The 128-byte EDID block (version 1) of a monitor: identity, input,
// chromaticities and gamma, timings and the three descriptor blocks from
// which the model name and serial number come.
#include <cstdint>

constexpr int kEdidBlockSize = 128;
constexpr int kEdidDescriptorCount = 3;
constexpr uint8_t kEdidTagMonitorName = 0xFC;
constexpr uint8_t kEdidTagSerialNumber = 0xFF;

struct EdidDescriptor {
  int16_t word;     // the word at +0
  uint8_t byte2;
  uint8_t tag;      // +3
  uint8_t byte4;
  char text[15];    // 13 characters, the byte after them, and a zero
};

struct EdidInfo {
  uint16_t manufacturer;
  uint16_t productCode;
  uint32_t serialNumber;
  int16_t week;
  int16_t year;
  int16_t fixedOne;    // 1 for every parsed block
  int16_t fixedThree;  // 3 for every parsed block
  int16_t videoInput;
  uint8_t digitalInput;  // bit 7 of the video input definition
  int16_t maxHorizontalSize;
  int16_t maxVerticalSize;
  int16_t gammaTimes100;
  int16_t featureSupport;
  double redX, redY, greenX, greenY, blueX, blueY, whiteX, whiteY;
  int16_t establishedTimings[2];
  int16_t manufacturerTimings;
  int16_t standardTimings[8];
  int16_t word54;
  EdidDescriptor descriptors[kEdidDescriptorCount];
  // Reduced to letters, digits, '-' and '_', so that it can name a file.
  char serialText[32];
};

enum : int {
  kEdidParsed = 0,
  kEdidBadVersion = 1,
  kEdidBadRevision = 2,
  kEdidBadHeader = 3,
  kEdidBadChecksum = 4,
};

// The block starts with the fixed header 00 FF FF FF FF FF FF 00 and its
// 128 bytes add up to 0 (modulo 256).
bool EdidBlockIntact(const uint8_t block[kEdidBlockSize]);
// Fills info from block; on a bad header, checksum, version or revision
// info is unchanged.
int ParseEdid(const uint8_t block[kEdidBlockSize], EdidInfo* info);
// The value a recognised monitor needs in VCP 0xF5 before it takes
// commands (1 or 2), 0 for every other monitor.
int EdidPrologueValue(const EdidInfo& info);
// A 10-bit chromaticity value divided by 1024.
double EdidChromaticity(int tenBits);
// The joined 0xFC descriptor texts made a plain name ("Unnamed Monitor"
// when empty); at most size - 1 characters.  False only for an empty name.
bool EdidModelName(const EdidInfo& info, char* name, int size);
