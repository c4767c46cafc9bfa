// The whole first EEPROM page as a raw image, and the readable report of
// the EEPROM or of an image of it (little-endian, field by field).
#include <cstring>

#include "colorimeter/byte_order.h"
#include "colorimeter/chroma_commands.h"
#include "colorimeter/date_text.h"
#include "colorimeter/measure_support.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

constexpr int kImageSize = 128;
// Room for the 24-character date plus zero padding, so the text in the report is always
// terminated.
constexpr size_t kDateField = 32;

using Put = void (*)(const CaldataBlock* block, const uint8_t* bytes, uint8_t* report);

// Address and length name the source bytes, while put converts them and holds the report offset
// itself. Reading from the instrument and parsing an image both walk the same table, so their
// page-1 reports agree.
struct ReportField {
  uint8_t address;
  uint8_t length;
  Put put;
};

// Each four-byte float widens to an eight-byte double. A matrix of nine takes 36 bytes in and 72
// out, so the one written at report offset 8 ends at 79.
void PutDoubles(const uint8_t* floats, int count, uint8_t* out) {
  for (int i = 0; i < count; ++i) VxsPutLe<double>(out + 8 * i, VxsBeFloat(floats + 4 * i));
}

void PutDate(const uint8_t* bytes, uint8_t* out) {
  char text[kDateField];
  // The result needs no check: a failed conversion leaves the text empty, and the field becomes 32
  // zero bytes.
  VxsDateText(VxsBe32(bytes), false, text, sizeof text);
  memset(out, 0, kDateField);
  memcpy(out, text, strlen(text));
}

// Types 11 and 12 hold integers in the dark-current bytes, types 23 and 24 in the page-2 bytes.
// The two sets do not overlap.
bool CountsInDarkField(const CaldataBlock* block) { return VxsTypeIn(block, {11, 12}); }
bool CountsOnPage2(const CaldataBlock* block) { return VxsTypeIn(block, {23, 24}); }

// In the order the instrument is read.
const ReportField kFields[] = {
    {0, 4, [](const CaldataBlock*, const uint8_t* b, uint8_t* r) { VxsPutLe<uint32_t>(r + 4, VxsBe32(b)); }},
    {40, 2, [](const CaldataBlock*, const uint8_t* b, uint8_t* r) { VxsPutLe<double>(r + 80, VxsBe16(b) * 1e-9); }},
    {4, 36, [](const CaldataBlock*, const uint8_t* b, uint8_t* r) { PutDoubles(b, 9, r + 8); }},
    {42, 2, [](const CaldataBlock*, const uint8_t* b, uint8_t* r) { VxsPutLe<double>(r + 88, VxsBe16(b) * 0.01); }},
    {44, 2, [](const CaldataBlock*, const uint8_t* b, uint8_t* r) { VxsPutLe<uint16_t>(r + 96, VxsBe16(b)); }},
    {46, 2, [](const CaldataBlock*, const uint8_t* b, uint8_t* r) { VxsPutLe<uint16_t>(r + 98, VxsBe16(b)); }},
    {48, 2, [](const CaldataBlock*, const uint8_t* b, uint8_t* r) { VxsPutLe<uint16_t>(r + 100, VxsBe16(b)); }},
    {50, 4, [](const CaldataBlock*, const uint8_t* b, uint8_t* r) { PutDate(b, r + 102); }},
    {54, 36, [](const CaldataBlock*, const uint8_t* b, uint8_t* r) { PutDoubles(b, 9, r + 136); }},
    {90, 4, [](const CaldataBlock*, const uint8_t* b, uint8_t* r) { PutDate(b, r + 208); }},
    {94, 4, [](const CaldataBlock*, const uint8_t* b, uint8_t* r) { PutDoubles(b, 1, r + 240); }},
    {98, 4, [](const CaldataBlock*, const uint8_t* b, uint8_t* r) { PutDate(b, r + 248); }},
    {102, 1, [](const CaldataBlock*, const uint8_t* b, uint8_t* r) { r[280] = b[0]; }},
    {103, 12,
     [](const CaldataBlock* block, const uint8_t* b, uint8_t* r) {
       // Floats go to report bytes 288..311 and counts to 312..323. Only one area is written, so
       // the other keeps what the caller had there.
       if (!CountsInDarkField(block)) return PutDoubles(b, 3, r + 288);
       for (int i = 0; i < 3; ++i) VxsPutLe<uint32_t>(r + 312 + 4 * i, VxsBe32(b + 4 * i));
     }},
    {115, 1, [](const CaldataBlock*, const uint8_t* b, uint8_t* r) { r[324] = b[0]; }},
    {121, 1, [](const CaldataBlock*, const uint8_t* b, uint8_t* r) { r[325] = b[0]; }},
    {122, 4, [](const CaldataBlock*, const uint8_t* b, uint8_t* r) { memcpy(r + 326, b, 4); }},
    {126, 2, [](const CaldataBlock*, const uint8_t* b, uint8_t* r) { VxsPutLe<uint16_t>(r + 330, VxsBe16(b)); }},
};

// Page-2 values at 128..139: factors, or counts on types 23 and 24.
void PutPage2Values(const CaldataBlock* block, const uint8_t* bytes, uint8_t* report) {
  // Factors fill 336..359 and counts 364..375. The area that does not apply to the type is left
  // untouched.
  if (!CountsOnPage2(block)) return PutDoubles(bytes, 3, report + 336);
  for (int i = 0; i < 3; ++i) VxsPutLe<uint32_t>(report + 364 + 4 * i, VxsBe32(bytes + 4 * i));
}

int ReadBytes(CaldataBlock* block, int address, int length, bool extended, uint8_t* bytes) {
  for (int i = 0; i < length; ++i) {
    int result = extended ? ChromaReadExtendedEEPROMByte_M(block, uint16_t(address + i), &bytes[i])
                          : ChromaReadEEPROMByte_M(block, uint8_t(address + i), &bytes[i]);
    if (result != kVxsOk) return result;
  }
  return kVxsOk;
}

}  // namespace

int ChromaReadEntireEEPROM_M(CaldataBlock* block, uint8_t* image) {
  return ReadBytes(block, 0, kImageSize, false, image);
}

int ChromaWriteEntireEEPROM_M(CaldataBlock* block, const uint8_t* image) {
  for (int address = 0; address < kImageSize; ++address) {
    // The write stops at the first failure, leaving new bytes below that address and the old ones
    // from there on.
    int result = ChromaWriteEEPROMByte_M(block, uint8_t(address), image[address]);
    if (result != kVxsOk) return result;
  }
  return kVxsOk;
}

int ChromaReadEEPROMStruct_M(CaldataBlock* block, uint8_t* report) {
  for (const ReportField& field : kFields) {
    // Sized for the two matrices, the longest entries of kFields. A longer entry would need a
    // larger buffer.
    uint8_t bytes[36];
    int result = ReadBytes(block, field.address, field.length, false, bytes);
    if (result != kVxsOk) return result;
    // Each field is converted as soon as it is read, so a later failure leaves a partly filled
    // report.
    field.put(block, bytes, report);
  }
  return kVxsOk;
}

int ChromaParseEEPROMStruct_M(CaldataBlock* block, const uint8_t* image, uint8_t* report) {
  // No instrument command is sent here. The block only supplies the calibrator type that decides
  // between counts and floats.
  for (const ReportField& field : kFields) field.put(block, image + field.address, report);
  return kVxsOk;
}

// Page 2 of types 23 and 24 is read from the ordinary memory, as their
// image holds it; the other types read the extended memory.
int ChromaReadExtendedEEPROMStruct_M(CaldataBlock* block, uint8_t* report) {
  int result = ChromaReadEEPROMStruct_M(block, report);
  if (result != kVxsOk) return result;
  uint8_t bytes[12];
  result = ReadBytes(block, 128, 12, !CountsOnPage2(block), bytes);
  if (result != kVxsOk) return result;
  PutPage2Values(block, bytes, report);
  return kVxsOk;
}

// The last gain ends at offset 155, so the image must hold at least 156 bytes, more than the 128
// that ChromaReadEntireEEPROM_M delivers.
int ChromaParseExtendedEEPROMStruct_M(CaldataBlock* block, const uint8_t* image, uint8_t* report) {
  ChromaParseEEPROMStruct_M(block, image, report);
  PutPage2Values(block, image + 128, report);
  // These values and the gains at 376..399 appear only when an image is parsed.
  // ChromaReadExtendedEEPROMStruct_M leaves their report bytes unwritten.
  VxsPutLe<uint16_t>(report + 360, VxsBe16(image + 140));
  report[362] = image[142];
  PutDoubles(image + 144, 3, report + 376);
  return kVxsOk;
}
