#pragma once
// Loading measurement data sets from files.
#include <cstdio>

#include "colorlib/measure/meas_text_reader.h"

// Reads the whole open file (21002 when that fails) and calls
// QsaMeasDataFromText.
QsaStatus QsaMeasDataReadFile(FILE* file, icColorSpaceSignature wanted, bool readNames, bool allowScrambled,
                              QsaMeasData** out);
// Opens path for reading (20204 when that fails) and reads it as above.
QsaStatus QsaMeasDataLoadText(const char* path, icColorSpaceSignature wanted, bool readNames, bool allowScrambled,
                              QsaMeasData** out);
