/*
 * Writes and checks a tag that holds digests of a profile's colour tags, so that later changes to
 * those tags show. QsaTagDigest turns one tag into a 16-byte slot, and QsaComputeStampDigests
 * fills the slots for a kind. Writing and checking both go through it and so agree on the layout.
 * The slot tables, the digest step and the byte order are part of the stored format: changing any
 * of them makes existing stamps fail.
 */
#include "wizard/core/vx_profile_stamp.h"

#include <cstring>
#include <initializer_list>

#include "colorlib/icc/profile.h"
#include "colorlib/icc/profile_file.h"
#include "framework/core/memory.h"
#include "wizard/core/vx_digest.h"

namespace {

constexpr uint32_t kStampTag = QsaFourCC("kvps");
constexpr uint32_t kStampType = QsaFourCC("data");
// The digest words are moved by multiples of this step, so that a stamp
// cannot be made with a plain digest tool.  Every writer and checker of
// stamps uses this value.
constexpr uint32_t kDigestStep = 0x9e3779b9u;
constexpr uint32_t kStampHeaderSize = 12;
// Eight slots of four words each, the part that the display kind uses.
constexpr int32_t kDisplayWords = 32;

struct SlotTag {
  uint32_t signature;
  int slot;
};

// Kind 1: the colorant and curve tags (all required) in this order, then
// the two main lookup tables (optional).
constexpr SlotTag kDisplayRequired[] = {{QsaFourCC("rXYZ"), 0}, {QsaFourCC("gXYZ"), 5}, {QsaFourCC("bXYZ"), 4},
                                        {QsaFourCC("rTRC"), 2}, {QsaFourCC("gTRC"), 1}, {QsaFourCC("bTRC"), 3}};
constexpr SlotTag kDisplayOptional[] = {{QsaFourCC("A2B0"), 6}, {QsaFourCC("B2A0"), 7}};
// The slot numbers differ from the display kind's, where rXYZ has slot 0 and gXYZ slot 5, so the
// two tables cannot be merged.
constexpr SlotTag kAllTags[] = {
    {QsaFourCC("gXYZ"), 0}, {QsaFourCC("gTRC"), 1}, {QsaFourCC("rTRC"), 2},  {QsaFourCC("bTRC"), 3},
    {QsaFourCC("bXYZ"), 4}, {QsaFourCC("rXYZ"), 5}, {QsaFourCC("A2B0"), 6},  {QsaFourCC("B2A0"), 7},
    {QsaFourCC("A2B2"), 8}, {QsaFourCC("B2A1"), 9}, {QsaFourCC("B2A2"), 10}, {QsaFourCC("A2B1"), 11}};

// a + b in ones'-complement arithmetic: the carry comes back at the bottom.
uint32_t OnesComplementAdd(uint32_t a, uint32_t b) {
  // Added in 64 bits to keep the carry: 0xffffffff + 2 is 0x100000001, whose low word 1 plus the
  // carry 1 gives 2.
  const uint64_t sum = static_cast<uint64_t>(a) + b;
  return static_cast<uint32_t>(sum) + static_cast<uint32_t>(sum >> 32);
}

void StoreBigEndian(uint32_t value, uint8_t* out) {
  // Shifting gives the same bytes on every host: 0x11223344 is stored as 11 22 33 44.
  for (int b = 0; b < 4; ++b) out[b] = static_cast<uint8_t>(value >> (24 - 8 * b));
}

// The tag's bytes as they stand in a file, in a block of QsaAllocMemory.
QsaStatus StoredTagBytes(QsaProfileRec* profile, uint32_t signature, uint8_t** bytes, uint32_t* size) {
  QsaStatus status = QsaICCReadTag(profile, signature, size, nullptr);
  if (status != kQsaOk) return status;
  if (*size == 0) return kQsaBadArgument;
  *bytes = static_cast<uint8_t*>(QsaAllocMemory(*size));
  if (!*bytes) return kQsaOutOfMemory;
  status = QsaICCReadTag(profile, signature, size, *bytes);
  // In file order the bytes, and so the digest, do not depend on the host's byte order.
  if (status == kQsaOk) status = QsaICCConvertTag(profile, signature, *bytes, 1);
  // The block passes to the caller only on success; after a failure *bytes must not be used.
  if (status != kQsaOk) QsaFreeMemory(*bytes);
  return status;
}

// A slot is four words, 16 bytes, so slot 5 begins at word 20.
uint8_t* SlotBytes(uint32_t* slots, int slot) { return reinterpret_cast<uint8_t*>(slots + 4 * slot); }

QsaStatus DisplayDigests(QsaProfileRec* profile, uint32_t* slots) {
  for (const SlotTag& tag : kDisplayRequired) {
    QsaStatus status = QsaTagDigest(profile, tag.signature, SlotBytes(slots, tag.slot));
    if (status != kQsaOk) return status;
  }
  // An absent table is no failure: its slot keeps the zeros that QsaTagDigest put there.
  for (const SlotTag& tag : kDisplayOptional) QsaTagDigest(profile, tag.signature, SlotBytes(slots, tag.slot));
  return kQsaOk;
}

QsaStatus AllTagDigests(QsaProfileRec* profile, uint32_t* slots) {
  QsaStatus last = kQsaTagMissing;
  bool any = false;
  for (const SlotTag& tag : kAllTags) {
    QsaStatus status = QsaTagDigest(profile, tag.signature, SlotBytes(slots, tag.slot));
    if (status == kQsaOk) any = true;
    else last = status;
  }
  // One digest is enough; with none, the status of the last tag tried is returned.
  return any ? QsaStatus(kQsaOk) : last;
}

// The tag as the profile keeps it in memory (host order): the type, a
// reserved word, the value 1 byte-reversed (so that the file holds the
// bytes 01 00 00 00) and the digests.
void BuildStampTag(const uint32_t* slots, uint8_t tag[kQsaStampTagSize]) {
  const uint32_t head[3] = {kStampType, 0, 0x01000000u};
  std::memcpy(tag, head, sizeof head);
  std::memcpy(tag + kStampHeaderSize, slots, kQsaStampTagSize - kStampHeaderSize);
}

// Whether the stored digests equal those of the kind.
bool StampMatches(QsaProfileRec* profile, const uint8_t* stored, int32_t kind) {
  uint32_t slots[kQsaStampSlotWords];
  if (QsaComputeStampDigests(profile, slots, kQsaStampSlotWords, kind) != kQsaOk) return false;
  return std::memcmp(stored + kStampHeaderSize, slots, kQsaStampTagSize - kStampHeaderSize) == 0;
}

}  // namespace

QsaStatus QsaTagDigest(QsaProfileRec* profile, uint32_t signature, uint8_t slot[16]) {
  if (!slot) return kQsaNullRecord;
  // Cleared before the tag is read, so a missing tag is recorded as 16 zero bytes.
  std::memset(slot, 0, 16);
  if (!profile) return kQsaNullRecord;
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  QsaStatus status = StoredTagBytes(profile, signature, &bytes, &size);
  if (status != kQsaOk) return status;
  uint32_t words[4];
  status = QsaDigest(bytes, size, words);
  QsaFreeMemory(bytes);
  if (status != kQsaOk) return status;
  for (int i = 0; i < 4; ++i) {
    // Word i gets the step added i times: word 0 stays as digested, word 3 is moved three times.
    for (int step = 0; step < i; ++step) words[i] = OnesComplementAdd(words[i], kDigestStep);
    StoreBigEndian(words[i], slot + 4 * i);
  }
  return kQsaOk;
}

QsaStatus QsaComputeStampDigests(QsaProfileRec* profile, uint32_t* slots, int32_t wordCount, int32_t kind) {
  if (!slots) return kQsaNullRecord;
  const bool display = kind == kQsaStampDisplay && wordCount >= kDisplayWords;
  const bool allTags = kind == kQsaStampAllTags && wordCount >= kQsaStampSlotWords;
  if (!display && !allTags) return kQsaBadArgument;
  // Clears all wordCount words, so the slots that a display stamp leaves unused are zero in
  // writing and checking alike.
  std::memset(slots, 0, sizeof(uint32_t) * static_cast<size_t>(wordCount));
  return display ? DisplayDigests(profile, slots) : AllTagDigests(profile, slots);
}

QsaStatus QsaWriteProfileStamp(QsaProfileRec* profile, int32_t kind) {
  if (!profile) return kQsaNullRecord;
  if (kind < kQsaStampNone || kind > kQsaStampAllTags) return kQsaBadArgument;
  if (kind == kQsaStampNone) {
    QsaICCRemoveTag(profile, kStampTag);  // none there is fine
    return kQsaOk;
  }
  if (kind == kQsaStampDisplay && QsaICCGetDeviceClass(profile) != QsaFourCC("mntr")) return kQsaBadArgument;
  uint32_t slots[kQsaStampSlotWords];
  if (QsaComputeStampDigests(profile, slots, kQsaStampSlotWords, kind) != kQsaOk) return kQsaOutOfMemory;
  uint8_t tag[kQsaStampTagSize];
  BuildStampTag(slots, tag);
  // The digests are already computed, and the stamp tag is not among the digested ones, so adding
  // it does not upset them.
  if (QsaICCNewTag(profile, kStampTag, kStampType, kQsaStampTagSize) != kQsaOk) return kQsaOutOfMemory;
  if (QsaICCWriteTagBytes(profile, kStampTag, 0, kQsaStampTagSize, tag) != kQsaOk) return kQsaOutOfMemory;
  return kQsaOk;
}

QsaStatus QsaWriteAndSaveProfileStamp(QsaProfileRec* profile, int32_t kind) {
  QsaStatus status = QsaWriteProfileStamp(profile, kind);
  return status == kQsaOk ? QsaICCSaveProfile(profile) : status;
}

QsaStatus QsaCheckProfileStamp(QsaProfileRec* profile, int32_t* kind) {
  if (!profile) return kQsaNullRecord;
  uint8_t stored[kQsaStampTagSize];
  uint32_t size = 0;
  // The size must match exactly before the next call reads into the fixed buffer.
  if (QsaICCReadTag(profile, kStampTag, &size, nullptr) != kQsaOk || size != kQsaStampTagSize) return kQsaAnsweredNo;
  if (QsaICCReadTag(profile, kStampTag, &size, stored) != kQsaOk) return kQsaAnsweredNo;
  // The tag does not say which kind it is, so each is recomputed and compared in turn. A display
  // stamp made without A2B0 stops matching once that table is added, as its slot is no longer
  // zero.
  for (int32_t candidate : {kQsaStampDisplay, kQsaStampAllTags}) {
    if (!StampMatches(profile, stored, candidate)) continue;
    if (kind) *kind = candidate;
    return kQsaOk;
  }
  return kQsaAnsweredNo;
}
