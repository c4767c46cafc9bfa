// JPEG encoding: rows gathered byte by byte, a 4096-byte destination
// manager over a byte-writer callback, and the ICC profile in APP2 chunks.
#include <algorithm>
#include <cstring>

#include "imaging/formats/jpeg_library.h"

// State of one file being encoded. Neither flag is set until the first full row; started holds
// while the library's state exists, and finished is set after the last row or a failure. The
// library keeps pointers into this record, so it must not be moved once started.
struct QsaJpegSink {
  QsaJpegByteWriter writer;
  void* stream;
  QsaJpegMemory memory;
  uint32_t width, height;
  int32_t components;
  icColorSpaceSignature colorSpace;
  int32_t libraryColorSpace;
  uint32_t rowSize;
  uint8_t* row;
  // Bytes gathered for the current row; reaching rowSize triggers the encoding and sets it back to
  // 0.
  uint32_t rowFill;
  uint32_t rowsWritten;
  bool finished;
  bool started;
  const uint8_t* profile;
  uint32_t profileSize;
  QsaJpegErrors errors;
  jpeg_compress_struct library;
  jpeg_destination_mgr destination;
  bool writeFailed;
  uint8_t buffer[4096];
};

namespace {

// A marker's 16-bit length counts itself too: 2 + 14 + 65519 = 65535, the largest value it can
// hold.
constexpr uint32_t kChunkBytes = 65519;  // the most a marker carries after its 14-byte head

QsaJpegSink* SinkOf(j_compress_ptr info) { return static_cast<QsaJpegSink*>(info->client_data); }

// Stops at the first byte the writer refuses and only notes it in writeFailed; the callers raise
// the library error. The flag is not cleared, so nothing more is written afterwards.
void Emit(QsaJpegSink* s, size_t count) {
  for (size_t i = 0; i < count && !s->writeFailed; ++i)
    s->writeFailed = s->writer(s->stream, s->buffer[i]) != kQsaOk;
}

void InitDestination(j_compress_ptr info) {
  QsaJpegSink* s = SinkOf(info);
  s->destination.next_output_byte = s->buffer;
  s->destination.free_in_buffer = sizeof s->buffer;
}

boolean EmptyBuffer(j_compress_ptr info) {
  QsaJpegSink* s = SinkOf(info);
  // The library's contract is that the whole buffer goes out here, whatever free_in_buffer says.
  Emit(s, sizeof s->buffer);
  if (s->writeFailed) ERREXIT(info, JERR_FILE_WRITE);
  InitDestination(info);
  return TRUE;
}

void TermDestination(j_compress_ptr info) {
  QsaJpegSink* s = SinkOf(info);
  // Only the filled part is sent: with 4000 bytes free, 4096 - 4000 = 96.
  Emit(s, sizeof s->buffer - s->destination.free_in_buffer);
  if (s->writeFailed) ERREXIT(info, JERR_FILE_WRITE);
}

void WriteProfile(QsaJpegSink* s) {
  // Rounded up: a profile of 70000 bytes takes 2 chunks, of 65519 and 4481 bytes.
  uint32_t chunks = (s->profileSize + kChunkBytes - 1) / kChunkBytes;
  // The chunk count is stored in one byte, so a profile needing more than 255 chunks is left out
  // and the picture is written without it.
  if (s->profileSize == 0 || chunks > 255) return;
  for (uint32_t n = 0; n < chunks; ++n) {
    uint32_t offset = n * kChunkBytes, size = std::min(kChunkBytes, s->profileSize - offset);
    // The length given covers the identifier, the two number bytes and the data; the library adds
    // the two length bytes itself.
    jpeg_write_m_header(&s->library, JPEG_APP0 + 2, size + 14);
    for (uint8_t byte : kQsaJpegIccIdentifier) jpeg_write_m_byte(&s->library, byte);
    // Chunks are numbered from 1; the decoder rejects a number of 0.
    jpeg_write_m_byte(&s->library, int(n + 1));
    jpeg_write_m_byte(&s->library, int(chunks));
    for (uint32_t i = 0; i < size; ++i) jpeg_write_m_byte(&s->library, s->profile[offset + i]);
  }
}

// No object with a destructor lives here: the error exit jumps back.
QsaStatus StartEncoder(QsaJpegSink* s) {
  s->library.err = QsaJpegInitErrors(&s->errors, s->errors.messageProc, s->errors.messageUserData);
  // The error manager must be in place before this point and before the library's state is
  // created, since creating it can already fail.
  if (setjmp(s->errors.recovery)) return kQsaJpegEncodeFailed;
  jpeg_create_compress(&s->library);
  s->started = true;
  s->library.client_data = s;
  s->destination.init_destination = InitDestination;
  s->destination.empty_output_buffer = EmptyBuffer;
  s->destination.term_destination = TermDestination;
  s->library.dest = &s->destination;
  s->library.image_width = s->width;
  s->library.image_height = s->height;
  s->library.input_components = s->components;
  s->library.in_color_space = J_COLOR_SPACE(s->libraryColorSpace);
  // Derives its settings from in_color_space, which therefore has to be set first.
  jpeg_set_defaults(&s->library);
  jpeg_start_compress(&s->library, TRUE);
  // The library takes extra markers only between the start of compression and the first scan line.
  WriteProfile(s);
  return kQsaOk;
}

QsaStatus WriteBufferedRow(QsaJpegSink* s) {
  // Set anew on each call, because a jump to the point in StartEncoder, which has returned, would
  // be undefined.
  if (setjmp(s->errors.recovery)) return kQsaJpegEncodeFailed;
  JSAMPROW rows[1] = {s->row};
  jpeg_write_scanlines(&s->library, rows, 1);
  s->rowFill = 0;
  if (++s->rowsWritten < s->height) return kQsaOk;
  // Sends the rest of the buffer through TermDestination, so a failing writer can still turn the
  // last row into an error.
  jpeg_finish_compress(&s->library);
  jpeg_destroy_compress(&s->library);
  s->started = false;
  s->finished = true;
  return kQsaOk;
}

// Ends the encoder without completing the file, and sets its own recovery point for errors raised
// meanwhile. After a completed file started is already false, so the library is not touched again.
void DestroyAfterError(QsaJpegSink* s) {
  if (s->started && !setjmp(s->errors.recovery)) jpeg_destroy_compress(&s->library);
  s->started = false;
  s->finished = true;
}

}  // namespace

int32_t QsaJpegColorCode(icColorSpaceSignature space) {
  if (space == kQsaSigCMYK) return JCS_CMYK;
  if (space == kQsaSigGray) return JCS_GRAYSCALE;
  if (space == kQsaSigRGB) return JCS_RGB;
  return 0;
}

QsaStatus QsaJpegSinkOpen(QsaJpegSink** out, QsaJpegByteWriter writer, void* stream, QsaJpegAllocProc allocProc,
                          QsaJpegReleaseProc releaseProc, void* userData, QsaMessageProc messageProc,
                          void* messageUserData, uint32_t width, uint32_t height, icColorSpaceSignature colorSpace) {
  *out = nullptr;
  int32_t code = QsaJpegColorCode(colorSpace);
  if (code == 0) return kQsaUnsupportedColorSpace;
  QsaJpegMemory memory{allocProc, releaseProc, userData};
  auto* s = static_cast<QsaJpegSink*>(QsaJpegAlloc(memory, sizeof(QsaJpegSink)));
  if (!s) return kQsaOutOfMemory;
  // The zeros matter: both flags start false, and a row still null lets QsaJpegSinkFree clean up a
  // half-opened sink.
  std::memset(static_cast<void*>(s), 0, sizeof *s);
  s->writer = writer;
  s->stream = stream;
  s->memory = memory;
  s->width = width;
  s->height = height;
  s->components = QsaColorSpaceChannels(colorSpace);
  s->colorSpace = colorSpace;
  s->libraryColorSpace = code;
  // Kept here until the first row, when StartEncoder hands them to the error manager.
  s->errors.messageProc = messageProc;
  s->errors.messageUserData = messageUserData;
  s->rowSize = width * uint32_t(s->components);
  s->row = static_cast<uint8_t*>(QsaJpegAlloc(memory, std::max<uint32_t>(s->rowSize, 1)));
  if (!s->row) {
    QsaJpegSinkFree(s);
    return kQsaOutOfMemory;
  }
  *out = s;
  return kQsaOk;
}

void QsaJpegSinkSetProfile(QsaJpegSink* sink, const uint8_t* profile, uint32_t size) {
  sink->profile = profile;
  sink->profileSize = profile ? size : 0;
}

// Encodes as soon as the row is full: at 100 RGB pixels the 300th byte does it. Once the last row
// is written or an error has occurred, further bytes are refused.
QsaStatus QsaJpegPutByte(QsaJpegSink* sink, uint8_t byte) {
  if (sink->finished) return kQsaJpegEncodeFailed;
  sink->row[sink->rowFill++] = byte;
  if (sink->rowFill < sink->rowSize) return kQsaOk;
  return QsaJpegWriteRow(sink);
}

// Starts the encoder on the first row, so the profile can be set at any time before that. A
// failure destroys the library's state and ends the sink; calls after the end do nothing and
// return kQsaOk.
QsaStatus QsaJpegWriteRow(QsaJpegSink* sink) {
  if (sink->finished) return kQsaOk;
  QsaStatus status = sink->started ? QsaStatus{kQsaOk} : StartEncoder(sink);
  if (status == kQsaOk) status = WriteBufferedRow(sink);
  if (status != kQsaOk) DestroyAfterError(sink);
  return status;
}

void QsaJpegSinkFree(QsaJpegSink* sink) {
  if (!sink) return;
  DestroyAfterError(sink);
  // Copied out because the release callback is stored in the very block that is released last.
  QsaJpegMemory memory = sink->memory;
  QsaJpegRelease(memory, sink->row);
  QsaJpegRelease(memory, sink);
}
