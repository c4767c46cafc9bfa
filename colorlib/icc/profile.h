#pragma once
// The in-memory ICC profile: the header in host byte order, a table of at
// most 100 tags and one data block per tag.  Tag data is in host byte
// order for the known tag types and loaded from the profile's location on
// first use (see profile_file.h), or from the file's bytes as it was
// opened when the profile keeps them.  Entries whose offsets are equal
// share one data block.
#include <cstdint>

#include "colorlib/icc/icc_signature.h"
#include "framework/core/status.h"
#include "framework/platform/mem_file.h"

constexpr int kQsaMaxTags = 100;

// Bits of QsaProfileRec::flags.
enum : uint32_t {
  kQsaProfileLocationBacked = 1u << 0,
  kQsaProfileModified = 1u << 1,
};

struct QsaICCHeader {
  uint32_t size;
  uint32_t cmm;
  uint32_t version;
  uint32_t deviceClass;
  uint32_t colorSpace;
  uint32_t pcs;
  uint16_t date[6];  // year, month, day, hours, minutes, seconds
  uint32_t magic;
  uint32_t platform;
  uint32_t profileFlags;
  uint32_t manufacturer;
  uint32_t model;
  uint32_t attributes[2];  // high word first
  uint32_t renderingIntent;
  int32_t illuminant[3];  // s15Fixed16 X, Y, Z
  uint32_t creator;
  uint8_t rest[44];  // profile ID and reserved bytes, kept as they are
};
static_assert(sizeof(QsaICCHeader) == 128, "the header is the 128 bytes of the file");

struct QsaICCTagEntry {
  uint32_t signature;
  uint32_t offset;
  uint32_t size;
};

// The room a tag takes among the offsets of a profile in memory: its size,
// and one byte for an empty tag, so that every block has an offset of its
// own.  Offsets are 32-bit, so a profile cannot grow beyond 4 GB.
inline uint64_t QsaICCTagRoom(uint32_t size) { return size ? size : 1; }

struct QsaProfileRec {
  QsaProfileLocation location;  // zero-filled when the profile has none
  uint32_t tagCount;
  uint32_t profileSize;
  uint32_t flags;
  QsaICCHeader header;
  QsaICCTagEntry tags[kQsaMaxTags];
  void* data[kQsaMaxTags];
  // A profile opened from a file of at most kQsaProfileImageLimit bytes
  // keeps the file's bytes until every tag is loaded: its tags are read
  // from them instead of opening the file again for each (QsaAllocMemory
  // block, or null).
  uint8_t* fileImage;
  uint32_t fileImageSize;
};

inline constexpr uint32_t kQsaProfileImageLimit = 4u << 20;

// Lifecycle.  The location, when given, is copied: a path up to its
// terminator, a memory file's record.
QsaStatus QsaICCNewProfile(QsaProfileRec** out, const QsaProfileLocation* location);
// The same with the header left zero, for a profile whose header is read
// next (the default header's date asks the system for the time).
QsaStatus QsaICCNewProfileToRead(QsaProfileRec** out, const QsaProfileLocation* location);
// The copy of a location that a profile keeps (and opens, so that the
// caller's own location is never changed by opening it).
void QsaICCCopyLocation(QsaProfileLocation* destination, const QsaProfileLocation* source);
QsaStatus QsaICCFreeProfile(QsaProfileRec* profile);
// Fills a header with the defaults of a new profile (date: now, in UTC).
void QsaICCDefaultHeader(QsaICCHeader* header);

// Header.
QsaStatus QsaICCGetHeader(const QsaProfileRec* profile, QsaICCHeader* out);
uint32_t QsaICCGetDeviceClass(const QsaProfileRec* profile);
uint32_t QsaICCGetColorSpace(const QsaProfileRec* profile);  // 'MCHx' becomes 'xCLR'
uint32_t QsaICCGetPCS(const QsaProfileRec* profile);
uint16_t QsaICCGetRenderingIntent(const QsaProfileRec* profile);
void QsaICCSetColorSpace(QsaProfileRec* profile, uint32_t space);

// Tag table.  Lookups take the first entry with the signature.
QsaStatus QsaICCGetTagCount(const QsaProfileRec* profile, uint32_t* count);
int QsaICCFindTag(const QsaProfileRec* profile, uint32_t signature, int* found);
void* QsaICCGetTagData(QsaProfileRec* profile, uint32_t signature);
uint32_t QsaICCGetTagSize(const QsaProfileRec* profile, uint32_t signature);
QsaStatus QsaICCGetTagType(QsaProfileRec* profile, uint32_t signature, uint32_t* type);
QsaStatus QsaICCReadTag(QsaProfileRec* profile, uint32_t signature, uint32_t* length, void* buffer);
QsaStatus QsaICCReadTagBytes(QsaProfileRec* profile, uint32_t signature, uint32_t offset,
                             const uint32_t* length, void* buffer);
QsaStatus QsaICCWriteTagBytes(QsaProfileRec* profile, uint32_t signature, uint32_t offset,
                              uint32_t length, const void* source);
// A new entry is refused (20003) when the profile's offsets would pass
// 32 bits, (21002) when the table is full.  A failed call changes nothing.
QsaStatus QsaICCAllocTag(QsaProfileRec* profile, uint32_t signature, uint32_t size);
// Replaces every entry of the signature by one new tag, only once the new
// tag's block is in hand.
QsaStatus QsaICCNewTag(QsaProfileRec* profile, uint32_t signature, uint32_t type, uint32_t size);
QsaStatus QsaICCSetTagData(QsaProfileRec* profile, uint32_t signature, uint32_t length,
                           const void* data);
QsaStatus QsaICCRemoveTag(QsaProfileRec* profile, uint32_t signature);
// Converts a block holding the tag's data between host order and stored
// order (toStored = 1: to the file's order), by its type signature and the
// size of the tag's table entry.
QsaStatus QsaICCConvertTag(const QsaProfileRec* profile, uint32_t signature, void* data,
                           int toStored);

// Makes the data block of entry index present (loading it from the
// location when needed); every entry with the same offset shares it.
QsaStatus QsaICCLoadTagAt(QsaProfileRec* profile, int index);
