/*
 * Converts the colours of whole pixmaps in two ways. One goes pixel by pixel through double values
 * with the colour library and needs only the two colour spaces. The other hands complete rows to a
 * transform or an image transform, reached through a table of functions that must be registered
 * first with QsaSetPixmapColorServices. Each way has one function that writes into an existing
 * pixmap of equal height and width, and one that allocates the result and then calls the first.
 */
#include "imaging/formats/pixmap_color.h"

#include <cstring>

#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "framework/core/parallel_rows.h"
#include "imaging/formats/pixmap_lock.h"

namespace {

// The table is kept by pointer and not copied, so it must stay alive as long as conversions may
// run.
const QsaPixmapColorServices* gServices = nullptr;

bool HasData(const QsaPixmap* pixmap) { return pixmap && pixmap->data; }

// The product is formed in 64 bits, as a pixel count times 65535 soon exceeds 32. For 50 of 200
// the result is 16383; an empty image counts as finished.
uint32_t Progress(uint64_t done, uint64_t all) { return all ? uint32_t(done * 65535 / all) : 65535; }

// Reads one pixel's colour channels into values; false for a depth above 16.
bool ReadColor(const QsaPixmap* pixmap, const uint8_t* pixel, double* values) {
  if (pixmap->bitsPerChannel < 1 || pixmap->bitsPerChannel > 16) return false;
  if (pixmap->bitsPerChannel <= 8) return QsaColorFromBytes(pixmap->colorSpace, pixel, values) == kQsaOk;
  uint16_t words[kQsaColorValues] = {};
  int n = QsaColorSpaceChannels(pixmap->colorSpace);
  // Samples are stored low byte first, so the bytes 34 12 (hex) become 0x1234 on any machine.
  // Extra channels lie behind the colour channels and are not read.
  for (int i = 0; i < n && i < kQsaColorValues; ++i) words[i] = uint16_t(pixel[2 * i] | (pixel[2 * i + 1] << 8));
  return QsaColorFromWords(pixmap->colorSpace, words, values) == kQsaOk;
}

bool WriteColor(const QsaPixmap* pixmap, const double* values, uint8_t* pixel) {
  if (pixmap->bitsPerChannel < 1 || pixmap->bitsPerChannel > 16) return false;
  if (pixmap->bitsPerChannel <= 8) return QsaColorToBytes(pixmap->colorSpace, values, pixel) == kQsaOk;
  uint16_t words[kQsaColorValues] = {};
  QsaColorToWords(pixmap->colorSpace, values, words);
  int n = QsaColorSpaceChannels(pixmap->colorSpace);
  // Only the colour channels are written, so extra channels of a 16-bit destination keep their
  // values.
  for (int i = 0; i < n && i < kQsaColorValues; ++i) {
    pixel[2 * i] = uint8_t(words[i]);
    pixel[2 * i + 1] = uint8_t(words[i] >> 8);
  }
  return true;
}

QsaStatus ConvertEachPixel(const QsaPixmap* source, QsaPixmap* destination, const uint8_t* in, uint8_t* out,
                           QsaProgressProc progress, void* userData) {
  size_t inSize = size_t(QsaGetPixmapPixelSize(source)), outSize = size_t(QsaGetPixmapPixelSize(destination));
  uint64_t all = uint64_t(source->width) * uint64_t(source->height);
  for (int32_t row = 0; row < source->height; ++row) {
    for (int32_t c = 0; c < source->width; ++c, in += inSize, out += outSize) {
      QsaColorRec color{};
      // A failure ends the conversion at once, and the pixels already written stay in the
      // destination.
      if (!ReadColor(source, in, color.value)) return -1;
      QsaColorConvert(source->colorSpace, color.value, destination->colorSpace, &color);
      if (!WriteColor(destination, color.value, out)) return -1;
    }
    // Reports carry the index of the row just done, so four rows give 0, 16383, 32767 and 49151;
    // the call after the loop supplies the final 65535.
    if (progress) progress(userData, Progress(uint64_t(row) * uint64_t(source->width), all));
  }
  if (progress) progress(userData, 65535);
  return kQsaOk;
}

// If both are given, the image transform wins, here as in OutputSpace and QsaConvertPixmapInto.
// Callers must have made sure that gServices is set and that one of the two is not null.
icColorSpaceSignature InputSpace(const void* transform, const void* imageTransform) {
  return imageTransform ? gServices->imageTransformInputSpace(imageTransform)
                        : gServices->transformInputSpace(transform);
}

icColorSpaceSignature OutputSpace(const void* transform, const void* imageTransform) {
  return imageTransform ? gServices->imageTransformOutputSpace(imageTransform)
                        : gServices->transformOutputSpace(transform);
}

}  // namespace

void QsaSetPixmapColorServices(const QsaPixmapColorServices* services) { gServices = services; }

int32_t QsaPixmapTransformSampleBytes(const void* transform) {
  // transformSampleBytes is an optional entry of the table and is tested for that reason; 0 means
  // that the size is unknown.
  return transform && gServices && gServices->transformSampleBytes ? gServices->transformSampleBytes(transform) : 0;
}

icColorSpaceSignature QsaPixmapTransformInputSpace(const void* transform) {
  return transform && gServices ? gServices->transformInputSpace(transform) : icColorSpaceSignature(0);
}

icColorSpaceSignature QsaPixmapTransformOutputSpace(const void* transform) {
  return transform && gServices ? gServices->transformOutputSpace(transform) : icColorSpaceSignature(0);
}

QsaStatus QsaConvertPixmapColors(const QsaPixmap* source, QsaPixmap* destination, QsaProgressProc progress,
                                 void* userData) {
  if (!HasData(source) || !HasData(destination)) return kQsaBadArgument;
  if (source->height != destination->height || source->width != destination->width) return kQsaSizeMismatch;
  QsaPixmapDataLock in(source);
  QsaPixmapDataLock out(destination);
  // With the same space and pixel size the block is copied whole, extra channels included, and
  // progress is not called.
  if (source->colorSpace == destination->colorSpace &&
      QsaGetPixmapPixelSize(source) == QsaGetPixmapPixelSize(destination)) {
    std::memcpy(out.get(), in.get(), size_t(QsaGetPixmapDataSize(source)));
    return kQsaOk;
  }
  return ConvertEachPixel(source, destination, in.get(), out.get(), progress, userData);
}

// The result has 8 bits per channel and no extra channels, whatever the source had.
QsaStatus QsaConvertPixmapToSpace(const QsaPixmap* pixmap, QsaPixmap** out, icColorSpaceSignature space,
                                  QsaProgressProc progress, void* userData) {
  if (!pixmap || !out) return kQsaBadArgument;
  QsaPixmap* made = nullptr;
  QsaStatus status = QsaAllocPixmap(&made, pixmap->height, pixmap->width, 0, space, 8);
  if (status == kQsaOk) status = QsaConvertPixmapColors(pixmap, made, progress, userData);
  if (status != kQsaOk) {
    QsaDisposePixmap(made);
    return status;
  }
  // The old pixmap in *out goes only after the conversion has succeeded. A failure therefore
  // leaves it intact, and it may even be the source itself.
  QsaDisposePixmap(*out);
  *out = made;
  return kQsaOk;
}

QsaStatus QsaConvertPixmapInto(const QsaPixmap* source, QsaPixmap* destination, const void* transform,
                               const void* imageTransform, QsaProgressProc progress, void* userData) {
  if ((!transform && !imageTransform) || !HasData(source) || !HasData(destination)) return kQsaBadArgument;
  if (!gServices) return kQsaNotImplemented;
  // Only the input space is compared. QsaConvertPixmap creates its destination in the transform's
  // output space; a direct caller has to see to that itself.
  if (InputSpace(transform, imageTransform) != source->colorSpace) return kQsaNoConversion;
  if (source->height != destination->height || source->width != destination->width) return kQsaSizeMismatch;
  int32_t bytes = QsaBytesPerSample(source->bitsPerChannel);
  // The extra channels are passed on as bytes per pixel: one extra channel at 16 bits is 2. The
  // source's depth is used for both sides, so the destination must have the same.
  int32_t inExtra = source->extraChannels * bytes, outExtra = destination->extraChannels * bytes;
  size_t inRow = size_t(QsaGetPixmapPixelSize(source)) * size_t(source->width);
  size_t outRow = size_t(QsaGetPixmapPixelSize(destination)) * size_t(destination->width);
  QsaPixmapDataLock in(source);
  QsaPixmapDataLock out(destination);
  const auto convert = [&](int32_t first, int32_t end) -> QsaStatus {
    for (int32_t row = first; row < end; ++row) {
      // Each row finds its addresses from its own index, not from a running pointer, so bands of
      // rows can be converted independently. Both locks are held until all bands are done.
      const uint8_t* from = in.get() + size_t(row) * inRow;
      uint8_t* to = out.get() + size_t(row) * outRow;
      QsaStatus status = imageTransform
                             ? gServices->convertPixels(imageTransform, source->width, from, to, inExtra, outExtra)
                             : gServices->applyTransform(transform, source->width, from, to, inExtra, outExtra);
      if (status != kQsaOk) return status;
    }
    return kQsaOk;
  };
  QsaRowDone done;
  // The answer of progress is passed back to QsaRunRowBands instead of being dropped.
  if (progress) done = [&](int32_t row) { return progress(userData, Progress(uint64_t(row), uint64_t(source->height))); };
  // Transforms are only read while they convert, so their rows are split
  // over threads; image transform descriptors, which may go through the
  // system's colour management, stay on the calling thread.
  return QsaRunRowBands(source->height, imageTransform ? 0 : source->width, convert, done);
}

QsaStatus QsaConvertPixmap(const QsaPixmap* source, QsaPixmap** out, const void* transform,
                           const void* imageTransform, QsaProgressProc progress, void* userData) {
  if (!out || !source || (!transform && !imageTransform)) return kQsaBadArgument;
  if (!gServices) return kQsaNotImplemented;
  // The input space is tested here as well as in QsaConvertPixmapInto, so that a mismatch is found
  // before a pixmap is allocated.
  if (InputSpace(transform, imageTransform) != source->colorSpace) return kQsaNoConversion;
  QsaPixmap* made = nullptr;
  // The result keeps the source's depth but has no extra channels. *out is set only on success,
  // and a pixmap it held before is not released, unlike in QsaConvertPixmapToSpace.
  QsaStatus status = QsaAllocPixmap(&made, source->height, source->width, 0,
                                    OutputSpace(transform, imageTransform), source->bitsPerChannel);
  if (status == kQsaOk) status = QsaConvertPixmapInto(source, made, transform, imageTransform, progress, userData);
  if (status != kQsaOk) {
    QsaDisposePixmap(made);
    return status;
  }
  *out = made;
  return kQsaOk;
}
