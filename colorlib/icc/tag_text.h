#pragma once
// Text tags: 'text', the version 2 'desc' and the version 4 'mluc' forms,
// and settings trees kept as text.
#include <cstdint>

#include "colorlib/icc/profile.h"

struct QsaPropertyTree;

QsaStatus QsaICCSetTextTag(QsaProfileRec* profile, uint32_t signature, const char* text);
// One 'en'/'UK' record of the UTF-8 text in UTF-16 (a byte that starts no
// UTF-8 character stands for its Latin-1 character).
QsaStatus QsaICCSetMlucText(QsaProfileRec* profile, uint32_t signature, const char* text);
// 'mluc' for version 4 profiles, a version 2 'desc' otherwise: a text with
// characters beyond ASCII has '?' for them in the ASCII part and is whole
// in the Unicode part.
QsaStatus QsaICCSetDescription(QsaProfileRec* profile, const char* text);
// The text of a 'text', 'desc' or 'mluc' tag (a 'desc' tag's Unicode part
// when it has one; UTF-8), at most capacity - 1 bytes and no character cut,
// always terminated; empty for other types.
QsaStatus QsaICCGetTextTag(QsaProfileRec* profile, uint32_t signature, char* buffer,
                           uint32_t capacity);
// At most 253 characters (buffer of 254 bytes).
QsaStatus QsaICCGetDescription(QsaProfileRec* profile, char* buffer);

QsaStatus QsaICCSetTextTagFromSettings(const QsaPropertyTree* tree, QsaProfileRec* profile,
                                       uint32_t signature);
// Copies a tag of type 'text' (type header included) into a new
// zero-terminated block; 20002 for another type, the profile's error for a
// missing tag, 21002 out of memory.
QsaStatus QsaICCCopyTextTag(uint32_t signature, char** text, QsaProfileRec* profile, uint32_t* length);
// 20002 when the tag is not of type 'text'.
QsaStatus QsaICCGetSettingsFromTextTag(QsaPropertyTree* tree, QsaProfileRec* profile,
                                       uint32_t signature);

// The text form of a four-character code ("Lab " gives "Lab"); buffer of 5 bytes.
char* QsaICCSignatureToString(uint32_t signature, char* buffer);
