/*
 * Holds what the image readers share and makes the concrete reader for a file kind. The base class
 * refuses pass-wise reading unless a reader overrides ReadKept, and codec messages are dropped
 * until a handler is set.
 */
#include "imaging/formats/image_reader.h"

#include <new>

#include "framework/platform/file_kinds.h"
#include "imaging/formats/image_readers.h"

QsaStatus TImageReader::SetMessageHandler(QsaMessageProc proc, void* userData) {
  messageProc_ = proc;
  messageData_ = userData;
  return kQsaOk;
}

QsaStatus TImageReader::ReadKept(const QsaKeptPixels&, uint8_t*, QsaProgressProc, void*) { return kQsaNotImplemented; }

void TImageReader::StartHeader(QsaImageInfo* info) {
  // The pointer is kept after the call while the record stays the caller's, so it must not be used
  // once that record is gone.
  info_ = info;
  info->orientation = 0;
  info->profileSize = 0;
  info->profileData = nullptr;
  info->profileCutOff = 0;
}

void TImageReader::Message(const char* format, ...) {
  if (!messageProc_) return;
  va_list arguments;
  va_start(arguments, format);
  // The argument list ends with this call, so a handler must format the text before it returns.
  messageProc_(messageData_, format, arguments);
  va_end(arguments);
}

QsaStatus QsaNewImageReader(int32_t kind, TImageReader** out) {
  *out = nullptr;
  switch (kind) {
    case kQsaKindTiff: *out = new (std::nothrow) TTiffReader; break;
    case kQsaKindJpeg: *out = new (std::nothrow) TJFIFReader; break;
    case kQsaKindScitexCT: *out = new (std::nothrow) TScitexCTReader; break;
    case kQsaKindPng: *out = new (std::nothrow) TPngReader; break;
    case kQsaKindBmp: *out = new (std::nothrow) TBitmapReader; break;
    default: return kQsaNoFilterForKind;
  }
  return kQsaOk;
}
