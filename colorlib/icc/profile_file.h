#pragma once
// Reading and writing ICC profiles (versions 2 and 4) at a profile
// location: a file path or a memory file.  Opening reads the header and
// the tag table only; tag data is read on first use.  Writing places the
// tags in table order, each padded to a multiple of 4 bytes, and stores
// data shared by several entries once.
#include "colorlib/icc/profile.h"

QsaStatus QsaICCOpenProfile(QsaProfileRec** out, const QsaProfileLocation* location);
QsaStatus QsaICCReadHeaderFromFile(const QsaProfileLocation* location, QsaICCHeader* out);
QsaStatus QsaICCLoadAllTags(QsaProfileRec* profile);
QsaStatus QsaICCWriteProfile(QsaProfileRec* profile, const QsaProfileLocation* destination);
QsaStatus QsaICCSaveProfile(QsaProfileRec* profile);
QsaStatus QsaICCSetLocation(QsaProfileRec* profile, const QsaProfileLocation* location);
