/*
 * Reads the calibration EEPROM one byte command at a time into block->eeprom and works out which
 * calibrator type is attached. Both type determinations start from the version text, turn it into
 * a format number, and probe the memory where the number alone does not settle the type. The type
 * and the probed size then choose the layout to parse, so both must be stored before the parse
 * runs. All parsers go through ReadValue and ReadRun, with a function pointer selecting ordinary
 * or extended memory. The first failing command ends a parse, and fields read before it keep their
 * new values.
 */
#include "colorimeter/eeprom_layout.h"

#include <cstring>

#include "colorimeter/byte_order.h"
#include "colorimeter/chroma_commands.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

using ByteRead = int (*)(CaldataBlock*, uint16_t, uint8_t*);

// The cast limits ordinary memory to addresses 0..255. The highest address the parsers here use is
// 155, the last byte of the third gain.
int OrdinaryRead(CaldataBlock* block, uint16_t address, uint8_t* value) {
  return ChromaReadEEPROMByte_M(block, uint8_t(address), value);
}

// Reads `count` consecutive bytes, one command each.
int ReadRun(CaldataBlock* block, ByteRead read, uint16_t address, int count, uint8_t* bytes) {
  for (int i = 0; i < count; ++i) {
    int result = read(block, uint16_t(address + i), bytes + i);
    if (result != kVxsOk) return result;
  }
  return kVxsOk;
}

// Reads one most-significant-first value of the EEPROM into `value`.
template <class T>
int ReadValue(CaldataBlock* block, ByteRead read, uint16_t address, T* value) {
  uint8_t bytes[sizeof(T)];
  int result = ReadRun(block, read, address, int(sizeof(T)), bytes);
  // The target is assigned only once all its bytes have arrived, so a failed read leaves the field
  // as it was.
  if (result != kVxsOk) return result;
  if constexpr (sizeof(T) == 1) {
    *value = T(bytes[0]);
  } else if constexpr (sizeof(T) == 2) {
    *value = T(VxsBe16(bytes));
  } else {
    // The bits are copied, not converted, so the same branch serves integers and floats. A float
    // field receives the stored pattern itself.
    uint32_t bits = VxsBe32(bytes);
    memcpy(value, &bits, sizeof bits);
  }
  return kVxsOk;
}

// Expects locals named block and read, and returns from the enclosing function on failure. That
// hidden return is why the parsers show no checks of their own.
#define VXS_READ(address, field)                                   \
  do {                                                             \
    int read_result = ReadValue(block, read, (address), &(field)); \
    if (read_result != kVxsOk) return read_result;                 \
  } while (0)

int ParsePage1(CaldataBlock* block, ByteRead read) {
  EepromStructure& e = block->eeprom;
  uint32_t discarded;
  // The first value read from address 0 is dropped and the field comes from a second read. A
  // failure of either one ends the parse.
  VXS_READ(0, discarded);
  VXS_READ(0, e.serialNumber);
  // Nine values four bytes apart cover 4..39, so the next field starts at 40.
  for (int i = 0; i < 9; ++i) VXS_READ(4 + 4 * i, e.factoryMatrix1[i]);
  VXS_READ(40, e.clockPeriodNs);
  VXS_READ(42, e.referenceTicks);
  for (int i = 0; i < 3; ++i) VXS_READ(44 + 2 * i, e.channelReference[i]);
  VXS_READ(50, e.calibrationDate);
  for (int i = 0; i < 9; ++i) VXS_READ(54 + 4 * i, e.factoryMatrix2[i]);
  VXS_READ(90, e.secondCalibrationMark);
  VXS_READ(94, e.eepromPeriodClock);
  VXS_READ(98, e.eepromWord98);
  VXS_READ(102, e.eepromByte102);
  for (int i = 0; i < 3; ++i) VXS_READ(103 + 4 * i, e.eepromDarkCurrent[i]);
  VXS_READ(115, e.eepromByte115);
  // The bytes at 116..120 are passed over. Address 116 is the one the write probe changes.
  VXS_READ(121, e.modelLetter);
  for (int i = 0; i < 4; ++i) VXS_READ(122 + i, e.eepromBytes122[i]);
  VXS_READ(126, e.eepromFormat);
  return kVxsOk;
}

// Factors at 128..139 and gains at 144..155, as page 2 and the extended
// memory hold them.
int ParseFactorsAndGains(CaldataBlock* block, ByteRead read, bool counts) {
  EepromStructure& e = block->eeprom;
  for (int i = 0; i < 3; ++i) {
    // The same twelve bytes are integer counts or factors. The caller decides, and only the chosen
    // array is assigned.
    if (counts) {
      VXS_READ(128 + 4 * i, e.page2Count[i]);
    } else {
      VXS_READ(128 + 4 * i, e.page2Factor[i]);
    }
  }
  for (int i = 0; i < 3; ++i) VXS_READ(144 + 4 * i, e.page2Gain[i]);
  return kVxsOk;
}

// Layout of types 14 and 16. It holds three values for each factory matrix, at scattered
// addresses, and the other six entries of each are not assigned here.
int ParsePs2(CaldataBlock* block, ByteRead read) {
  EepromStructure& e = block->eeprom;
  uint32_t discarded;
  VXS_READ(8, discarded);
  VXS_READ(8, e.serialNumber);
  VXS_READ(0, e.factoryMatrix1[0]);
  VXS_READ(28, e.factoryMatrix1[1]);
  VXS_READ(32, e.factoryMatrix1[2]);
  VXS_READ(16, e.factoryMatrix2[0]);
  VXS_READ(36, e.factoryMatrix2[1]);
  VXS_READ(40, e.factoryMatrix2[2]);
  VXS_READ(6, e.referenceTicks);
  VXS_READ(12, e.calibrationDate);
  VXS_READ(24, e.secondCalibrationMark);
  for (int i = 0; i < 3; ++i) VXS_READ(44 + 4 * i, e.eepromDarkCurrent[i]);
  VXS_READ(121, e.modelLetter);
  VXS_READ(126, e.eepromFormat);
  return kVxsOk;
}

#undef VXS_READ

int ExtendedRead(CaldataBlock* block, uint16_t address, uint8_t* value) {
  return SigmaReadExtendedEEPROMByte_M(block, address, value);
}

// Types of the luminance meters of formats 100..141: probe the memory, then
// the model letter.
int LuminanceMeterType(CaldataBlock* block, int* type) {
  bool writable = false;
  int result = VxsProbeWritable(block, &writable);
  if (result != kVxsOk) return result;
  // Memory that does not keep a write settles the type as 5, whatever its model letter is.
  if (!writable) {
    *type = 5;
    return kVxsOk;
  }
  uint8_t letter = 0;
  result = ChromaReadEEPROMByte_M(block, kVxsModelLetterAddress, &letter);
  if (result != kVxsOk) return result;
  *type = letter == 'F' ? 13 : letter == 'D' ? 14 : 6;
  return kVxsOk;
}

// Case matters: a small l gives 8 and a capital L gives 9.
int LetterOfWideRange(uint8_t m) { return m == 'W' ? 7 : m == 'l' ? 8 : m == 'L' ? 9 : 4; }

int LetterOfWMode(uint8_t m) {
  switch (m) {
    case 'L':
      return 20;
    case 'U':
      return 21;
    case 'T':
      return 22;
    case 'E':
      return 25;
    default:
      return 19;
  }
}

// Step 5 of the type determination: the type from the format number h and
// the model letter m; 0 leaves the type as it was.  *done is set when the
// determination ends here (type 11).
int TypeOfFormat(CaldataBlock* block, int h, uint8_t m, int* type, bool* done) {
  *type = 0;
  *done = false;
  // This range is cut out of the next one, so 500 and 510 use the wide-range letters while 505
  // does not. Letter W gives 7 for format 510 but 4 for 505.
  if (h >= 501 && h <= 509) {
    *type = m == '5' ? 24 : m == 'A' ? 23 : m == 'L' ? 9 : 4;
  } else if ((h >= 400 && h <= 500) || (h >= 510 && h <= 520)) {
    *type = LetterOfWideRange(m);
  } else if (h >= 142 && h <= 159) {
    *type = m == 'D' ? 16 : 4;
  } else if (h >= 100 && h <= 141) {
    return LuminanceMeterType(block, type);
  } else if (h >= 300 && h <= 303) {
    *type = 10;
  } else if (h >= 304 && h <= 329) {
    *type = 11;
    *done = true;
  } else if (h >= 350 && h <= 369) {
    *type = 2;
  } else if (h >= 600 && h <= 629) {
    VXSParseEEPROMpage2_M(block);
    *type = LetterOfWMode(m);
  }
  return kVxsOk;
}

// Step 6: the parse that the type calls for.
int ParseForType(CaldataBlock* block) {
  int type = block->header.calibratorType;
  // These two types have their own layout and skip page 2 whatever the probed size is.
  if (type == 14 || type == 16) return GammaParsePS2EEPROM_M(block);
  int result = VXSParseChromaEEPROM_M(block);
  if (result != kVxsOk) return result;
  // With 128 bytes the upper addresses only repeat page 1, so page 2 is parsed only when the probe
  // found 256.
  return block->eeprom.eepromSize >= 256 ? VXSParseEEPROMpage2_M(block) : kVxsOk;
}

}  // namespace

int VxsFormatNumber(const char* version) {
  int number = 0;
  size_t length = strlen(version);
  // Position 1, the point, is stepped over without being checked. The first missing or non-digit
  // character ends the number, so "5.2" gives 52 and an empty text gives 0.
  for (size_t position : {size_t(0), size_t(2), size_t(3)}) {
    if (position >= length || version[position] < '0' || version[position] > '9') break;
    number = number * 10 + (version[position] - '0');
  }
  return number;
}

int VxsProbeWritable(CaldataBlock* block, bool* writable) {
  uint8_t kept = 0;
  int result = ChromaReadEEPROMByte_M(block, kVxsWriteProbeAddress, &kept);
  if (result != kVxsOk) return result;
  // The probe value must differ from the kept one, or reading it back would prove nothing. A kept
  // 0xA5 is therefore tested with 0x5A.
  uint8_t probe = kept == 0xA5 ? 0x5A : 0xA5;
  uint8_t seen = 0;
  result = ChromaForceWriteEEPROMByte_M(block, kVxsWriteProbeAddress, probe);
  if (result == kVxsOk) result = ChromaReadEEPROMByte_M(block, kVxsWriteProbeAddress, &seen);
  *writable = result == kVxsOk && seen == probe;
  // Whatever went wrong, the byte goes back unless it is known to hold its value.
  bool intact = result == kVxsOk && seen == kept;
  // After a failed command the cell's content is unknown, so the old value is written again. Only
  // a successful read that still shows the old value makes this unnecessary.
  int restored = intact ? kVxsOk : ChromaForceWriteEEPROMByte_M(block, kVxsWriteProbeAddress, kept);
  // A failure of the probe itself is reported ahead of the result of restoring.
  return result != kVxsOk ? result : restored;
}

int VXSParseChromaEEPROM_M(CaldataBlock* block) { return ParsePage1(block, OrdinaryRead); }

int VXSParseEEPROMpage2_M(CaldataBlock* block) {
  int type = block->header.calibratorType;
  // Types 23 and 24 hold counts at 128..139, so calibratorType must be set before this call.
  return ParseFactorsAndGains(block, OrdinaryRead, type == 23 || type == 24);
}

int VXSParseExtendedEEPROM_M(CaldataBlock* block) { return ParseFactorsAndGains(block, ExtendedRead, false); }

int GammaParsePS2EEPROM_M(CaldataBlock* block) { return ParsePs2(block, OrdinaryRead); }

int ChromaDetermineEEPROMSize_M(CaldataBlock* block, uint16_t* size) {
  *size = 0;
  // Each byte is compared with the one 128 higher. One difference shows that page 2 is separate
  // memory and ends the probe early; sixteen equal pairs are taken as a 128-byte memory that
  // repeats itself.
  for (int address = 0; address < kVxsSizeProbeBytes; ++address) {
    uint8_t low = 0, high = 0;
    int result = ChromaReadEEPROMByte_M(block, uint8_t(address), &low);
    if (result == kVxsOk) result = ChromaReadEEPROMByte_M(block, uint8_t(address + 128), &high);
    if (result != kVxsOk) return result;
    if (low != high) {
      *size = 256;
      return kVxsOk;
    }
  }
  *size = 128;
  return kVxsOk;
}

int ChromaDetermineCalibratorType_M(CaldataBlock* block, const char* version) {
  if (version[0] == 0) return kVxsNoReply;
  // The size goes straight into the block because ParseForType reads it from there.
  int result = ChromaDetermineEEPROMSize_M(block, &block->eeprom.eepromSize);
  if (result != kVxsOk) return result;
  uint8_t letter = 0;
  result = ChromaReadEEPROMByte_M(block, kVxsModelLetterAddress, &letter);
  if (result != kVxsOk) return result;
  // A version text of seven or more characters that starts with 1 bypasses the format table and is
  // given type 2 and format 199 directly.
  if (strlen(version) > 6 && version[0] == '1') {
    block->header.calibratorType = 2;
    block->header.formatNumber = 199;
  } else {
    int h = VxsFormatNumber(version);
    block->header.formatNumber = int16_t(h);
    int type = 0;
    bool done = false;
    result = TypeOfFormat(block, h, letter, &type, &done);
    if (result != kVxsOk) return result;
    // A 0 means the table had no entry for this format, so the type already in the header stays.
    if (type != 0) block->header.calibratorType = type;
    if (done) {
      // Type 11 takes its factors and gains from the extended memory. ParseForType would look for
      // them on page 2 of the ordinary memory, so this path replaces it.
      VXSParseExtendedEEPROM_M(block);
      return VXSParseChromaEEPROM_M(block);
    }
  }
  return ParseForType(block);
}

int GammaDetermineCalibratorType_M(CaldataBlock* block, const char* version) {
  if (version[0] == 0) return kVxsNoReply;
  int h = VxsFormatNumber(version);
  block->header.gammaFormatNumber = int16_t(h);
  // The number is stored before this refusal, so the header shows it even when the instrument
  // belongs to the other family.
  if (h > 141) return kVxsWrongFamily;
  int type = 0;
  int result = LuminanceMeterType(block, &type);
  if (result != kVxsOk) return result;
  block->header.calibratorType = type;
  if (type == 6 || type == 13) return VXSParseChromaEEPROM_M(block);
  if (type == 14) return GammaParsePS2EEPROM_M(block);
  // Type 5 is the one result left here, and nothing is parsed for it.
  return kVxsOk;
}

int VxsReadEepromRun(CaldataBlock* block, uint8_t address, int count, uint8_t* bytes) {
  return ReadRun(block, OrdinaryRead, address, count, bytes);
}

int VxsWriteEepromRun(CaldataBlock* block, uint8_t address, int count, const uint8_t* bytes) {
  for (int i = 0; i < count; ++i) {
    // Address plus count must stay within 256, because the cast would turn 250 + 6 into address 0.
    int result = ChromaWriteEEPROMByte_M(block, uint8_t(address + i), bytes[i]);
    // Bytes already written are not rolled back, so a failure can leave a value half old and half
    // new.
    if (result != kVxsOk) return result;
  }
  return kVxsOk;
}

int VxsWriteEepromWord32(CaldataBlock* block, uint8_t address, uint32_t value) {
  uint8_t bytes[4];
  VxsPutBe32(bytes, value);
  return VxsWriteEepromRun(block, address, 4, bytes);
}

int VxsWriteEepromFloat(CaldataBlock* block, uint8_t address, float value) {
  uint32_t bits;
  // The float travels as its bit pattern, so 1.0 is stored as 3F 80 00 00 and reads back
  // unchanged.
  memcpy(&bits, &value, sizeof bits);
  return VxsWriteEepromWord32(block, address, bits);
}

int VxsReadEepromWord32(CaldataBlock* block, uint8_t address, uint32_t* value) {
  return ReadValue(block, OrdinaryRead, address, value);
}

int VxsReadEepromFloat(CaldataBlock* block, uint8_t address, float* value) {
  return ReadValue(block, OrdinaryRead, address, value);
}
