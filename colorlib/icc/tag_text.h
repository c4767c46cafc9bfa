#pragma once
// Text tags: 'text', the version 2 'desc' and the version 4 'mluc' forms,
// and settings trees kept as text.
#include <cstdint>

#include "colorlib/icc/profile.h"

struct QsaPropertyTree;

QsaStatus QsaICCSetTextTag(QsaProfileRec* profile, uint32_t signature, const char* text);
// One 'en'/'UK' record; each 8-bit character becomes the UTF-16 unit of
// the same value.
QsaStatus QsaICCSetMlucText(QsaProfileRec* profile, uint32_t signature, const char* text);
// 'mluc' for version 4 profiles, a version 2 'desc' otherwise.
QsaStatus QsaICCSetDescription(QsaProfileRec* profile, const char* text);
// The text of a 'text', 'desc' or 'mluc' tag, at most capacity - 1
// characters and always terminated; empty for other types.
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
