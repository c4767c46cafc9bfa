/*
 * Wraps the C library's file streams so that each call reports a status code. The caller owns the
 * stream QsaOpenFile hands out and passes it to the other functions until QsaCloseFile ends its
 * use.
 */
#include "framework/platform/c_files.h"

#include <climits>

QsaStatus QsaOpenFile(const char* path, int mode, FILE** file) {
  // Cleared first so that the caller holds null after any failure below.
  if (file) *file = nullptr;
  if (!file || !path || !*path) return kQsaOpenFailed;
  const char* how = nullptr;
  switch (mode) {
    case kQsaFileRead: how = "rb"; break;
    case kQsaFileWrite:
    case kQsaFileWriteAlso: how = "wb"; break;
    // Creates a missing file and keeps its contents, with writes going to the end, whereas "wb"
    // empties an existing one.
    case kQsaFileAppendRead: how = "a+b"; break;
    default: return kQsaOpenFailed;
  }
  *file = std::fopen(path, how);
  return *file ? kQsaOk : kQsaOpenFailed;
}

QsaStatus QsaCloseFile(FILE* file) {
  if (!file) return kQsaBadArgument;
  // Closing flushes buffered data, so a failed write may surface only here; the stream is unusable
  // afterwards either way.
  return std::fclose(file) == 0 ? kQsaOk : kQsaShortWrite;
}

QsaStatus QsaReadFile(FILE* file, long count, long* outCount, void* buffer) {
  if (outCount) *outCount = 0;
  if (!buffer || !file || count < 0) return kQsaBadArgument;
  size_t got = std::fread(buffer, 1, static_cast<size_t>(count), file);
  if (outCount) *outCount = static_cast<long>(got);
  // Reaching the end of the file counts as short: asking for 100 bytes with 40 left sets outCount
  // to 40 and returns kQsaShortRead.
  return got < static_cast<size_t>(count) ? kQsaShortRead : kQsaOk;
}

QsaStatus QsaWriteFile(FILE* file, long count, long* outCount, const void* data) {
  if (outCount) *outCount = 0;
  if (!data || !file || count < 0) return kQsaBadArgument;
  size_t put = std::fwrite(data, 1, static_cast<size_t>(count), file);
  if (outCount) *outCount = static_cast<long>(put);
  return put < static_cast<size_t>(count) ? kQsaShortWrite : kQsaOk;
}

// The 64-bit forms of fseek and ftell, which both C libraries of the
// suite (glibc, and mingw-w64's over the Windows one) have.
QsaStatus QsaSeekFile(FILE* file, int64_t offset, bool absolute) {
  if (!file) return kQsaSeekFailed;
  return fseeko64(file, offset, absolute ? SEEK_SET : SEEK_CUR) == 0 ? kQsaOk : kQsaSeekFailed;
}

QsaStatus QsaGetLargeFileSize(FILE* file, int64_t* outSize) {
  if (!file) return kQsaSizeFailed;
  // Remembered so that the caller's read or write position is restored after the seek to the end.
  const int64_t here = ftello64(file);
  if (here < 0 || fseeko64(file, 0, SEEK_END) != 0) return kQsaSizeFailed;
  const int64_t end = ftello64(file);
  if (end < 0 || fseeko64(file, here, SEEK_SET) != 0) return kQsaSizeFailed;
  if (outSize) *outSize = end;
  return kQsaOk;
}

QsaStatus QsaGetFileSize(FILE* file, long* outSize) {
  int64_t size = 0;
  const QsaStatus status = QsaGetLargeFileSize(file, &size);
  // Matters where long has 32 bits, as on Windows: a file of 3 GB fails here, though
  // QsaGetLargeFileSize reports it.
  if (status != kQsaOk || size > LONG_MAX) return kQsaSizeFailed;
  if (outSize) *outSize = long(size);
  return kQsaOk;
}
