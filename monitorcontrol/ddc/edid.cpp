/*
 * Checks and decodes a 128-byte EDID block, and derives names from the result. ParseEdid tests
 * header, checksum, version and revision before it stores anything, then fills the plain fields,
 * chromaticities, timings and descriptors. The serial text is made last because it draws on the
 * descriptors and the serial number already stored. EdidModelName and EdidPrologueValue work later
 * from the filled EdidInfo alone.
 */
#include "monitorcontrol/ddc/edid.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Descriptors are 18 bytes long. The one at 54 is not listed, as only its first word is kept, in
// word54.
constexpr int kDescriptorOffsets[kEdidDescriptorCount] = {72, 90, 108};
// This value counts as no number: without a serial descriptor the serial text then becomes "0000".
constexpr uint32_t kNoSerialNumber = 0x01010101;
constexpr int kDescriptorTextLength = 13;

// Low byte first, whatever the byte order of the host: bytes 34 12 give 0x1234.
uint16_t Word(const uint8_t* b, int at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

uint32_t Long(const uint8_t* b, int at) {
  return static_cast<uint32_t>(Word(b, at)) | (static_cast<uint32_t>(Word(b, at + 2)) << 16);
}

// High 8 bits in byte hi, the low 2 bits at shift of byte lo.
double Chromaticity(const uint8_t* b, int hi, int lo, int shift) {
  // With 0xA3 in byte hi and low bits 2, the value is 163 * 4 + 2 = 654, or about 0.639.
  return EdidChromaticity((b[hi] << 2) | ((b[lo] >> shift) & 3));
}

bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Bytes 25 and 26 each pack the low bits of four coordinates, highest pair first, hence the shifts
// 6, 4, 2, 0.
void ReadChromaticities(const uint8_t* b, EdidInfo* info) {
  info->redX = Chromaticity(b, 27, 25, 6);
  info->redY = Chromaticity(b, 28, 25, 4);
  info->greenX = Chromaticity(b, 29, 25, 2);
  info->greenY = Chromaticity(b, 30, 25, 0);
  info->blueX = Chromaticity(b, 31, 26, 6);
  info->blueY = Chromaticity(b, 32, 26, 4);
  info->whiteX = Chromaticity(b, 33, 26, 2);
  info->whiteY = Chromaticity(b, 34, 26, 0);
}

void ReadTimings(const uint8_t* b, EdidInfo* info) {
  info->establishedTimings[0] = b[35];
  info->establishedTimings[1] = b[36];
  info->manufacturerTimings = b[37];
  for (int i = 0; i < 8; ++i) info->standardTimings[i] = static_cast<int16_t>(Word(b, 38 + 2 * i));
  info->word54 = static_cast<int16_t>(Word(b, 54));
}

void ReadDescriptors(const uint8_t* b, EdidInfo* info) {
  for (int i = 0; i < kEdidDescriptorCount; ++i) {
    const uint8_t* d = b + kDescriptorOffsets[i];
    EdidDescriptor& out = info->descriptors[i];
    out.word = static_cast<int16_t>(Word(d, 0));
    out.byte2 = d[2];
    out.tag = d[3];
    out.byte4 = d[4];
    // Fourteen bytes from +5 reach one byte past the descriptor. For the last one this is byte
    // 126, still inside the block.
    std::memcpy(out.text, d + 5, 14);
    out.text[14] = '\0';
  }
}

// The first 0xFF descriptor's text, else the 32-bit number, else "0000";
// trailing line feeds and blanks dropped, then every character that could
// leave a file-name part (separators, dots, controls) made '_'.
void MakeSerialText(EdidInfo* info) {
  std::string text;
  if (info->serialNumber != kNoSerialNumber) {
    // The number is printed as signed, so 0xFFFFFFFF gives "-1"; the minus sign passes the filter
    // below.
    text = std::to_string(static_cast<int32_t>(info->serialNumber));
  }
  for (const EdidDescriptor& d : info->descriptors) {
    if (d.tag == kEdidTagSerialNumber) {
      // The descriptor wins over the number even when its text is blank, in which case the result
      // is "0000".
      text = d.text;
      break;
    }
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (text.empty()) text = "0000";
  for (char& c : text) {
    if (!IsAlnum(c) && c != '-' && c != '_') c = '_';
  }
  std::snprintf(info->serialText, sizeof info->serialText, "%s", text.c_str());
}

bool EdidHeaderIntact(const uint8_t* block) {
  static const uint8_t kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  return std::memcmp(block, kHeader, sizeof kHeader) == 0;
}

bool EdidSumIntact(const uint8_t* block) {
  // The sum wraps at 256 by the cast, so a block adding up to 512 leaves 0 and passes.
  uint8_t sum = 0;
  for (int i = 0; i < kEdidBlockSize; ++i) sum = static_cast<uint8_t>(sum + block[i]);
  return sum == 0;
}

}  // namespace

double EdidChromaticity(int tenBits) { return tenBits / 1024.0; }

int EdidPrologueValue(const EdidInfo& info) {
  constexpr uint16_t kSny = 0xD94D, kIbm = 0x4D24;
  // The constants match the manufacturer word as Word() reads it, low byte first: block bytes 4D
  // D9 become 0xD94D.
  if (info.manufacturer == kSny) {
    const uint16_t p = info.productCode;
    return (p == 177 || p == 433 || p == 1712 || p == 1968) ? 2 : 1;
  }
  return (info.manufacturer == kIbm && info.productCode == 6652) ? 2 : 0;
}

bool EdidBlockIntact(const uint8_t block[kEdidBlockSize]) { return EdidHeaderIntact(block) && EdidSumIntact(block); }

int ParseEdid(const uint8_t block[kEdidBlockSize], EdidInfo* info) {
  // The order decides which error is reported: a block with a bad header and a bad sum gives
  // kEdidBadHeader.
  if (!EdidHeaderIntact(block)) return kEdidBadHeader;
  if (!EdidSumIntact(block)) return kEdidBadChecksum;
  if (block[18] != 1) return kEdidBadVersion;
  if (block[19] < 1 || block[19] > 3) return kEdidBadRevision;
  info->manufacturer = Word(block, 8);
  info->productCode = Word(block, 10);
  info->serialNumber = Long(block, 12);
  info->week = block[16];
  info->year = block[17];
  info->fixedOne = 1;
  info->fixedThree = 3;
  info->videoInput = block[20];
  info->digitalInput = (block[20] & 0x80) ? 1 : 0;
  info->maxHorizontalSize = block[21];
  info->maxVerticalSize = block[22];
  // The byte holds gamma times 100 less 100, so 120 becomes 220, a gamma of 2.20.
  info->gammaTimes100 = static_cast<int16_t>(block[23] + 100);
  info->featureSupport = block[24];
  ReadChromaticities(block, info);
  ReadTimings(block, info);
  ReadDescriptors(block, info);
  MakeSerialText(info);
  return kEdidParsed;
}

bool EdidModelName(const EdidInfo& info, char* name, int size) {
  std::string text;
  for (const EdidDescriptor& d : info.descriptors) {
    // Texts are joined without a separator, in block order. The limit of 13 keeps out the extra
    // byte that ReadDescriptors stores after the text.
    if (d.tag == kEdidTagMonitorName) text.append(d.text, strnlen(d.text, kDescriptorTextLength));
  }
  // The default is chosen before trimming, so a name made only of blanks ends up empty and the
  // result is false.
  if (text.empty()) text = "Unnamed Monitor";
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r')) {
    text.pop_back();
  }
  for (char& c : text) {
    if (!IsAlnum(c) && c != ' ') c = '_';
  }
  std::snprintf(name, static_cast<size_t>(size), "%s", text.c_str());
  return !text.empty();
}
