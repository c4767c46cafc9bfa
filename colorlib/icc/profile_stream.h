#pragma once
// The stream calls of the profile reader and writer, on a profile location.
#include <cstdint>

#include "framework/core/status.h"

struct QsaICCStream;

// mode 1 reading, 2 writing.
QsaStatus QsaICCStreamOpen(const void* location, int mode, QsaICCStream** out);
// Reads up to count bytes; got tells how many arrived.
QsaStatus QsaICCStreamRead(QsaICCStream* stream, uint32_t count, void* buffer, uint32_t* got);
QsaStatus QsaICCStreamSeek(QsaICCStream* stream, uint32_t position);
QsaStatus QsaICCStreamSize(QsaICCStream* stream, uint32_t* size);
QsaStatus QsaICCStreamWrite(QsaICCStream* stream, uint32_t count, const void* data);
void QsaICCStreamClose(QsaICCStream* stream);
