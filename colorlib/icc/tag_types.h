#pragma once
// Byte-order conversion of ICC tag data between the stored (big-endian)
// order of a file and the host order kept in memory.  The known tag types
// have their numeric fields converted; any other type (private types and
// 'vcgt' among them) has only its type signature converted.
#include <cstdint>

#include "framework/core/status.h"

// Converts the size bytes at data in place: toStored = true turns host
// order into stored order, false the reverse.  Every count and offset is
// checked against size first (lengths made of counts are added up in 64
// bits, so none wraps); when a field does not fit, or the elements of an
// 'mAB '/'mBA ' tag share bytes with each other or with its offset table,
// the tag is refused with 5015 and the bytes are left untouched.  Blocks
// shorter than a type signature are left as they are.
QsaStatus QsaICCConvertTagData(void* data, uint32_t size, bool toStored);

