#pragma once
// The profile stamp: the private tag 'kvps' (type 'data', 196 bytes) that
// holds digests of a profile's colour-defining tags, so that a profile
// made by the program and unchanged since can be told from a foreign one.
// Kind 1 digests a display profile's colorant and tone-curve tags (and
// its 'A2B0' and 'B2A0' when present), kind 2 the twelve colorant, curve
// and lookup-table tags of any profile.
#include <cstdint>

#include "framework/core/status.h"

struct QsaProfileRec;

enum : int32_t {
  kQsaStampNone = 0,     // writing kind 0 removes the stamp
  kQsaStampDisplay = 1,  // 'mntr' profiles only
  kQsaStampAllTags = 2,
};

constexpr uint32_t kQsaStampTagSize = 196;  // 12 header bytes, 184 digest bytes
constexpr int32_t kQsaStampSlotWords = 48;  // twelve 16-byte slots

// Writes (or, for kind 0, removes) the stamp: 2001 for a null profile,
// 20003 for kind 1 on a profile of another class than 'mntr' or a kind
// outside 0..2, 21002 when the digests cannot be made or the tag cannot be
// stored.
QsaStatus QsaWriteProfileStamp(QsaProfileRec* profile, int32_t kind);
// QsaWriteProfileStamp, then, on success, QsaICCSaveProfile.
QsaStatus QsaWriteAndSaveProfileStamp(QsaProfileRec* profile, int32_t kind);
// 0 with the kind when the stored digests match those of kind 1 or, failing
// that, kind 2; 20001 when there is no 'kvps' tag of 196 bytes or neither
// kind matches; 2001 for a null profile.
QsaStatus QsaCheckProfileStamp(QsaProfileRec* profile, int32_t* kind);
// Clears slots (wordCount words) and fills the digests of the kind: kind 1
// needs 32 words and fails with the first missing colorant or curve tag;
// kind 2 needs 48 words and succeeds when any of its tags has a digest.
// 20003 for another kind or too few words.
QsaStatus QsaComputeStampDigests(QsaProfileRec* profile, uint32_t* slots, int32_t wordCount, int32_t kind);
// The stamp digest of one tag (in its stored byte order) into 16 bytes,
// big-endian; on failure the slot is zeroed: 2001 for a null profile or
// slot, 5005 for a missing tag, the digest's own status.
QsaStatus QsaTagDigest(QsaProfileRec* profile, uint32_t signature, uint8_t slot[16]);
