#pragma once
// The profile edit engine: curve edits of tone reproduction curves and
// table edits of the one-dimensional tables of lookup tags ('mft2', 'mft1',
// 'mAB ', 'mBA ') of an in-memory profile.  The edit itself is a callback;
// a non-zero status from it stops the edit and is returned.  Edits that
// return their input leave every entry exactly as it was.
#include <cstdint>

#include "cmm/edit/edit_callbacks.h"
#include "colorlib/icc/profile.h"
#include "colorlib/icc/tag_lut.h"

// Input and output space of a lookup tag: the data space and the
// connection space for 'A2Bx', exchanged for 'B2Ax'; 20003 for another tag.
QsaStatus QsaLutTagSpaces(QsaProfileRec* profile, uint32_t signature, uint32_t* input, uint32_t* output);

// A version 2 lookup tag of 1..10 input and output channels, the most an
// edit callback takes.
bool QsaLutChannelsFit(const QsaICCLutInfo& info);

// Enlarges the input and output tables of an 'mft2' tag to at least
// minimum entries (0: 64), resampled linearly, the grid unchanged.  A
// missing tag or one of another type is left alone (0).
QsaStatus QsaLut16EnsureEntries(QsaProfileRec* profile, uint32_t signature, int32_t minimum);
// The same for A2B0..A2B2 and B2A0..B2A2; the first failure is returned.
QsaStatus QsaProfileLutsEnsureEntries(QsaProfileRec* profile, int32_t minimum);

// new(x) = old(edit(x)) for a 'curv' or 'para' tag, written back as a
// 'curv' (0 or 1 entries and 'para' as 512 entries); 5069 below 64 entries.
QsaStatus QsaEditCurveTag(QsaProfileRec* profile, uint32_t signature, QsaEditCurveProc proc, void* user);

// Table edit of a lookup tag: on the input side the old table after the
// edit, on the output side the edit after the old table.  Either callback
// may be null.  Version 4 tags go on to QsaEditLutCurves.  5069 for tables
// of fewer than 64 entries, 20103 for a tag of more than ten channels.
QsaStatus QsaEditLutTables(QsaProfileRec* profile, uint32_t signature, QsaEditTableProc inputProc, void* inputUser,
                           QsaEditTableProc outputProc, void* outputUser);
// The same on the side curves of an 'mAB '/'mBA ' tag: each is enlarged to
// at least 512 entries (a 'para' element becomes a 512-entry 'curv').  20003
// for no tag object, 5069 for a side without a curve element.
QsaStatus QsaEditLutCurves(QsaProfileRec* profile, uint32_t signature, QsaEditTableProc inputProc, void* inputUser,
                           QsaEditTableProc outputProc, void* outputUser);
