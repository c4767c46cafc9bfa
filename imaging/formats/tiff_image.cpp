// The first image of a TIFF file: its main tags, its strips and the
// decoded byte stream across them.
#include <algorithm>
#include <cstring>

#include "colorlib/spaces/pixel_encodings.h"
#include "framework/core/memory.h"
#include "framework/core/platform_services.h"
#include "imaging/formats/byte_order.h"
#include "imaging/formats/pixmap.h"
#include "imaging/formats/tiff_file.h"

namespace {

// Turns the directory of one TIFF image into checked fields and its strips into a stream of
// decoded bytes. QsaTiffOpenImage reads the main tags; QsaTiffStartStrips must then succeed before
// pixel data is read, as it makes the decoder, the strip arrays and the buffer. Bytes are drawn
// either through QsaTiffReadByte and QsaTiffReadBytes, which share the read position kept in the
// image, or by a caller that drives QsaTiffStartStrip and QsaTiffDecodeStep itself. Both ways
// deliver samples in the file's encoding, which QsaTiffConvertPixels changes in place.
constexpr int32_t kMaxSamples = 16;

bool ReadRequired(const QsaTiffDirectory* directory, uint16_t tag, uint32_t* value) {
  return QsaTiffGetTagValue(directory, tag, value) == kQsaOk;
}

// The extra sample that is an alpha the colours are premultiplied by, -1
// for none.
int32_t AssociatedAlpha(const QsaTiffImage* image) {
  // In the ExtraSamples tag 1 means associated alpha; an alpha of kind 2 is not premultiplied and
  // is passed over here.
  constexpr uint32_t kAssociated = 1;
  uint32_t* kinds = nullptr;
  uint32_t count = 0;
  if (QsaTiffGetTagNumbers(image, kTiffTagExtraSamples, &kinds, &count) != kQsaOk) return -1;
  int32_t alpha = -1;
  // The first match wins. The index counts from the first extra sample, not from the first sample
  // of the pixel: for RGB with one alpha it is 0, and the alpha itself is sample 3 + 0.
  for (uint32_t i = 0; i < count && alpha < 0; ++i)
    if (kinds[i] == kAssociated) alpha = int32_t(i);
  QsaFreeMemory(kinds);
  return alpha;
}

// Divides the colour samples of each pixel by its alpha (of the maximum),
// where they were premultiplied by it; none where the alpha is 0.
template <typename Sample>
void Unpremultiply(Sample* samples, uint64_t count, int32_t perPixel, int32_t colours, int32_t alpha) {
  // All bits set in the sample type: 255 for uint8_t, 65535 for uint16_t.
  constexpr uint64_t kMax = Sample(~Sample(0));
  for (uint64_t p = 0; p < count; ++p, samples += perPixel) {
    const uint64_t a = samples[alpha];
    // Adding a / 2 rounds to nearest: an 8-bit sample 64 under alpha 128 gives (64 * 255 + 64) /
    // 128 = 128. A sample greater than its alpha would pass the maximum, so 200 under alpha 100 is
    // cut from 510 to 255.
    for (int32_t c = 0; c < colours; ++c)
      samples[c] = a == 0 ? Sample(0) : Sample(std::min<uint64_t>(kMax, (samples[c] * kMax + a / 2) / a));
  }
}

QsaStatus ReadMainTags(QsaTiffImage* image) {
  const QsaTiffDirectory* d = image->directory;
  QsaTiffGetCompression(d, &image->compression);
  if (!ReadRequired(d, kTiffTagImageWidth, &image->width) || !ReadRequired(d, kTiffTagImageLength, &image->height))
    return kQsaNotATiff;
  // A denominator of 0 marks a resolution that is absent; the callers test for it before they
  // divide.
  if (QsaTiffGetRational(image->file, d, kTiffTagXResolution, image->xResolution) != kQsaOk)
    image->xResolution[0] = image->xResolution[1] = 0;
  if (QsaTiffGetRational(image->file, d, kTiffTagYResolution, image->yResolution) != kQsaOk)
    image->yResolution[0] = image->yResolution[1] = 0;
  uint32_t* bits = nullptr;
  uint32_t count = 0;
  if (QsaTiffGetTagNumbers(image, kTiffTagBitsPerSample, &bits, &count) != kQsaOk) return kQsaNotATiff;
  image->bitsPerSample = int32_t(bits[0]);
  QsaFreeMemory(bits);
  // One variable serves all the optional tags below. It counts only when its own read succeeded,
  // so a missing tag gets its default and not the value of the tag before.
  uint32_t value = 1;
  image->samplesPerPixel = ReadRequired(d, kTiffTagSamplesPerPixel, &value) ? int32_t(value) : 1;
  image->resolutionUnit = ReadRequired(d, kTiffTagResolutionUnit, &value) ? int32_t(value) : 2;
  image->colorSpace = ReadRequired(d, kTiffTagPhotometric, &value) ? QsaTiffColorSpace(value) : 0;
  // A number outside 1 to 8 is treated like a missing tag: the picture is taken as stored upright.
  image->orientation = ReadRequired(d, kTiffTagOrientation, &value) && value >= 1 && value <= 8 ? int32_t(value) : 1;
  image->reverseBits = ReadRequired(d, kTiffTagFillOrder, &value) && value == 2;
  image->associatedAlpha = AssociatedAlpha(image);
  // Samples of other sizes than those read are told by QsaTiffFindUnread.
  bool sane = image->width > 0 && image->height > 0 && image->bitsPerSample >= 1 && image->bitsPerSample <= 64 &&
              image->samplesPerPixel >= 1 && image->samplesPerPixel <= kMaxSamples;
  // Counts too large for int32_t became negative in the casts above, so they fail the lower bounds
  // here.
  return sane ? kQsaOk : kQsaNotATiff;
}

// The most bytes n compressed bytes can decode to.
uint64_t DecodableBytes(int32_t compression, uint64_t n) {
  // The best PackBits case is a repeat: 2 bytes give 128, which is 64 for each byte read.
  if (compression == kTiffPackBits) return n * 64;
  if (compression == kTiffLzw || compression == kTiffLzwPredictor) {
    // Codes are at least 9 bits wide, so 9 bytes hold at most 72 / 9 + 1 = 9 codes, and these give
    // at most 9 * 12 / 2 = 54 bytes. From 8190 codes on, the bound of 4096 bytes a code is the
    // smaller one.
    uint64_t codes = n * 8 / 9 + 1;  // every code adds at most one byte to the longest string
    return std::min(codes * (codes + 3) / 2, codes * 4096);
  }
  return n;
}

// Strip arrays checked against the file: offsets inside it, byte counts
// clamped to it, and enough data for the image.
QsaStatus CheckStrips(QsaTiffImage* image) {
  uint32_t fileSize = image->file->fileSize;
  uint64_t total = 0;
  for (uint32_t i = 0; i < image->stripCount; ++i) {
    // An offset equal to the file size passes, and its byte count then becomes 0. This test must
    // come first, or the subtraction in the next line would wrap around.
    if (image->stripOffsets[i] > fileSize) return kQsaTiffBadStrip;
    // In a file of 1000 bytes, a strip at 900 that claims 500 bytes is cut to 100.
    image->stripByteCounts[i] = std::min(image->stripByteCounts[i], fileSize - image->stripOffsets[i]);
    total += image->stripByteCounts[i];
  }
  // A picture larger than a pixmap may be is still read reduced; only a
  // pixmap for all of it is refused.
  uint64_t needed = uint64_t(image->width) * image->height * uint64_t(QsaTiffPixelBytes(image));
  // This refuses a header whose size the data cannot fill before a caller allocates for it. An
  // image of 100 x 100 at 3 bytes per pixel needs 30000 bytes: 469 bytes of PackBits can give
  // 30016 and pass, 468 can give only 29952 and fail.
  if (needed > DecodableBytes(image->compression, total)) return kQsaTiffBadStrip;
  return kQsaOk;
}

// Arrays already fetched stay in the image when a later step fails; QsaTiffEndStrips frees them.
QsaStatus LoadStripArrays(QsaTiffImage* image) {
  uint32_t offsetCount = 0, byteCountCount = 0;
  QsaStatus status = QsaTiffGetTagNumbers(image, kTiffTagStripOffsets, &image->stripOffsets, &offsetCount);
  if (status == kQsaOk)
    status = QsaTiffGetTagNumbers(image, kTiffTagStripByteCounts, &image->stripByteCounts, &byteCountCount);
  if (status != kQsaOk) return status;
  // The two tags may differ in length; the smaller count keeps one index valid in both arrays.
  image->stripCount = std::min(offsetCount, byteCountCount);
  return CheckStrips(image);
}

}  // namespace

// Takes over the directory, given or read here: it is freed with the image, and also when opening
// fails, so the caller must not free it. The file is only pointed to and has to outlive the image.
QsaTiffImage* QsaTiffOpenImage(QsaTiffFile* file, QsaTiffDirectory* directory) {
  if (!directory) directory = QsaTiffReadDirectory(file);
  if (!directory) return nullptr;
  auto* image = static_cast<QsaTiffImage*>(QsaAllocMemory(sizeof(QsaTiffImage)));
  if (!image) {
    QsaFreeMemory(directory);
    return nullptr;
  }
  // Null pointers throughout let QsaTiffFreeImage run on an image whose tags could not be read.
  std::memset(image, 0, sizeof(*image));
  image->file = file;
  image->directory = directory;
  // True when the file and the host differ in byte order, as with a big-endian file on a
  // little-endian host.
  image->swap = (file->littleEndian != 0) != QsaIsLittleEndianHost();
  if (ReadMainTags(image) != kQsaOk) {
    QsaTiffFreeImage(image);
    return nullptr;
  }
  return image;
}

void QsaTiffFreeImage(QsaTiffImage* image) {
  if (!image) return;
  QsaTiffEndStrips(image);
  QsaFreeMemory(image->directory);
  QsaFreeMemory(image);
}

uint32_t QsaTiffOrientationFlags(const QsaTiffImage* image) {
  switch (image->orientation) {
    case 2: return kQsaOrientFlipHorizontal;
    case 3: return kQsaOrientRotate180;
    case 4: return kQsaOrientFlipVertical;
    case 5: return kQsaOrientTranspose;
    case 6: return kQsaOrientRotateLeft | kQsaOrientRotate180;  // a quarter turn clockwise
    case 7: return kQsaOrientTranspose | kQsaOrientRotate180;
    case 8: return kQsaOrientRotateLeft;
    default: return 0;
  }
}

// Orientations 5 to 8 exchange the sides: an image stored as 3000 x 2000 with orientation 6 shows
// as 2000 x 3000.
bool QsaTiffOrientationTurns(const QsaTiffImage* image) { return image->orientation >= 5; }

// What is not read (a compression among it) is told as such before the
// strips are judged by what their bytes can decode to.
QsaStatus QsaTiffStartStrips(QsaTiffImage* image) {
  QsaStatus status = QsaTiffCheckReadable(image);
  if (status == kQsaOk) status = QsaTiffInitDecoder(image);
  if (status == kQsaOk) status = LoadStripArrays(image);
  // Whatever was made before the failure remains in the image until QsaTiffEndStrips or
  // QsaTiffFreeImage.
  if (status != kQsaOk) return status;
  image->buffer = static_cast<uint8_t*>(QsaAllocMemory(kTiffBufferSize));
  if (!image->buffer) return kQsaOutOfMemory;
  // With readPointer equal to fill the buffer counts as used up, so the first QsaTiffReadByte
  // opens strip 0.
  image->currentStrip = image->stripBytesLeft = image->readPointer = image->fill = 0;
  return kQsaOk;
}

// The pointers are cleared as well as freed, so a later QsaTiffFreeImage, which calls this again,
// finds nothing left to free. A null buffer also tells TTiffReader::ReadRows that no strips are
// started.
void QsaTiffEndStrips(QsaTiffImage* image) {
  QsaFreeMemory(image->stripOffsets);
  QsaFreeMemory(image->stripByteCounts);
  QsaFreeMemory(image->buffer);
  image->stripOffsets = image->stripByteCounts = nullptr;
  image->buffer = nullptr;
  image->stripCount = 0;
  QsaTiffFreeDecoder(image);
}

// Drops an earlier decoder first, so a repeated call does not leak it. Uncompressed data needs
// none and leaves both pointers null.
QsaStatus QsaTiffInitDecoder(QsaTiffImage* image) {
  QsaTiffFreeDecoder(image);
  switch (image->compression) {
    case kTiffNoCompression: return kQsaOk;
    case kTiffLzw:
    case kTiffLzwPredictor:
      image->lzw = QsaLzwNew(image);
      return image->lzw ? kQsaOk : kQsaOutOfMemory;
    case kTiffPackBits:
      image->packBits = QsaPackBitsNew(image);
      return image->packBits ? kQsaOk : kQsaOutOfMemory;
    default: return kQsaTiffCompressed;
  }
}

void QsaTiffFreeDecoder(QsaTiffImage* image) {
  QsaLzwFree(image->lzw);
  QsaFreeMemory(image->packBits);
  image->lzw = nullptr;
  image->packBits = nullptr;
}

// Leaves the stream at the first byte of the strip. Uncompressed decoding reads on from the
// stream's own position, so nothing else may move the stream until the strip is done.
QsaStatus QsaTiffStartStrip(QsaTiffImage* image, uint32_t offset, uint32_t byteCount) {
  if (image->compression != kTiffNoCompression && !image->lzw && !image->packBits) return kQsaTiffCompressed;
  QsaStatus status = image->file->stream->Seek(int32_t(offset), kQsaFromStart);
  if (status != kQsaOk) return status;
  if (image->lzw) QsaLzwStartStrip(image->lzw, byteCount);
  if (image->packBits) QsaPackBitsStartStrip(image->packBits, byteCount);
  return kQsaOk;
}

// On entry consumed and produced hold the bytes available and the room in the buffer; on success
// they hold what was used and written.
QsaStatus QsaTiffDecodeStrip(QsaTiffImage* image, uint32_t* consumed, uint32_t* produced, uint8_t* buffer) {
  QsaStatus status = kQsaOk;
  if (image->lzw) {
    status = QsaLzwDecodeStrip(image->lzw, consumed, produced, buffer);
  } else if (image->packBits) {
    status = QsaPackBitsDecodeStrip(image->packBits, consumed, produced, buffer);
  } else if (image->compression == kTiffNoCompression) {
    uint32_t got = 0;
    status = image->file->stream->Read(std::min(*consumed, *produced), &got, buffer);
    // A file that ends early is no error here: the bytes that did arrive are passed on, and their
    // count tells the caller.
    if (status == kQsaEndOfData) status = kQsaOk;
    if (image->reverseBits) QsaReverseBits(buffer, got);
    *consumed = *produced = got;
  } else {
    return kQsaTiffCompressed;
  }
  // Sets wider samples in host order, two bytes at a time: 12 34 becomes 34 12. An odd last byte
  // stays as it is.
  if (status == kQsaOk && image->bitsPerSample > 8 && image->swap) {
    for (uint32_t i = 0; i + 1 < *produced; i += 2) std::swap(buffer[i], buffer[i + 1]);
  }
  return status;
}

// Decodes the next piece of the current strip and lowers stripBytesLeft. False means that the
// strip is finished, be it by its end, by an error or by giving no output.
bool QsaTiffDecodeStep(QsaTiffImage* image, uint8_t* buffer, uint32_t room, uint32_t* produced) {
  uint32_t pixelBytes = uint32_t(QsaTiffPixelBytes(image));
  // Raw data is asked for in whole pixels: with 10 bytes left at 3 per pixel, 9 are read, and the
  // odd byte ends the strip at the next step. Compressed bytes do not line up with pixels, so
  // there the whole rest is offered.
  uint32_t consumed = image->stripBytesLeft - image->stripBytesLeft % pixelBytes;
  if (image->compression != kTiffNoCompression) consumed = image->stripBytesLeft;
  *produced = room - room % pixelBytes;
  if (consumed == 0 || QsaTiffDecodeStrip(image, &consumed, produced, buffer) != kQsaOk) {
    image->stripBytesLeft = 0;
    *produced = 0;
    return false;
  }
  // A strip that gives nothing more is done, whatever its count says.
  image->stripBytesLeft = *produced == 0 ? 0 : image->stripBytesLeft - std::min(consumed, image->stripBytesLeft);
  return *produced > 0;
}

// Gives the next decoded byte across strip borders, or 255 once the strips are used up or one
// could not be started.
uint8_t QsaTiffReadByte(QsaTiffImage* image) {
  while (image->readPointer >= image->fill) {
    if (image->failed) return 255;
    if (image->stripBytesLeft == 0) {
      if (image->currentStrip >= image->stripCount) return 255;
      uint32_t strip = image->currentStrip++;
      image->stripBytesLeft = image->stripByteCounts[strip];
      if (QsaTiffStartStrip(image, image->stripOffsets[strip], image->stripBytesLeft) != kQsaOk) {
        // A strip that cannot be started ends the stream for good, while a decoding error ends
        // only its own strip.
        image->failed = 1;
        return 255;
      }
    }
    image->readPointer = 0;
    // The result needs no test: a failed step leaves fill and stripBytesLeft at 0, and the loop
    // goes on to the next strip.
    QsaTiffDecodeStep(image, image->buffer, kTiffBufferSize, &image->fill);
  }
  return image->buffer[image->readPointer++];
}

void QsaTiffReadBytes(QsaTiffImage* image, uint8_t* out, uint64_t count) {
  uint64_t at = 0;
  while (at < count) {
    if (image->readPointer < image->fill) {
      uint64_t take = std::min<uint64_t>(image->fill - image->readPointer, count - at);
      std::memcpy(out + at, image->buffer + image->readPointer, size_t(take));
      image->readPointer += uint32_t(take);
      at += take;
      continue;
    }
    // The buffer is empty here; fetching one byte refills it, and the following round copies the
    // rest in bulk.
    out[at++] = QsaTiffReadByte(image);
    // Nothing is decoded and no strip is left to open, so the remainder is set to 255 at once
    // instead of by one call for each byte.
    bool exhausted = image->readPointer >= image->fill && image->stripBytesLeft == 0 &&
                     (image->failed || image->currentStrip >= image->stripCount);
    if (exhausted) {
      std::memset(out + at, 255, size_t(count - at));
      return;
    }
  }
}

// Works in place on whole pixels. The alpha is divided out first, while the samples still have the
// encoding in which they were multiplied.
QsaStatus QsaTiffConvertPixels(const QsaTiffImage* image, uint8_t* pixels, uint64_t count) {
  const int32_t colours = QsaColorSpaceChannels(image->colorSpace), extra = image->samplesPerPixel - colours;
  const bool wide = image->bitsPerSample > 8;
  // The tag can list more extra samples than the pixel has; without the upper bound the alpha
  // would be taken from beyond the pixel.
  if (image->associatedAlpha >= 0 && image->associatedAlpha < extra) {
    if (wide) {
      Unpremultiply(reinterpret_cast<uint16_t*>(pixels), count, image->samplesPerPixel, colours,
                    colours + image->associatedAlpha);
    } else {
      Unpremultiply(pixels, count, image->samplesPerPixel, colours, colours + image->associatedAlpha);
    }
  }
  if (!wide) return QsaPixelsConvertEncoding8(image->colorSpace, int32_t(count), pixels, pixels, std::max(extra, 0));
  // The samples are already in host order, as QsaTiffDecodeStrip swapped them.
  auto* samples = reinterpret_cast<uint16_t*>(pixels);
  return QsaPixelsConvertEncoding16(image->colorSpace, int32_t(count), samples, samples, std::max(extra, 0));
}
