#pragma once
// Filters of the open and save dialogs built from the file kinds: for each
// kind a description (its language string, a blank and the parenthesised
// patterns) and the pattern list the dialog matches.
#include <cstddef>
#include <cstdint>

#include "framework/core/status.h"

// Kinds that exist only as filters.
enum : int32_t { kQsaFilterRasterImages = 6, kQsaFilterReadableImages = 33, kQsaFilterMeasurementTexts = 34,
                 kQsaFilterAllFiles = -1 };

// The description, its terminator, the pattern list and its terminator
// (buffer of at least 512 bytes); 21506 for a kind without filter.
QsaStatus QsaGetFileFilter(int32_t kind, char* buffer);
// The filters of the kinds in order, then one more terminator; kinds
// without filter are skipped.  20003 for a null list or buffer, or when
// the text does not fit in size bytes.
QsaStatus QsaBuildFileFilters(int32_t count, const int32_t* kinds, char* buffer, size_t size);
