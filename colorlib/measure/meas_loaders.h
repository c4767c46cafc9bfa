#pragma once
// Loading measurement data sets from files.
#include <cstdio>

#include "colorlib/measure/cxf_import.h"
#include "colorlib/measure/meas_text_reader.h"

// Reads the whole open file (21002 when that fails) and calls
// QsaMeasDataFromText.
QsaStatus QsaMeasDataReadFile(FILE* file, icColorSpaceSignature wanted, bool readNames, bool allowScrambled,
                              QsaMeasData** out);
// Opens path for reading (20204 when that fails) and reads it as above.
QsaStatus QsaMeasDataLoadText(const char* path, icColorSpaceSignature wanted, bool readNames, bool allowScrambled,
                              QsaMeasData** out);

struct QsaProfileRec;

// The measurement text of a profile: its 'targ' or else 'CIED' text tag,
// read for wanted; failing that its 'DevD' tag in any device space, with
// wanted as the key.
QsaStatus QsaMeasDataLoadFromProfile(const char* path, icColorSpaceSignature wanted, bool readNames,
                                     bool allowScrambled, QsaMeasData** out);
// The text tag of an open profile (20002 when not of type 'text').
QsaStatus QsaMeasDataFromProfileTag(QsaProfileRec* profile, uint32_t signature, QsaMeasData** out);
// Profiles, CXF files and measurement text by the kind of the file; an
// empty file as text (20203, QsaMeasLastTextFault says it is empty).
QsaStatus QsaMeasDataLoad(const char* path, icColorSpaceSignature wanted, bool readNames, bool allowScrambled,
                          QsaMeasData** out);
