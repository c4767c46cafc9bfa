/*
 * Wraps a C file handle in an opaque stream and converts between the 32-bit counts of its callers
 * and the long values of the platform file calls, whose status codes pass through unchanged.
 */
#include "colorlib/icc/profile_stream.h"

#include <cstdio>

#include "framework/platform/c_files.h"

struct QsaICCStream {
  FILE* file;
};

// On failure out stays null, which QsaICCStreamClose accepts.
QsaStatus QsaICCStreamOpen(const void* location, int mode, QsaICCStream** out) {
  *out = nullptr;
  FILE* file = nullptr;
  QsaStatus status = QsaOpenFile(static_cast<const char*>(location), mode, &file);
  if (status) return status;
  *out = new QsaICCStream{file};
  return kQsaOk;
}

QsaStatus QsaICCStreamRead(QsaICCStream* s, uint32_t count, void* buffer, uint32_t* got) {
  // Starting at zero gives got a defined value even if the read fails before it counts.
  long n = 0;
  QsaStatus status = QsaReadFile(s->file, long(count), &n, buffer);
  *got = uint32_t(n);
  return status;
}

QsaStatus QsaICCStreamSeek(QsaICCStream* s, uint32_t position) {
  return QsaSeekFile(s->file, long(position), true);
}

QsaStatus QsaICCStreamSize(QsaICCStream* s, uint32_t* size) {
  long n = 0;
  QsaStatus status = QsaGetFileSize(s->file, &n);
  *size = uint32_t(n);
  return status;
}

QsaStatus QsaICCStreamWrite(QsaICCStream* s, uint32_t count, const void* data) {
  long n = 0;
  return QsaWriteFile(s->file, long(count), &n, data);
}

void QsaICCStreamClose(QsaICCStream* s) {
  if (!s) return;
  QsaCloseFile(s->file);
  delete s;
}
