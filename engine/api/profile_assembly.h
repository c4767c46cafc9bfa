#pragma once
// The last phase of a calculation: the session's new profile with its
// header, copyright, description, the private tags that keep the data and
// settings of the calculation, 'chad' and then the device builder's tags.
#include <cstdint>

#include "colorlib/icc/profile.h"
#include "engine/api/tsm_session.h"

struct QsaPropertyTree;

// Replaces the session's profile by a new, filled one; the first failing
// step's status ('Pmtr' does not stop the assembly).
QsaStatus TsmAssembleProfile(TsmSession* session);

// An 'sf32' tag of count values as s15Fixed16; 20703 without profile.
QsaStatus TsmWriteSf32Tag(QsaProfileRec* profile, uint32_t signature, int count, const double* values);
// A second tag-table entry sharing the data of an existing tag; an entry
// of the new signature is replaced.  2001 without profile, 5005 when the
// existing tag is missing.
QsaStatus TsmLinkTag(QsaProfileRec* profile, uint32_t existing, uint32_t linked);

// Stores values as the text "[v1, v2, ...];" ("%.15lg"; with shortForm
// "[v1,v2,...];" in "%.4f") under key; 1..36 values, else 20003.
QsaStatus QsaWriteDoubleArrayProperty(QsaPropertyTree* tree, const char* key, const double* values, int count,
                                      bool shortForm);
