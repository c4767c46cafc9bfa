#pragma once
// What the JPEG decoder and encoder share around the codec library: the
// error manager that hands messages to the caller and returns to a
// recovery point, and the allocation callbacks.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "imaging/formats/jpeg_codec.h"

// The identifier that opens every APP2 chunk of an embedded ICC profile.
inline constexpr uint8_t kQsaJpegIccIdentifier[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};

struct QsaJpegErrors {
  jpeg_error_mgr library;  // first: the library's pointer is this record's
  std::jmp_buf recovery;
  QsaMessageProc messageProc;
  void* messageUserData;
};

// The library's standard manager, with the message sent to the callback and
// the error exit returning to the recovery point.
jpeg_error_mgr* QsaJpegInitErrors(QsaJpegErrors* errors, QsaMessageProc proc, void* userData);

struct QsaJpegMemory {
  QsaJpegAllocProc allocProc;
  QsaJpegReleaseProc releaseProc;
  void* userData;
};

void* QsaJpegAlloc(const QsaJpegMemory& memory, size_t size);
void QsaJpegRelease(const QsaJpegMemory& memory, void* block);
