// LZW strip decoding with the optional undoing of horizontal differencing.
#include <cstring>

#include "framework/core/memory.h"
#include "imaging/formats/byte_order.h"
#include "imaging/formats/strip_decoders.h"
#include "imaging/formats/tiff_file.h"

namespace {

// Codes are at most 12 bits wide, so they run from 0 to 4095 and index the prefix and suffix
// tables without a further range check.
constexpr int kTableSize = 4096;

int32_t PixelBytes(const QsaLzwDecoder* d) { return d->samplesPerPixel * d->bytesPerSample; }

uint16_t LoadSample(const uint8_t* p, int32_t bytes, bool littleEndian) {
  return bytes == 1 ? p[0] : QsaLoad16(p, littleEndian);
}

void StoreSample(uint8_t* p, uint16_t v, int32_t bytes, bool littleEndian) {
  if (bytes == 1) {
    p[0] = uint8_t(v);
  } else {
    QsaStore16(p, v, littleEndian);
  }
}

// Adds the previous pixel's samples to every pixel that does not start a
// row; the last pixel is kept for the next call.
void UndoDifferencing(QsaLzwDecoder* d, uint8_t* buffer, uint32_t count) {
  int32_t pixelBytes = PixelBytes(d);
  uint64_t rowBytes = uint64_t(d->width) * uint64_t(pixelBytes);
  if (rowBytes == 0) return;
  for (uint32_t at = 0; at < count; at += uint32_t(pixelBytes)) {
    uint8_t* pixel = buffer + at;
    // byteTotal counts the bytes that earlier calls delivered from this strip, so a row may begin
    // in one buffer and go on in the next. With rows of 30 bytes, byteTotal 24 and at 6 give 30 %
    // 30 = 0, and that pixel stays as it is.
    if ((d->byteTotal + at) % rowBytes != 0) {
      for (int32_t s = 0; s < pixelBytes; s += d->bytesPerSample) {
        // The sum may wrap, as differencing expects: for 8-bit samples 250 + 10 = 260 is stored as
        // 4.
        uint16_t sum = uint16_t(LoadSample(pixel + s, d->bytesPerSample, d->littleEndian) +
                                LoadSample(d->previousPixel + s, d->bytesPerSample, d->littleEndian));
        StoreSample(pixel + s, sum, d->bytesPerSample, d->littleEndian);
      }
    }
    // The copy comes after the addition, because the next pixel's difference refers to the
    // restored value and not to the stored one.
    std::memcpy(d->previousPixel, pixel, size_t(pixelBytes));
  }
}

void Push(QsaLzwDecoder* d, uint8_t byte) {
  if (d->stackTop < kTableSize) d->stack[d->stackTop++] = byte;
}

// Reads the next block of compressed bytes behind the last two of the
// window; false when none came.
bool RefillWindow(QsaLzwDecoder* d) {
  // A code is up to 12 bits wide, so at most 11 unread bits are left over and two bytes are enough
  // to carry them. On the first refill after a reset fillIndex is 2 and the bytes are copied onto
  // themselves.
  d->window[0] = d->window[d->fillIndex - 2];
  d->window[1] = d->window[d->fillIndex - 1];
  uint32_t want = d->bytesLeft < 512 ? d->bytesLeft : 512;
  uint32_t got = 0;
  if (want > 0 && d->stream->Read(want, &got, d->window + 2) != kQsaOk && got == 0) got = 0;
  if (got == 0) {
    d->exhausted = 1;
    return false;
  }
  // Only the new bytes are reversed; the two carried ones went through this when they were read.
  if (d->reverseBits) QsaReverseBits(d->window + 2, got);
  d->bytesLeft -= got;
  d->fillIndex = int32_t(got) + 2;
  // The unread bits must end at bit 16, where the new bytes begin. With bitCount 4112 and
  // bitPosition 4107, five bits are unread and the new position is 11. After a reset the result is
  // 16, which skips the two carried bytes.
  d->bitPosition = d->bitPosition - d->bitCount + 16;
  d->bitCount = (int32_t(got) + 2) * 8;
  return true;
}

uint8_t DecodeAfterClear(QsaLzwDecoder* d) {
  d->codeWidth = 9;
  d->codeMask = 511;
  d->nextCode = 258;
  d->stackTop = 0;
  uint16_t code;
  do {
    code = QsaLzwGetCode(d);
  } while (code == d->clearCode);
  // Only a literal from 0 to 255 can follow a clear code here, so firstChar and previousCode both
  // start from a single byte and no table entry is added.
  if (code > 256) code = 0;
  d->previousCode = code;
  d->firstChar = uint8_t(code);
  return d->firstChar;
}

void AddTableEntry(QsaLzwDecoder* d) {
  // A full table stays as it is, and decoding goes on with its entries until a clear code comes.
  if (d->nextCode >= kTableSize) return;
  // The new entry is the previous code's string followed by the first byte of the current one, so
  // firstChar must already be updated and previousCode must not.
  d->prefix[d->nextCode] = d->previousCode;
  d->suffix[d->nextCode] = d->firstChar;
  ++d->nextCode;
  // The width grows one code early: once entry 510 is stored, nextCode is 511, which equals the
  // mask, and codes become 10 bits wide with mask 1023. At 12 bits the width stays.
  if (d->nextCode == d->codeMask && d->codeWidth < 12) {
    ++d->codeWidth;
    d->codeMask = uint16_t((1u << d->codeWidth) - 1);
  }
}

}  // namespace

QsaLzwDecoder* QsaLzwNew(const QsaTiffImage* image) {
  auto* d = static_cast<QsaLzwDecoder*>(QsaAllocMemory(sizeof(QsaLzwDecoder)));
  if (!d) return nullptr;
  std::memset(d, 0, sizeof(*d));
  d->stream = image->file->stream;
  d->width = image->width;
  d->samplesPerPixel = image->samplesPerPixel;
  d->bytesPerSample = image->bitsPerSample > 8 ? 2 : 1;
  d->littleEndian = image->file->littleEndian;
  d->predictor = image->compression == kTiffLzwPredictor;
  d->reverseBits = image->reverseBits;
  d->prefix = static_cast<uint16_t*>(QsaAllocMemory(kTableSize * sizeof(uint16_t)));
  d->suffix = static_cast<uint8_t*>(QsaAllocMemory(kTableSize));
  d->stack = static_cast<uint8_t*>(QsaAllocMemory(kTableSize));
  // A pixel larger than previousPixel is refused here, since UndoDifferencing copies whole pixels
  // into it without a check.
  if (!d->prefix || !d->suffix || !d->stack || PixelBytes(d) > int32_t(sizeof(d->previousPixel))) {
    QsaLzwFree(d);
    return nullptr;
  }
  std::memset(d->prefix, 0, kTableSize * sizeof(uint16_t));
  std::memset(d->suffix, 0, kTableSize);
  return d;
}

void QsaLzwStartStrip(QsaLzwDecoder* d, uint32_t byteCount) {
  d->bytesLeft = d->stripByteCount = byteCount;
  d->byteTotal = 0;
  QsaLzwReset(d);
}

void QsaLzwReset(QsaLzwDecoder* d) {
  d->fillIndex = 2;
  d->bitCount = 0;
  d->bitPosition = 0;
  d->exhausted = 0;
  d->clearCode = 256;
  d->endCode = 257;
  // The first call of QsaLzwNextByte acts as if a clear code had been read, so a strip decodes
  // alike with or without a leading one; DecodeAfterClear skips those really present.
  d->firstCode = 1;
  d->codeWidth = 9;
  d->codeMask = 511;
  d->nextCode = 258;
  d->stackTop = 0;
}

uint16_t QsaLzwGetCode(QsaLzwDecoder* d) {
  // One refill may bring a single byte, hence the loop. When the input runs out, the end code is
  // returned, so callers need no separate error path.
  while (d->bitPosition + d->codeWidth > d->bitCount) {
    if (d->exhausted || !RefillWindow(d)) return d->endCode;
  }
  const uint8_t* w = d->window + d->bitPosition / 8;
  uint32_t value = (uint32_t(w[0]) << 16) | (uint32_t(w[1]) << 8) | w[2];
  // Codes are packed from the high bit down. At bitPosition 18 with width 9, the code starts 2
  // bits into byte 2 and the shift is 24 - 2 - 9 = 13. Three bytes always suffice, as 7 + 12 is
  // only 19 bits.
  uint16_t code = uint16_t((value >> (24 - d->bitPosition % 8 - d->codeWidth)) & d->codeMask);
  d->bitPosition += d->codeWidth;
  return code;
}

uint8_t QsaLzwNextByte(QsaLzwDecoder* d) {
  uint16_t code;
  if (d->firstCode) {
    code = d->clearCode;
    d->firstCode = 0;
  } else if (d->stackTop > 0) {
    return d->stack[--d->stackTop];
  } else {
    code = QsaLzwGetCode(d);
  }
  if (code == d->clearCode) return DecodeAfterClear(d);
  // The 0 returned at the end is no data; endFlag tells it from a real zero byte. Clearing
  // bytesLeft keeps later calls from reading on in the strip.
  if (code == d->endCode) {
    if (!d->endFlag) {
      d->bytesLeft = 0;
      d->endFlag = 1;
    }
    return 0;
  }
  uint16_t incoming = code;
  // A code equal to nextCode is not in the table yet: its string is the previous one plus that
  // string's first byte. After 97, code 258 pushes 97 and then expands 97, giving two bytes of 97.
  if (code >= d->nextCode) {
    Push(d, d->firstChar);
    if (incoming != d->nextCode) incoming = 0;
    code = d->previousCode;
  }
  // The chain runs from the last byte of the string to its first, so the stack hands the bytes
  // back in order on later calls; the first byte is returned directly.
  while (code >= 256) {
    Push(d, d->suffix[code]);
    code = d->prefix[code];
  }
  d->firstChar = uint8_t(code);
  AddTableEntry(d);
  d->previousCode = incoming;
  return d->firstChar;
}

// On entry produced holds the room in buffer, on return the bytes written. A strip may take
// several calls, and consumed stays 0 until the one that meets its end.
QsaStatus QsaLzwDecodeStrip(QsaLzwDecoder* d, uint32_t* consumed, uint32_t* produced, uint8_t* buffer) {
  d->endFlag = 0;
  uint32_t pixelBytes = uint32_t(PixelBytes(d));
  uint32_t room = *produced - *produced % pixelBytes;
  uint32_t n = 0;
  while (n < room) {
    uint8_t byte = QsaLzwNextByte(d);
    if (d->endFlag) break;
    buffer[n++] = byte;
  }
  n -= n % pixelBytes;
  if (d->predictor) UndoDifferencing(d, buffer, n);
  d->byteTotal += n;
  *produced = n;
  *consumed = d->endFlag ? d->stripByteCount : 0;
  return kQsaOk;
}

void QsaLzwFree(QsaLzwDecoder* d) {
  if (!d) return;
  QsaFreeMemory(d->prefix);
  QsaFreeMemory(d->suffix);
  QsaFreeMemory(d->stack);
  QsaFreeMemory(d);
}
