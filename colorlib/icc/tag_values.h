#pragma once
// XYZ and tone-curve tags.
#include <cstdint>

#include "colorlib/icc/profile.h"

// The first XYZ number of the tag on the 0..100 scale.
QsaStatus QsaICCGetXYZTag(QsaProfileRec* profile, uint32_t signature, double* x, double* y,
                          double* z);
// An 'XYZ ' tag from values on the 0..100 scale.
QsaStatus QsaICCSetXYZTag(QsaProfileRec* profile, uint32_t signature, double x, double y,
                          double z);
// A 'curv' tag of count 16-bit values (none when count <= 0).
QsaStatus QsaICCSetCurveTag(QsaProfileRec* profile, uint32_t signature, int32_t count,
                            const uint16_t* values);
