#include "colorlib/icc/profile_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "colorlib/icc/tag_types.h"
#include "framework/core/memory.h"
#include "framework/platform/c_files.h"
#include "framework/platform/file_system.h"

namespace {

constexpr uint32_t kHeaderSize = 128;

uint64_t Padded(uint64_t n) { return (n + 3u) & ~uint64_t(3); }

void HeaderFromBytes(const uint8_t* b, QsaICCHeader* h) {
  uint32_t* words[] = {&h->size,         &h->cmm,          &h->version,       &h->deviceClass,
                       &h->colorSpace,   &h->pcs};
  for (int i = 0; i < 6; ++i) *words[i] = QsaLoadBE32(b + 4 * i);
  for (int i = 0; i < 6; ++i) h->date[i] = QsaLoadBE16(b + 24 + 2 * i);
  h->magic = QsaLoadBE32(b + 36);
  h->platform = QsaLoadBE32(b + 40);
  h->profileFlags = QsaLoadBE32(b + 44);
  h->manufacturer = QsaLoadBE32(b + 48);
  h->model = QsaLoadBE32(b + 52);
  h->attributes[0] = QsaLoadBE32(b + 56);
  h->attributes[1] = QsaLoadBE32(b + 60);
  h->renderingIntent = QsaLoadBE32(b + 64);
  for (int i = 0; i < 3; ++i) h->illuminant[i] = int32_t(QsaLoadBE32(b + 68 + 4 * i));
  h->creator = QsaLoadBE32(b + 80);
  std::memcpy(h->rest, b + 84, sizeof h->rest);
}

void HeaderToBytes(const QsaICCHeader* h, uint8_t* b) {
  const uint32_t words[] = {h->size, h->cmm, h->version, h->deviceClass, h->colorSpace, h->pcs};
  for (int i = 0; i < 6; ++i) QsaStoreBE32(b + 4 * i, words[i]);
  for (int i = 0; i < 6; ++i) QsaStoreBE16(b + 24 + 2 * i, h->date[i]);
  QsaStoreBE32(b + 36, h->magic);
  QsaStoreBE32(b + 40, h->platform);
  QsaStoreBE32(b + 44, h->profileFlags);
  QsaStoreBE32(b + 48, h->manufacturer);
  QsaStoreBE32(b + 52, h->model);
  QsaStoreBE32(b + 56, h->attributes[0]);
  QsaStoreBE32(b + 60, h->attributes[1]);
  QsaStoreBE32(b + 64, h->renderingIntent);
  for (int i = 0; i < 3; ++i) QsaStoreBE32(b + 68 + 4 * i, uint32_t(h->illuminant[i]));
  QsaStoreBE32(b + 80, h->creator);
  std::memcpy(b + 84, h->rest, sizeof h->rest);
}

// Opens a copy of the location, so that the caller's own record keeps its mode.
QsaStatus OpenCopy(const QsaProfileLocation* location, int32_t mode, QsaMemFile** stream) {
  QsaProfileLocation copy;
  QsaICCCopyLocation(&copy, location);
  return QsaOpenMemFile(&copy, mode, stream);
}

// Opens a location for reading and checks its header: the stream, its
// size and the header bytes.  tooShort is the status of a file of 128
// bytes or less.
QsaStatus OpenChecked(const QsaProfileLocation* location, QsaStatus tooShort, QsaMemFile** stream,
                      uint32_t* size, uint8_t* header) {
  if (OpenCopy(location, kQsaMemRead, stream) != kQsaOk) return kQsaLocationNotOpened;
  QsaStatus status = QsaGetMemFileSize(*stream, size);
  if (status) return status;
  if (*size <= kHeaderSize) return tooShort;
  uint32_t got = 0;
  status = QsaReadMemFile(*stream, kHeaderSize, &got, header);
  if (status) return status;
  // A file of another kind is told as such before its first bytes are
  // taken for a profile's size.
  if (QsaLoadBE32(header + 36) != QsaFourCC("acsp")) return kQsaNoProfileMagic;
  if (QsaLoadBE32(header) > *size) return kQsaSizeBeyondFile;
  return kQsaOk;
}

// Checks entry i against the file and the entries before it: its data
// starts inside the file, entries with one offset (one shared block) agree
// on its size, and the distinct blocks together are no larger than the
// file, so that opening a small file never asks for much memory.
bool EntryFits(const QsaProfileRec* p, uint32_t i, uint32_t streamSize, uint64_t* total) {
  const QsaICCTagEntry& e = p->tags[i];
  if (e.offset > streamSize || (e.size > 0 && e.offset == streamSize)) return false;
  for (uint32_t j = 0; j < i; ++j)
    if (p->tags[j].offset == e.offset) return p->tags[j].size == e.size;
  *total += e.size;
  return *total <= streamSize;
}

// Reads the tag count and table that follow the header.
QsaStatus ReadTagTable(QsaMemFile* stream, uint32_t streamSize, QsaProfileRec* p) {
  uint8_t countBytes[4];
  uint32_t got = 0;
  QsaStatus status = QsaReadMemFile(stream, 4, &got, countBytes);
  if (status) return status;
  const uint32_t count = QsaLoadBE32(countBytes);
  // The table holds 100 entries: a longer one is a file that does not read.
  if (count > uint32_t(kQsaMaxTags)) return kQsaUnreadableText;
  const uint32_t tableSize = 4 + 12 * count;
  auto* table = static_cast<uint8_t*>(QsaAllocMemory(tableSize));
  if (!table) return kQsaOutOfMemory;
  status = QsaSeekMemFile(stream, int32_t(kHeaderSize), true);
  if (!status) status = QsaReadMemFile(stream, tableSize, &got, table);
  uint64_t end = p->header.size, total = 0;
  for (uint32_t i = 0; !status && i < count; ++i) {
    const uint8_t* e = table + 4 + 12 * i;
    p->tags[i] = {QsaLoadBE32(e), QsaLoadBE32(e + 4), QsaLoadBE32(e + 8)};
    if (!EntryFits(p, i, streamSize, &total)) status = kQsaRangeOutsideTag;
    const uint64_t reach = p->tags[i].offset + QsaICCTagRoom(p->tags[i].size);
    if (reach > end) end = reach;
  }
  QsaFreeMemory(table);
  if (status) return status;
  p->tagCount = count;
  // New tags take provisional offsets from here on; they must not meet an
  // offset of the file, even when its size field is too small.  A profile
  // that reaches 4 GB takes no new tags.
  p->profileSize = end > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(end);
  return kQsaOk;
}

// The whole file of a path location of at most kQsaProfileImageLimit
// bytes, in a new block; null for a memory location, a larger file or one
// that does not read whole.
uint8_t* ReadFileImage(const QsaProfileLocation* location, uint32_t* size) {
  FILE* file = nullptr;
  if (!QsaIsFilePath(location) || QsaOpenFile(location->path, kQsaFileRead, &file) != kQsaOk) return nullptr;
  std::setvbuf(file, nullptr, _IONBF, 0);  // read straight into the image
  long length = 0;
  uint8_t* image = nullptr;
  if (QsaGetFileSize(file, &length) == kQsaOk && length > 0 && uint64_t(length) <= kQsaProfileImageLimit)
    image = static_cast<uint8_t*>(QsaAllocMemory(size_t(length)));
  long got = 0;
  if (image && QsaReadFile(file, length, &got, image) != kQsaOk) {
    QsaFreeMemory(image);
    image = nullptr;
  }
  QsaCloseFile(file);
  *size = uint32_t(length);
  return image;
}

// Reads size bytes at offset (short reads leave zeros) into a new block,
// from the profile's file image when it keeps one.
QsaStatus ReadBlock(const QsaProfileRec* p, uint32_t offset, uint32_t size, void** out) {
  auto* block = static_cast<uint8_t*>(QsaAllocMemory(size ? size : 1));
  if (!block) return kQsaOutOfMemory;
  std::memset(block, 0, size ? size : 1);
  if (p->fileImage) {
    if (offset < p->fileImageSize) std::memcpy(block, p->fileImage + offset, std::min(size, p->fileImageSize - offset));
    *out = block;
    return kQsaOk;
  }
  const QsaProfileLocation* location = &p->location;
  QsaMemFile* stream = nullptr;
  QsaStatus status = OpenCopy(location, kQsaMemRead, &stream);
  if (status) status = kQsaLocationNotOpened;
  uint32_t streamSize = 0;
  if (!status) status = QsaGetMemFileSize(stream, &streamSize);
  if (!status && offset < streamSize && size > 0) {
    uint32_t got = 0;
    status = QsaSeekMemFile(stream, int32_t(offset), true);
    if (!status) QsaReadMemFile(stream, size, &got, block);  // short is allowed
  }
  QsaCloseMemFile(stream);
  if (status) {
    QsaFreeMemory(block);
    return status;
  }
  *out = block;
  return kQsaOk;
}

// The first entry whose block entry i shares (i itself when none before it).
uint32_t Owner(const QsaProfileRec* p, uint32_t i) {
  uint32_t j = 0;
  while (j < i && p->data[j] != p->data[i]) ++j;
  return j;
}

// The bytes a block takes in the file: its padded size, 4 for an empty one
// (distinct blocks need distinct offsets).
uint64_t Footprint(uint32_t size) { return size ? Padded(size) : 4; }

// The size of the profile as it will be written (which may exceed what a
// profile can hold).
uint64_t LaidOutSize(const QsaProfileRec* p) {
  uint64_t next = kHeaderSize + 4 + 12 * p->tagCount;
  for (uint32_t i = 0; i < p->tagCount; ++i)
    if (Owner(p, i) == i) next += Footprint(p->tags[i].size);
  return next;
}

// Sets offsets and sizes as the tags will be written; the laid-out size
// must fit in 32 bits.
void LayOut(QsaProfileRec* p) {
  uint64_t next = kHeaderSize + 4 + 12 * p->tagCount;
  for (uint32_t i = 0; i < p->tagCount; ++i) {
    const uint32_t j = Owner(p, i);
    if (j < i) {
      p->tags[i].offset = p->tags[j].offset;
      p->tags[i].size = p->tags[j].size;
      continue;
    }
    p->tags[i].offset = uint32_t(next);
    next += Footprint(p->tags[i].size);
  }
}

// The whole file image of a laid-out profile, tag data in stored order.
QsaStatus BuildImage(const QsaProfileRec* p, uint8_t* image) {
  HeaderToBytes(&p->header, image);
  QsaStoreBE32(image + kHeaderSize, p->tagCount);
  for (uint32_t i = 0; i < p->tagCount; ++i) {
    uint8_t* e = image + kHeaderSize + 4 + 12 * i;
    QsaStoreBE32(e, p->tags[i].signature);
    QsaStoreBE32(e + 4, p->tags[i].offset);
    QsaStoreBE32(e + 8, p->tags[i].size);
    if (Owner(p, i) < i) continue;  // written with the entry it shares
    uint8_t* data = image + p->tags[i].offset;
    std::memcpy(data, p->data[i], p->tags[i].size);
    QsaStatus status = QsaICCConvertTagData(data, p->tags[i].size, true);
    if (status) return status;
  }
  return kQsaOk;
}

}  // namespace

QsaStatus QsaICCLoadTagAt(QsaProfileRec* p, int index) {
  if (!p) return kQsaBadArgument;
  if (index < 0 || uint32_t(index) >= p->tagCount) return kQsaTagMissing;
  if (p->data[index]) return kQsaOk;
  if (!(p->flags & kQsaProfileLocationBacked)) return kQsaLocationNotOpened;
  const QsaICCTagEntry entry = p->tags[index];
  void* block = nullptr;
  QsaStatus status = ReadBlock(p, entry.offset, entry.size, &block);
  if (status) return status;
  status = QsaICCConvertTagData(block, entry.size, false);
  if (status) {
    QsaFreeMemory(block);
    return status;
  }
  for (uint32_t j = 0; j < p->tagCount; ++j)
    if (p->tags[j].offset == entry.offset) p->data[j] = block;
  return kQsaOk;
}

QsaStatus QsaICCOpenProfile(QsaProfileRec** out, const QsaProfileLocation* location) {
  if (!out || !location) return kQsaBadArgument;
  *out = nullptr;
  QsaProfileRec* p = nullptr;
  QsaStatus status = QsaICCNewProfileToRead(&p, location);
  if (status) return status;
  // A file is read once, whole; its tags are then taken from its bytes.
  p->fileImage = ReadFileImage(&p->location, &p->fileImageSize);
  QsaProfileLocation image{};
  if (p->fileImage) QsaInitMemoryLocation(p->fileImage, p->fileImageSize, &image);
  QsaMemFile* stream = nullptr;
  uint32_t size = 0;
  uint8_t header[kHeaderSize];
  status = OpenChecked(p->fileImage ? &image : location, kQsaProfileTooShort, &stream, &size, header);
  if (!status) {
    HeaderFromBytes(header, &p->header);
    status = ReadTagTable(stream, size, p);
  }
  QsaCloseMemFile(stream);
  if (status) {
    QsaICCFreeProfile(p);
    return status;
  }
  p->flags &= ~kQsaProfileModified;
  *out = p;
  return kQsaOk;
}

QsaStatus QsaICCReadHeaderFromFile(const QsaProfileLocation* location, QsaICCHeader* out) {
  if (!location || !out) return kQsaBadArgument;
  QsaMemFile* stream = nullptr;
  uint32_t size = 0;
  uint8_t header[kHeaderSize];
  QsaStatus status = OpenChecked(location, kQsaHeaderTooShort, &stream, &size, header);
  QsaCloseMemFile(stream);
  if (!status || status == kQsaSizeBeyondFile) HeaderFromBytes(header, out);
  return status;
}

QsaStatus QsaICCLoadAllTags(QsaProfileRec* p) {
  if (!p) return kQsaOk;
  for (uint32_t i = 0; i < p->tagCount; ++i) {
    QsaStatus status = QsaICCLoadTagAt(p, int(i));
    if (status) return status;
  }
  QsaFreeMemory(p->fileImage);  // every tag is loaded
  p->fileImage = nullptr;
  p->fileImageSize = 0;
  return kQsaOk;
}

namespace {

// A file is replaced only by a completely written new one; a memory
// location is written in place.
QsaStatus StoreImage(const QsaProfileLocation* destination, const uint8_t* image, uint32_t size) {
  if (QsaIsFilePath(destination)) {
    if (!std::memchr(destination->path, 0, sizeof destination->path)) return kQsaNotPreparedForWriting;
    const QsaStatus status = QsaSaveBytesWhole(destination->path, image, size);
    return status == kQsaOpenFailed ? kQsaNotPreparedForWriting : status;
  }
  QsaMemFile* stream = nullptr;
  if (OpenCopy(destination, kQsaMemWrite, &stream) != kQsaOk) return kQsaNotPreparedForWriting;
  uint32_t written = 0;
  const QsaStatus status = QsaWriteMemFile(stream, size, &written, image);
  QsaCloseMemFile(stream);
  return status;
}

}  // namespace

QsaStatus QsaICCWriteProfile(QsaProfileRec* p, const QsaProfileLocation* destination) {
  if (!p || !destination) return kQsaNullRecord;
  if (QsaICCLoadAllTags(p) != kQsaOk) return kQsaNotPreparedForWriting;
  const uint64_t laidOut = LaidOutSize(p);
  if (laidOut > 0xFFFFFFFFu) return kQsaNotPreparedForWriting;
  LayOut(p);
  const uint32_t size = uint32_t(laidOut);
  p->profileSize = size;
  p->header.size = size;
  auto* image = static_cast<uint8_t*>(QsaAllocMemory(size));
  if (!image) return kQsaOutOfMemory;
  std::memset(image, 0, size);
  QsaStatus status = BuildImage(p, image);
  if (!status) status = StoreImage(destination, image, size);
  QsaFreeMemory(image);
  return status;
}

QsaStatus QsaICCSaveProfile(QsaProfileRec* p) {
  if (!p) return kQsaNullRecord;
  const uint32_t both = kQsaProfileLocationBacked | kQsaProfileModified;
  if ((p->flags & both) != both) return kQsaOk;
  QsaStatus status = QsaICCWriteProfile(p, &p->location);
  if (!status) p->flags &= ~kQsaProfileModified;
  return status;
}

QsaStatus QsaICCSetLocation(QsaProfileRec* p, const QsaProfileLocation* location) {
  if (!p || !location) return kQsaNullRecord;
  QsaStatus status = QsaICCLoadAllTags(p);
  if (status) return status;
  QsaICCCopyLocation(&p->location, location);
  p->flags |= kQsaProfileModified;
  return kQsaOk;
}
