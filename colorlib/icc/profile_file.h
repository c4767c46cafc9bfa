#pragma once
// Reading and writing ICC profiles (versions 2 and 4) at a profile
// location: a file path or a memory file.  Opening reads the header and
// the tag table only; tag data is read on first use.  Writing places the
// tags in table order, each padded to a multiple of 4 bytes, and stores
// data shared by several entries once.
#include "colorlib/icc/profile.h"

// The header checks: 128 bytes or fewer (5010 opening, 5011 the header
// alone), no 'acsp' mark (5013, told before the size), a size field beyond
// the file (5012, a file cut off).  Besides, opening refuses a table of
// more than 100 entries (20203), an entry whose data starts beyond the end
// of the file, entries of one offset that disagree on its size, and
// distinct blocks that together are larger than the file (5015).  Data
// that starts inside the file and runs past its end reads short, with
// zeros.
QsaStatus QsaICCOpenProfile(QsaProfileRec** out, const QsaProfileLocation* location);
// The header alone, with the header checks above; a file cut off after its
// header (5012) still gives the header as written, so that its class and
// colour space can be told.
QsaStatus QsaICCReadHeaderFromFile(const QsaProfileLocation* location, QsaICCHeader* out);
QsaStatus QsaICCLoadAllTags(QsaProfileRec* profile);
QsaStatus QsaICCWriteProfile(QsaProfileRec* profile, const QsaProfileLocation* destination);
QsaStatus QsaICCSaveProfile(QsaProfileRec* profile);
QsaStatus QsaICCSetLocation(QsaProfileRec* profile, const QsaProfileLocation* location);
