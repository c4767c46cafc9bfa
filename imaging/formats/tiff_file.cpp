/*
 * Parses the classic TIFF structure from a seekable stream: header, first directory, then the
 * values its entries hold or point to. Opening the file settles the byte order and the size, and
 * later reads depend on both, since they pass through one bounds-checked read. The directory is
 * copied into memory once, so tag lookups search that copy and return to the stream only for
 * values too long to sit inside an entry. Blocks handed out belong to the caller, and failing
 * paths release what they had allocated.
 */
#include "imaging/formats/tiff_file.h"

#include <algorithm>
#include <cstring>

#include "framework/core/memory.h"
#include "framework/core/platform_services.h"
#include "framework/platform/text_utils.h"
#include "imaging/formats/byte_order.h"

namespace {

constexpr uint32_t kEntryBytes = 12;

int32_t TypeSize(uint16_t type) { return QsaTiffTypeSize(int16_t(type)); }

// The entry's first value: a byte, a 16-bit or a 32-bit number.
uint32_t FirstValue(const QsaTiffEntry& e, bool littleEndian) {
  // Short values sit at the start of the four-byte field, so width matters: a big-endian SHORT
  // stored as 01 00 00 00 is 256, but read as 32 bits it would be 16777216. When the values don't
  // fit, the field is an offset and falls through to the 32-bit load.
  int32_t size = TypeSize(e.type);
  if (size == 1 && e.count <= 4) return e.raw[0];
  if (size == 2 && e.count <= 2) return QsaLoad16(e.raw, littleEndian);
  return QsaLoad32(e.raw, littleEndian);
}

// The 64-bit byte length of a tag's values.
uint64_t ValueBytes(uint16_t type, uint32_t count) { return uint64_t(count) * uint64_t(TypeSize(type)); }

const QsaTiffEntry* FindEntry(const QsaTiffDirectory* directory, uint16_t tag) {
  if (!directory) return nullptr;
  for (uint16_t i = 0; i < directory->count; ++i) {
    const QsaTiffEntry& e = directory->entries[i];
    // A zero tag anywhere but in the last slot ends the search, so entries after it are not found.
    if (e.tag == 0 && i + 1 < directory->count) return nullptr;
    if (e.tag == tag) return &e;
  }
  return nullptr;
}

}  // namespace

QsaStatus QsaTiffOpen(SpecialFile* stream, int mode, QsaTiffFile** out) {
  auto* file = static_cast<QsaTiffFile*>(QsaAllocMemory(sizeof(QsaTiffFile)));
  if (!file) return kQsaOutOfMemory;
  *file = QsaTiffFile{QsaIsLittleEndianHost() ? 1 : 0, stream, 0};
  // In other modes nothing is read and fileSize stays 0.
  if (mode == 1) {
    uint8_t header[4];
    // The size must be set before the first read, because QsaTiffReadAt checks against it. The
    // header is fetched as plain bytes, so the byte order need not be known yet.
    stream->GetSize(&file->fileSize);
    QsaStatus status = QsaTiffReadAt(file, 0, 4, header);
    bool ii = header[0] == 'I' && header[1] == 'I', mm = header[0] == 'M' && header[1] == 'M';
    if (status == kQsaOk && !ii && !mm) status = kQsaNotATiff;
    const uint16_t magic = status == kQsaOk ? QsaLoad16(header + 2, ii) : 0;
    if (status == kQsaOk && magic != 42) status = magic == kTiffBigMagic ? kQsaTiffNotRead : kQsaNotATiff;
    if (status != kQsaOk) {
      QsaFreeMemory(file);
      return status;
    }
    file->littleEndian = ii ? 1 : 0;
  }
  *out = file;
  return kQsaOk;
}

// Releases only the record; the stream is not closed here.
void QsaTiffClose(QsaTiffFile* file) { QsaFreeMemory(file); }

QsaStatus QsaTiffReadAt(QsaTiffFile* file, uint32_t offset, uint32_t length, void* buffer) {
  if (!buffer) return kQsaBadArgument;
  // The sum is taken in 64 bits: offset 0xFFFFFFFF plus 2 would wrap to 1 in 32 bits and pass.
  if (uint64_t(offset) + length > file->fileSize) return kQsaShortRead;
  QsaStatus status = file->stream->Seek(int32_t(offset), kQsaFromStart);
  if (status != kQsaOk) return status;
  uint32_t got = 0;
  status = file->stream->Read(length, &got, buffer);
  if (status == kQsaOk && got != length) status = kQsaShortRead;
  return status;
}

QsaStatus QsaTiffReadShortAt(QsaTiffFile* file, uint32_t offset, uint16_t* value) {
  uint8_t bytes[2];
  QsaStatus status = QsaTiffReadAt(file, offset, 2, bytes);
  if (status == kQsaOk) *value = QsaLoad16(bytes, file->littleEndian);
  return status;
}

// The offset sits in header bytes 4 to 7. Zero can serve as the failure value because no directory
// can start inside the header.
uint32_t QsaTiffLocateDirectory(QsaTiffFile* file) {
  uint8_t bytes[4];
  if (QsaTiffReadAt(file, 4, 4, bytes) != kQsaOk) return 0;
  return QsaLoad32(bytes, file->littleEndian);
}

QsaTiffDirectory* QsaTiffReadDirectory(QsaTiffFile* file) {
  uint32_t offset = QsaTiffLocateDirectory(file);
  uint16_t count = 0;
  // The header fills the first 8 bytes, so a smaller offset is invalid; this also catches the 0 of
  // a failed locate.
  if (offset < 8 || QsaTiffReadShortAt(file, offset, &count) != kQsaOk || count == 0) return nullptr;
  // The extra 4 bytes are the next-directory offset after the last entry: 10 entries give 124
  // bytes. Even 65535 entries stay far below the 32-bit limit.
  uint32_t length = uint32_t(count) * kEntryBytes + 4;
  if (uint64_t(offset) + 2 + length > file->fileSize) return nullptr;
  uint8_t* bytes = static_cast<uint8_t*>(QsaAllocMemory(length));
  // Directory and entries share one block, so a single free releases both and the entries pointer
  // must not be freed by itself.
  auto* directory =
      static_cast<QsaTiffDirectory*>(QsaAllocMemory(sizeof(QsaTiffDirectory) + count * sizeof(QsaTiffEntry)));
  if (!bytes || !directory || QsaTiffReadAt(file, offset + 2, length, bytes) != kQsaOk) {
    QsaFreeMemory(bytes);
    QsaFreeMemory(directory);
    return nullptr;
  }
  bool le = file->littleEndian;
  directory->count = count;
  directory->entries = reinterpret_cast<QsaTiffEntry*>(directory + 1);
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* p = bytes + i * kEntryBytes;
    QsaTiffEntry& e = directory->entries[i];
    e.tag = QsaLoad16(p, le);
    e.type = QsaLoad16(p + 2, le);
    e.count = QsaLoad32(p + 4, le);
    // Kept unconverted because how the four bytes divide into elements depends on type and count;
    // QsaTiffGetTagArray does that later.
    std::memcpy(e.raw, p + 8, 4);
    e.value = FirstValue(e, le);
  }
  directory->next = QsaLoad32(bytes + count * kEntryBytes, le);
  QsaFreeMemory(bytes);
  return directory;
}

QsaStatus QsaTiffFindTag(const QsaTiffDirectory* directory, uint16_t tag, uint16_t* type, uint32_t* count,
                         uint32_t* value) {
  const QsaTiffEntry* e = FindEntry(directory, tag);
  if (type) *type = e ? e->type : 0;
  if (count) *count = e ? e->count : 0;
  if (value) *value = e ? e->value : 0;
  return e ? kQsaOk : kQsaTiffNoDirectory;
}

QsaStatus QsaTiffGetTagValue(const QsaTiffDirectory* directory, uint16_t tag, uint32_t* value) {
  uint16_t type = 0;
  QsaStatus status = QsaTiffFindTag(directory, tag, &type, nullptr, value);
  if (status != kQsaOk) return status;
  if (type == kTiffByte || type == kTiffAscii || type == kTiffSByte) *value &= 0xFF;
  if (type == kTiffShort || type == kTiffSShort) *value &= 0xFFFF;
  return kQsaOk;
}

QsaStatus QsaTiffGetTagArray(const QsaTiffImage* image, uint16_t tag, void** array, int32_t* elementSize,
                             uint32_t* count, uint16_t* type, bool swap) {
  const QsaTiffEntry* e = FindEntry(image->directory, tag);
  if (!e) return kQsaTiffNoDirectory;
  uint64_t length = ValueBytes(e->type, e->count);
  // The 64-bit length is compared before allocating, so a huge count in a damaged entry is refused
  // here. Zero covers an empty tag and a type whose size is 0.
  if (length > image->file->fileSize || length == 0) return kQsaTiffBadStrip;
  auto* out = static_cast<uint8_t*>(QsaAllocMemory(size_t(length)));
  if (!out) return kQsaOutOfMemory;
  QsaStatus status = kQsaOk;
  // Two SHORTs take 4 bytes and lie in the entry itself; three take 6, so the field then holds
  // their offset.
  if (length <= 4) {
    std::memcpy(out, e->raw, size_t(length));
  } else {
    status = QsaTiffReadAt(image->file, QsaLoad32(e->raw, image->file->littleEndian), uint32_t(length), out);
  }
  if (status != kQsaOk) {
    QsaFreeMemory(out);
    return status;
  }
  int32_t size = TypeSize(e->type);
  bool le = image->file->littleEndian;
  // Each element is loaded in the file's order and stored back natively, which is right on either
  // kind of host. An 8-byte rational is two separate 32-bit numbers, so its halves are converted
  // but never exchanged.
  for (uint32_t i = 0; swap && size >= 2 && i < e->count; ++i) {
    uint8_t* p = out + size_t(i) * size_t(size);
    if (size == 2) {
      uint16_t v = QsaLoad16(p, le);
      std::memcpy(p, &v, 2);
    } else {  // 4-byte elements, and each half of the 8-byte ones
      for (int32_t k = 0; k < size; k += 4) {
        uint32_t v = QsaLoad32(p + k, le);
        std::memcpy(p + k, &v, 4);
      }
    }
  }
  *array = out;
  if (elementSize) *elementSize = size;
  if (count) *count = e->count;
  if (type) *type = e->type;
  return kQsaOk;
}

QsaStatus QsaTiffGetTagNumbers(const QsaTiffImage* image, uint16_t tag, uint32_t** numbers, uint32_t* count) {
  void* array = nullptr;
  int32_t size = 0;
  uint32_t n = 0;
  QsaStatus status = QsaTiffGetTagArray(image, tag, &array, &size, &n, nullptr, true);
  if (status != kQsaOk) return status;
  auto* out = static_cast<uint32_t*>(QsaAllocMemory(size_t(n) * sizeof(uint32_t)));
  // Eight-byte elements such as rationals have no single 32-bit value and are refused.
  if (!out || (size != 1 && size != 2 && size != 4)) {
    QsaFreeMemory(array);
    QsaFreeMemory(out);
    return out ? kQsaTiffBadStrip : kQsaOutOfMemory;
  }
  const auto* bytes = static_cast<const uint8_t*>(array);
  for (uint32_t i = 0; i < n; ++i) {
    if (size == 1) out[i] = bytes[i];
    if (size == 2) {
      uint16_t v;
      std::memcpy(&v, bytes + 2 * i, 2);
      out[i] = v;
    }
    if (size == 4) std::memcpy(&out[i], bytes + 4 * i, 4);
  }
  QsaFreeMemory(array);
  *numbers = out;
  *count = n;
  return kQsaOk;
}

QsaStatus QsaTiffGetRational(QsaTiffFile* file, const QsaTiffDirectory* directory, uint16_t tag,
                             uint32_t* numeratorAndDenominator) {
  const QsaTiffEntry* e = FindEntry(directory, tag);
  if (!e) return kQsaTiffBadPhotometric;
  uint8_t bytes[8];
  // A rational needs 8 bytes and cannot fit in the entry, so the field is taken as an offset. The
  // pair is returned undivided.
  QsaStatus status = QsaTiffReadAt(file, QsaLoad32(e->raw, file->littleEndian), 8, bytes);
  if (status != kQsaOk) return status;
  numeratorAndDenominator[0] = QsaLoad32(bytes, file->littleEndian);
  numeratorAndDenominator[1] = QsaLoad32(bytes + 4, file->littleEndian);
  return kQsaOk;
}

QsaStatus QsaTiffGetCompression(const QsaTiffDirectory* directory, int32_t* compression) {
  uint32_t value = 1, predictor = 1;
  // A failed lookup has already overwritten value with 0, so the default of 1, uncompressed, is
  // set again.
  if (QsaTiffGetTagValue(directory, kTiffTagCompression, &value) != kQsaOk) value = 1;
  // The predictor is consulted for LZW alone; value 2 folds both tags into one private code, 4242,
  // so callers can switch on a single number.
  if (value == kTiffLzw && QsaTiffGetTagValue(directory, kTiffTagPredictor, &predictor) == kQsaOk &&
      predictor == 2)
    value = kTiffLzwPredictor;
  *compression = int32_t(value);
  return kQsaOk;
}

// Photometric 8 and 9 are both Lab but encode a and b differently, hence two signatures. Zero
// means no supported colour space.
icColorSpaceSignature QsaTiffColorSpace(uint32_t photometric) {
  switch (photometric) {
    case 0: return kQsaSigGray;
    case 1: return kQsaSigGrayInverted;
    case 2: return kQsaSigRGB;
    case 5: return kQsaSigCMYK;
    case 8: return kQsaSigLabSigned;
    case 9: return kQsaSigLab;
    default: return 0;
  }
}

int32_t QsaTiffPixelBytes(const QsaTiffImage* image) {
  // Three 16-bit samples take 6 bytes, four 8-bit ones 4.
  return (image->bitsPerSample > 8 ? 2 : 1) * image->samplesPerPixel;
}
