#pragma once
// Writes measurement data sets as CGATS/IT8 text: keyword lines, the field
// list between BEGIN_DATA_FORMAT and END_DATA_FORMAT, and one row per patch
// between BEGIN_DATA and END_DATA.
//
// Keyword values and patch labels are written so that each reads back as
// one value: a double quote inside becomes an apostrophe, a line break a
// blank (a TAB or line break in a label becomes "_"), so a value can never
// end its quotes early or start a line of its own.
#include <cstdio>

#include "framework/core/status.h"

struct QsaMeasData;

// The text with CR line ends, a block of QsaAllocMemory; null for a null
// set, out of memory or a failed conversion.  device (optional) is a set
// of the same patches whose values are added as device columns;
// emissionBlock leaves out the header keywords.
char* QsaMeasDataWriteText(const QsaMeasData* ds, const QsaMeasData* device, bool emissionBlock);
// The same text with CR LF line ends.
char* QsaMeasDataToText(const QsaMeasData* ds, const QsaMeasData* device);
// Writes the CR LF text without a terminating zero; 0 for a null set.
QsaStatus QsaMeasDataWriteFile(const QsaMeasData* ds, const QsaMeasData* device, FILE* file);
QsaStatus QsaMeasDataSaveFile(const QsaMeasData* ds, const QsaMeasData* device, const char* path);
// A new block in which every CR is followed by LF; the input is freed.
char* QsaTextCRToCRLF(char* text);
