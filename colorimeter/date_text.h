#pragma once
// Calibration dates as text.
#include <cstddef>
#include <cstdint>

// The standard 24-character date text of `seconds` since 1970 in local
// time ("Fri Jan  1 00:00:00 2010"), with a line end when asked; false
// (and an empty text) when the date cannot be converted or does not fit.
bool VxsDateText(uint32_t seconds, bool lineEnd, char* text, size_t capacity);
