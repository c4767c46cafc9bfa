/*
 * Keeps a profile in memory as a tag table with a parallel array of data blocks, and finds, reads,
 * writes, adds and removes tags in it. Byte access goes through QsaICCLoadTagAt, which fetches a
 * block on first use, so it can fail although the entry exists. Equal offsets mean a shared block,
 * which is why freeing and replacing look at the whole table. New tags draw provisional offsets
 * from profileSize, and removing a tag never lowers it, so an offset is not handed out twice.
 */
#include "colorlib/icc/profile.h"

#include <cstring>
#include <ctime>

#include "colorlib/icc/tag_types.h"
#include "framework/core/memory.h"

namespace {

void ClearEntry(QsaProfileRec* p, int i) {
  p->tags[i] = {kQsaSigNotSet, 0, 0};
  p->data[i] = nullptr;
}

int FirstIndex(const QsaProfileRec* p, uint32_t signature) {
  for (uint32_t i = 0; i < p->tagCount; ++i)
    if (p->tags[i].signature == signature) return int(i);
  return -1;
}

// Frees the block of entry i unless another entry shares it (same offset),
// then drops entry i, moving the later entries up.
void DropEntry(QsaProfileRec* p, int i) {
  bool shared = false;
  for (uint32_t j = 0; j < p->tagCount; ++j)
    if (int(j) != i && p->tags[j].offset == p->tags[i].offset) shared = true;
  if (!shared) QsaFreeMemory(p->data[i]);
  for (uint32_t j = uint32_t(i) + 1; j < p->tagCount; ++j) {
    p->tags[j - 1] = p->tags[j];
    p->data[j - 1] = p->data[j];
  }
  --p->tagCount;
  // The last slot still holds a copy of what moved up; clearing it leaves no second pointer to
  // that block.
  ClearEntry(p, int(p->tagCount));
}

// The loaded data of the first entry with the signature and its index.
QsaStatus LoadedTag(QsaProfileRec* p, uint32_t signature, int* index) {
  if (p->tagCount == 0) return kQsaTagMissing;
  int i = FirstIndex(p, signature);
  // A failed load is reported as a missing tag too, so callers cannot tell the two apart.
  if (i < 0 || QsaICCLoadTagAt(p, i) != kQsaOk) return kQsaTagMissing;
  *index = i;
  return kQsaOk;
}

bool InsideTag(uint32_t offset, uint32_t length, uint32_t size) {
  // The sum is taken in 64 bits: offset 8 with length 0xFFFFFFFC would wrap to 4 in 32 bits and
  // pass. An offset equal to the size is refused even for length 0.
  return offset < size && uint64_t(offset) + length <= size;
}

// A zero-filled block of size bytes (one byte for an empty tag).
void* ZeroBlock(uint32_t size) {
  void* block = QsaAllocMemory(size ? size : 1);
  if (block) std::memset(block, 0, size ? size : 1);
  return block;
}

// The block of a new entry for the signature, once the entry is sure to
// fit: the table has room (unless the signature's own entries are about to
// make it) and the provisional offsets stay within 32 bits.
QsaStatus NewEntryBlock(const QsaProfileRec* p, uint32_t signature, uint32_t size, void** block) {
  if (FirstIndex(p, signature) < 0 && p->tagCount >= uint32_t(kQsaMaxTags)) return kQsaOutOfMemory;
  if (p->profileSize + QsaICCTagRoom(size) > 0xFFFFFFFFu) return kQsaBadArgument;
  *block = ZeroBlock(size);
  return *block ? kQsaOk : kQsaOutOfMemory;
}

// A new entry at the provisional offset profileSize, which then moves on.
void AppendEntry(QsaProfileRec* p, uint32_t signature, uint32_t size, void* block) {
  const uint32_t i = p->tagCount++;
  p->tags[i] = {signature, p->profileSize, size};
  p->data[i] = block;
  // In a new profile, tags of 20 and 0 bytes get offsets 128 and 148, and the next one 149;
  // without the byte for the empty tag, the third would share its offset and so count as sharing
  // its block.
  p->profileSize = uint32_t(p->profileSize + QsaICCTagRoom(size));
}

// Moves the last character to the front: 'MCH5' (0x4D434835) becomes '5CLR' (0x35434C52) and
// 'MCHA' becomes 'ACLR'. Codes with another prefix or last byte, such as 'MCHG', come back
// unchanged.
uint32_t MultichannelToColorants(uint32_t space) {
  const uint32_t prefix = (uint32_t('M') << 24) | (uint32_t('C') << 16) | (uint32_t('H') << 8);
  if ((space & 0xFFFFFF00u) != prefix) return space;
  uint32_t x = space & 0xFF;
  if ((x >= 0x01 && x <= 0x39) || (x >= 'A' && x <= 'F'))
    return (x << 24) | (uint32_t('C') << 16) | (uint32_t('L') << 8) | uint32_t('R');
  return space;
}

}  // namespace

void QsaICCDefaultHeader(QsaICCHeader* h) {
  std::memset(h, 0, sizeof *h);
  h->cmm = kQsaSigNotSet;
  h->version = 0x02100000;
  h->deviceClass = kQsaSigNotSet;
  h->colorSpace = kQsaSigNotSet;
  h->pcs = kQsaSigNotSet;
  std::time_t now = std::time(nullptr);
  // The date stays all zero when the time cannot be converted.
  if (const std::tm* t = std::gmtime(&now)) {
    h->date[0] = uint16_t(t->tm_year + 1900);
    h->date[1] = uint16_t(t->tm_mon + 1);
    h->date[2] = uint16_t(t->tm_mday);
    h->date[3] = uint16_t(t->tm_hour);
    h->date[4] = uint16_t(t->tm_min);
    h->date[5] = uint16_t(t->tm_sec);
  }
  h->magic = QsaFourCC("acsp");
  h->platform = kQsaSigNotSet;
  // In s15Fixed16, 0xF6D6 is 63190 / 65536 = 0.9642 and 0xD32D is 54061 / 65536 = 0.8249: the D50
  // white point.
  h->illuminant[0] = 0x0000F6D6;
  h->illuminant[1] = 0x00010000;
  h->illuminant[2] = 0x0000D32D;
  h->creator = QsaFourCC("KESA");
}

void QsaICCCopyLocation(QsaProfileLocation* destination, const QsaProfileLocation* source) {
  // Clearing first leaves a terminator after any copied path, as at most one byte less than the
  // field is copied. The two locations must be different records, since the source is read after
  // this.
  std::memset(destination, 0, sizeof *destination);
  if (QsaIsFilePath(source))
    std::memcpy(destination->path, source->path, strnlen(source->path, sizeof source->path - 1));
  else
    QsaSetMemoryLocation(source->memory.Record(), destination);
}

QsaStatus QsaICCNewProfile(QsaProfileRec** out, const QsaProfileLocation* location) {
  const QsaStatus status = QsaICCNewProfileToRead(out, location);
  if (!status) QsaICCDefaultHeader(&(*out)->header);
  return status;
}

QsaStatus QsaICCNewProfileToRead(QsaProfileRec** out, const QsaProfileLocation* location) {
  if (!out) return kQsaNullRecord;
  auto* p = static_cast<QsaProfileRec*>(QsaAllocMemory(sizeof(QsaProfileRec)));
  *out = p;
  if (!p) return kQsaOutOfMemory;
  std::memset(p, 0, sizeof *p);
  // Offsets start past the 128 header bytes.
  p->profileSize = 128;
  for (int i = 0; i < kQsaMaxTags; ++i) ClearEntry(p, i);
  // A new profile counts as modified; QsaICCOpenProfile clears the bit after a successful read.
  p->flags = kQsaProfileModified;
  if (location) {
    QsaICCCopyLocation(&p->location, location);
    p->flags |= kQsaProfileLocationBacked;
  }
  return kQsaOk;
}

QsaStatus QsaICCFreeProfile(QsaProfileRec* p) {
  if (!p) return kQsaOk;
  for (uint32_t i = 0; i < p->tagCount; ++i) {
    void* block = p->data[i];
    if (!block) continue;
    QsaFreeMemory(block);
    // Clears every pointer to the freed block, so an entry sharing it is skipped later instead of
    // freeing it again.
    for (uint32_t j = i; j < p->tagCount; ++j)
      if (p->data[j] == block) p->data[j] = nullptr;
  }
  QsaFreeMemory(p->fileImage);
  QsaFreeMemory(p);
  return kQsaOk;
}

QsaStatus QsaICCGetHeader(const QsaProfileRec* p, QsaICCHeader* out) {
  if (!p || !out) return kQsaNullRecord;
  *out = p->header;
  return kQsaOk;
}

uint32_t QsaICCGetDeviceClass(const QsaProfileRec* p) { return p ? p->header.deviceClass : 0; }

uint32_t QsaICCGetColorSpace(const QsaProfileRec* p) {
  return p ? MultichannelToColorants(p->header.colorSpace) : 0;
}

uint32_t QsaICCGetPCS(const QsaProfileRec* p) {
  return p ? MultichannelToColorants(p->header.pcs) : 0;
}

uint16_t QsaICCGetRenderingIntent(const QsaProfileRec* p) {
  return p ? uint16_t(p->header.renderingIntent) : 0;
}

void QsaICCSetColorSpace(QsaProfileRec* p, uint32_t space) {
  if (p) p->header.colorSpace = space;
}

QsaStatus QsaICCGetTagCount(const QsaProfileRec* p, uint32_t* count) {
  if (!p || !count) return kQsaNullRecord;
  *count = p->tagCount;
  return kQsaOk;
}

int QsaICCFindTag(const QsaProfileRec* p, uint32_t signature, int* found) {
  if (!p || !found) return -1;
  int i = FirstIndex(p, signature);
  *found = i >= 0;
  return i;
}

// The profile keeps ownership: the pointer is good until the tag is removed or reallocated or the
// profile freed. Writing through it changes all tags that share the block and does not set
// kQsaProfileModified.
void* QsaICCGetTagData(QsaProfileRec* p, uint32_t signature) {
  if (!p) return nullptr;
  int i = FirstIndex(p, signature);
  if (i < 0 || QsaICCLoadTagAt(p, i) != kQsaOk) return nullptr;
  return p->data[i];
}

uint32_t QsaICCGetTagSize(const QsaProfileRec* p, uint32_t signature) {
  if (!p) return 0;
  int i = FirstIndex(p, signature);
  return i < 0 ? 0 : p->tags[i].size;
}

QsaStatus QsaICCGetTagType(QsaProfileRec* p, uint32_t signature, uint32_t* type) {
  const uint32_t length = 4;
  return QsaICCReadTagBytes(p, signature, 0, &length, type);
}

// A null buffer asks for the size alone and loads nothing. With a buffer, length is its capacity:
// a longer tag is cut to it, a null length copies the whole tag, and the count copied is not
// reported back.
QsaStatus QsaICCReadTag(QsaProfileRec* p, uint32_t signature, uint32_t* length, void* buffer) {
  if (!p) return kQsaNullRecord;
  int i = -1;
  if (!buffer) {
    if (p->tagCount == 0 || (i = FirstIndex(p, signature)) < 0) return kQsaTagMissing;
    if (length) *length = p->tags[i].size;
    return kQsaOk;
  }
  QsaStatus status = LoadedTag(p, signature, &i);
  if (status) return status;
  uint32_t n = p->tags[i].size;
  if (length && *length < n) n = *length;
  std::memcpy(buffer, p->data[i], n);
  return kQsaOk;
}

QsaStatus QsaICCReadTagBytes(QsaProfileRec* p, uint32_t signature, uint32_t offset,
                             const uint32_t* length, void* buffer) {
  if (!p || !length) return kQsaNullRecord;
  int i;
  QsaStatus status = LoadedTag(p, signature, &i);
  // A null buffer only makes sure that the tag loads; the range is not checked then.
  if (status || !buffer) return status;
  if (!InsideTag(offset, *length, p->tags[i].size)) return kQsaRangeOutsideTag;
  std::memcpy(buffer, static_cast<uint8_t*>(p->data[i]) + offset, *length);
  return kQsaOk;
}

QsaStatus QsaICCWriteTagBytes(QsaProfileRec* p, uint32_t signature, uint32_t offset,
                              uint32_t length, const void* source) {
  if (!p) return kQsaNullRecord;
  int i;
  QsaStatus status = LoadedTag(p, signature, &i);
  if (status || !source) return status;
  if (!InsideTag(offset, length, p->tags[i].size)) return kQsaRangeOutsideTag;
  std::memcpy(static_cast<uint8_t*>(p->data[i]) + offset, source, length);
  p->flags |= kQsaProfileModified;
  return kQsaOk;
}

QsaStatus QsaICCAllocTag(QsaProfileRec* p, uint32_t signature, uint32_t size) {
  if (!p) return kQsaNullRecord;
  int i = FirstIndex(p, signature);
  void* block = nullptr;
  if (i < 0) {
    QsaStatus status = NewEntryBlock(p, signature, size, &block);
    if (!status) AppendEntry(p, signature, size, block);
    return status;
  }
  // Loading gives all entries of this offset the same block, so the old pointer below is the one
  // block to free.
  QsaStatus status = QsaICCLoadTagAt(p, i);
  if (status) return status;
  if (!(block = ZeroBlock(size))) return kQsaOutOfMemory;
  void* old = p->data[i];
  // The offset stays even if the tag grows: for loaded data it only tells blocks apart until
  // QsaICCWriteProfile lays out the real ones.
  const uint32_t offset = p->tags[i].offset;
  // Sharing entries must take the new block and size together, or they would point at freed
  // memory. The old contents are not carried over.
  for (uint32_t j = 0; j < p->tagCount; ++j) {
    if (p->tags[j].offset != offset) continue;
    p->data[j] = block;
    p->tags[j].size = size;
  }
  QsaFreeMemory(old);
  return kQsaOk;
}

QsaStatus QsaICCNewTag(QsaProfileRec* p, uint32_t signature, uint32_t type, uint32_t size) {
  if (!p) return kQsaMissingData;
  // The old entries go only once the new tag is sure to take their place.
  void* block = nullptr;
  QsaStatus status = NewEntryBlock(p, signature, size, &block);
  if (status) return status;
  // The offset limit checked above still holds afterwards, because removal leaves profileSize
  // alone. A missing tag is no error here.
  QsaICCRemoveTag(p, signature);  // every entry of the signature, if any
  AppendEntry(p, signature, size, block);
  // A tag shorter than 4 bytes takes only as much of the type as fits.
  const uint32_t length = size < 4 ? size : 4;
  return QsaICCWriteTagBytes(p, signature, 0, length, &type);
}

QsaStatus QsaICCSetTagData(QsaProfileRec* p, uint32_t signature, uint32_t length,
                           const void* data) {
  if (!p) return kQsaNullRecord;
  // An existing tag keeps its size: for one of 20 bytes, 8 bytes of data replace just the first 8,
  // and 30 bytes are refused with kQsaRangeOutsideTag.
  if (FirstIndex(p, signature) < 0) {
    QsaStatus status = QsaICCAllocTag(p, signature, length);
    if (status) return status;
  }
  return QsaICCWriteTagBytes(p, signature, 0, length, data);
}

QsaStatus QsaICCRemoveTag(QsaProfileRec* p, uint32_t signature) {
  if (!p) return kQsaNullRecord;
  int i = FirstIndex(p, signature);
  if (i < 0) return kQsaTagMissing;
  // Searches afresh each time, since dropping an entry shifts the later ones down by one index.
  for (; i >= 0; i = FirstIndex(p, signature)) DropEntry(p, i);
  p->flags |= kQsaProfileModified;
  return kQsaOk;
}

QsaStatus QsaICCConvertTag(const QsaProfileRec* p, uint32_t signature, void* data,
                           int toStored) {
  if (!p || !data) return kQsaNullRecord;
  int i = FirstIndex(p, signature);
  if (i < 0) return kQsaTagMissing;
  // Converts the caller's block in place, so it must hold as many bytes as the table entry states.
  return QsaICCConvertTagData(data, p->tags[i].size, toStored != 0);
}
