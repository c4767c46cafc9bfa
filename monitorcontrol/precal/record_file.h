#pragma once
// Whole binary records on disk.  A record is written to a temporary file
// beside its target and then moved over it, so a failed write leaves the
// previous file as it was.
#include <cstddef>
#include <cstdint>

bool WriteRecordFile(const char* path, const uint8_t* bytes, size_t count);
// Reads at most maximum bytes; the number read, or -1 when the file cannot
// be opened.
long ReadRecordFile(const char* path, uint8_t* buffer, size_t maximum);
