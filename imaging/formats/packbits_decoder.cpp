// PackBits run-length decoding of TIFF strips.
#include <cstring>

#include "framework/core/memory.h"
#include "imaging/formats/byte_order.h"
#include "imaging/formats/strip_decoders.h"
#include "imaging/formats/tiff_file.h"

namespace {
// -128 is the PackBits header that does nothing, so no real run can have it and it can mark that a
// new header is due.
constexpr int8_t kNoRun = -128;

// The next compressed byte; false (and the end flag) when none is left.
bool NextInput(QsaPackBitsDecoder* d, uint8_t* byte) {
  if (d->readIndex >= d->fill && !QsaPackBitsFill(d)) {
    d->endFlag = 1;
    *byte = 0;
    return false;
  }
  *byte = d->input[d->readIndex++];
  return true;
}

void StartRun(QsaPackBitsDecoder* d) {
  while (d->runHeader == kNoRun) {
    uint8_t byte = 0;
    NextInput(d, &byte);
    // A header n from 0 to 127 announces n + 1 literal bytes, one from -1 to -127 a byte to repeat
    // 1 - n times. Byte 0xFE is -2, so runCounter becomes 2 and the byte comes out three times. At
    // the end of the input the 0 from NextInput passes as a literal header, which ends the loop.
    auto n = int8_t(byte);
    if (n == kNoRun) continue;
    if (n >= 0) {
      d->runCounter = n;
    } else {
      NextInput(d, &d->repeatByte);
      d->runCounter = -n;
    }
    d->runHeader = n;
  }
}
}  // namespace

QsaPackBitsDecoder* QsaPackBitsNew(const QsaTiffImage* image) {
  auto* d = static_cast<QsaPackBitsDecoder*>(QsaAllocMemory(sizeof(QsaPackBitsDecoder)));
  if (!d) return nullptr;
  std::memset(d, 0, sizeof(*d));
  d->stream = image->file->stream;
  d->width = image->width;
  // Despite its name the field holds bytes per pixel here, and QsaPackBitsDecodeStrip rounds by
  // it.
  d->samplesPerPixel = image->samplesPerPixel * (image->bitsPerSample > 8 ? 2 : 1);
  d->reverseBits = image->reverseBits;
  d->runHeader = kNoRun;
  return d;
}

void QsaPackBitsStartStrip(QsaPackBitsDecoder* d, uint32_t byteCount) {
  d->bytesLeft = d->stripByteCount = byteCount;
  d->fill = d->readIndex = 0;
  d->runCounter = 0;
  d->endFlag = 0;
  d->runHeader = kNoRun;
  d->repeatByte = 0;
}

bool QsaPackBitsFill(QsaPackBitsDecoder* d) {
  uint32_t want = d->bytesLeft < sizeof(d->input) ? d->bytesLeft : uint32_t(sizeof(d->input));
  uint32_t got = 0;
  // Reads never go past the strip's own byte count; when that is used up, got stays 0 and the
  // caller sees the end.
  if (want > 0) d->stream->Read(want, &got, d->input);
  if (d->reverseBits) QsaReverseBits(d->input, got);
  d->bytesLeft -= got;
  d->fill = got;
  d->readIndex = 0;
  return got > 0;
}

uint8_t QsaPackBitsNextLiteral(QsaPackBitsDecoder* d) {
  uint8_t byte = 0;
  NextInput(d, &byte);
  return byte;
}

uint8_t QsaPackBitsNextByte(QsaPackBitsDecoder* d) {
  StartRun(d);
  uint8_t byte = d->runHeader < 0 ? d->repeatByte : QsaPackBitsNextLiteral(d);
  // The counter is one less than the bytes in the run, so the run is over only when it drops below
  // zero.
  if (--d->runCounter < 0) d->runHeader = kNoRun;
  return byte;
}

QsaStatus QsaPackBitsDecodeStrip(QsaPackBitsDecoder* d, uint32_t* consumed, uint32_t* produced,
                                 uint8_t* buffer) {
  // Only the end flag is reset; the run in progress is kept, so it can continue from one output
  // buffer into the next.
  d->endFlag = 0;
  uint32_t pixelBytes = uint32_t(d->samplesPerPixel);
  uint32_t room = *produced - *produced % pixelBytes;
  uint32_t n = 0;
  while (n < room) {
    uint8_t byte = QsaPackBitsNextByte(d);
    if (d->endFlag) break;
    buffer[n++] = byte;
  }
  n -= n % pixelBytes;
  *produced = n;
  *consumed = d->endFlag ? d->stripByteCount : 0;
  return kQsaOk;
}
