/*
 * Creates, copies, locks, fills, scales and reduces the depth of pixmaps. The size of a block and
 * the address of a pixel both derive from the pixel size, that is, colour plus extra channels
 * times one or two bytes. Operations on pixels check the record first, then hold a
 * QsaPixmapDataLock while they touch the block, and those that take a rectangle clip it
 * beforehand. Whoever receives a new pixmap owns it and must release it with QsaDisposePixmap.
 */
#include "imaging/formats/pixmap.h"

#include <algorithm>
#include <cstring>

#include "imaging/formats/pixmap_lock.h"

namespace {

using DataLock = QsaPixmapDataLock;

int32_t ClampIndex(int32_t value, int32_t count) {
  // The cut to 16 bits comes before the range test: 70000 turns into 4464, and 40000 turns
  // negative and gives 0. The count must be at least 1, which CopyPixel checks.
  int16_t v = int16_t(value);
  if (v < 0) return 0;
  return std::min<int32_t>(v, count - 1);
}

uint8_t* PixelAddress(uint8_t* data, const QsaPixmap* pixmap, int32_t row, int32_t column) {
  // The offset is computed in size_t because a large block can exceed what int32_t holds. Row and
  // column are not checked here.
  size_t size = size_t(QsaGetPixmapPixelSize(pixmap));
  return data + (size_t(row) * size_t(pixmap->width) + size_t(column)) * size;
}

}  // namespace

QsaPixmap* QsaNewPixmap() {
  auto* pixmap = static_cast<QsaPixmap*>(QsaAllocMemory(sizeof(QsaPixmap)));
  if (!pixmap) return nullptr;
  *pixmap = QsaPixmap{0, 0, 0, 0, 8, nullptr, nullptr, 72, 1};
  return pixmap;
}

// A null *pixmap gets a new record, an existing one is reshaped in place and keeps its resolution.
// Its old pixels are lost and the new ones are zero. On failure *pixmap and its contents stay as
// they were.
QsaStatus QsaAllocPixmap(QsaPixmap** pixmap, int32_t height, int32_t width, int32_t extraChannels,
                         icColorSpaceSignature colorSpace, int32_t bitsPerChannel) {
  if (!pixmap) return kQsaBadArgument;
  QsaPixmap shape{height, width, colorSpace, extraChannels, bitsPerChannel, nullptr, nullptr, 72, 1};
  // The size is worked out in 64 bits on a temporary record before anything is allocated. An image
  // of 30000 x 30000 with 3-byte pixels needs 2,700,000,000 bytes, more than the limit of
  // 2,147,483,648, and is refused. Negative dimensions give size 0 and so need their own tests.
  uint64_t size = QsaGetPixmapDataSize(&shape);
  if (height < 0 || width < 0 || extraChannels < 0 || size > kQsaMaxPixmapBytes) return kQsaOutOfMemory;
  bool created = *pixmap == nullptr;
  QsaPixmap* target = created ? QsaNewPixmap() : *pixmap;
  if (!target) return kQsaOutOfMemory;
  QsaHandle block = QsaAllocHandle(size_t(size));
  if (!block) {
    // Only a record made in this call is released; the caller's own must survive the failure.
    if (created) QsaFreeMemory(target);
    return kQsaOutOfMemory;
  }
  std::memset(QsaLockHandle(block), 0, size_t(size));
  QsaUnlockHandle(block);
  // The old block is unlocked and freed only now that its replacement exists. A pointer obtained
  // earlier from QsaLockPixmap is no longer valid after this.
  QsaUnlockPixmap(target);
  QsaFreeMemory(target->data);
  target->height = height;
  target->width = width;
  target->extraChannels = extraChannels;
  target->colorSpace = colorSpace;
  target->bitsPerChannel = bitsPerChannel;
  target->data = block;
  *pixmap = target;
  return kQsaOk;
}

void QsaDisposePixmap(QsaPixmap* pixmap) {
  if (!pixmap) return;
  QsaUnlockPixmap(pixmap);
  QsaFreeMemory(pixmap->data);
  QsaFreeMemory(pixmap);
}

QsaPixmap* QsaDuplicatePixmap(const QsaPixmap* pixmap) {
  if (!pixmap) return nullptr;
  QsaPixmap* copy = QsaNewPixmap();
  if (!copy) return nullptr;
  QsaStatus status = kQsaOk;
  // A pixmap without a block is copied as a bare record. If its dimensions call for pixels all the
  // same, QsaCopyPixmapData refuses it and the result is null.
  if (pixmap->data) {
    status = QsaAllocPixmap(&copy, pixmap->height, pixmap->width, pixmap->extraChannels, pixmap->colorSpace,
                            pixmap->bitsPerChannel);
  }
  if (status == kQsaOk) status = QsaCopyPixmapData(pixmap, copy);
  if (status != kQsaOk) {
    QsaDisposePixmap(copy);
    return nullptr;
  }
  return copy;
}

QsaStatus QsaCopyPixmapData(const QsaPixmap* source, QsaPixmap* destination) {
  if (!source || !destination) return kQsaBadArgument;
  uint64_t size = QsaGetPixmapDataSize(source);
  // The destination needs only a large enough block; its own shape does not matter, as the
  // source's replaces it. The test comes before any field is written, so a refusal leaves the
  // destination unchanged.
  if (size > 0 && (!source->data || QsaGetHandleSize(destination->data) < size)) return kQsaBadArgument;
  destination->height = source->height;
  destination->width = source->width;
  destination->colorSpace = source->colorSpace;
  destination->extraChannels = source->extraChannels;
  destination->bitsPerChannel = source->bitsPerChannel;
  destination->resolutionNumerator = source->resolutionNumerator;
  destination->resolutionDenominator = source->resolutionDenominator;
  if (size == 0) return kQsaOk;
  DataLock from(source);
  DataLock to(destination);
  std::memcpy(to.get(), from.get(), size_t(size));
  return kQsaOk;
}

void* QsaLockPixmap(QsaPixmap* pixmap) {
  if (!pixmap) return nullptr;
  // A second call returns the same pointer without locking again, so locks do not nest: one
  // QsaUnlockPixmap ends the pin for all callers.
  if (!pixmap->lockedData) pixmap->lockedData = QsaLockHandle(pixmap->data);
  return pixmap->lockedData;
}

void QsaUnlockPixmap(QsaPixmap* pixmap) {
  if (!pixmap || !pixmap->lockedData) return;
  QsaUnlockHandle(pixmap->data);
  pixmap->lockedData = nullptr;
}

icColorSpaceSignature QsaGetPixmapColorSpace(const QsaPixmap* pixmap) { return pixmap ? pixmap->colorSpace : 0; }

int32_t QsaPixmapGetHeight(const QsaPixmap* pixmap) { return pixmap ? pixmap->height : 0; }

int32_t QsaGetPixmapExtraChannels(const QsaPixmap* pixmap) { return pixmap ? pixmap->extraChannels : 0; }

int32_t QsaBytesPerSample(int32_t bitsPerChannel) { return bitsPerChannel > 8 ? 2 : 1; }

int32_t QsaGetPixmapPixelSize(const QsaPixmap* pixmap) {
  if (!pixmap) return 0;
  int32_t channels = QsaColorSpaceChannels(pixmap->colorSpace) + pixmap->extraChannels;
  return channels * QsaBytesPerSample(pixmap->bitsPerChannel);
}

uint64_t QsaGetPixmapDataSize(const QsaPixmap* pixmap) {
  // Negative dimensions must be caught before the casts below, which would turn them into huge
  // unsigned numbers.
  if (!pixmap || pixmap->height <= 0 || pixmap->width <= 0) return 0;
  int32_t pixelSize = QsaGetPixmapPixelSize(pixmap);
  if (pixelSize <= 0) return 0;
  return uint64_t(pixmap->height) * uint64_t(pixmap->width) * uint64_t(pixelSize);
}

namespace {

// Serves both reading and writing: the caller passes either out or in and leaves the other null.
// The buffer must hold a whole pixel, extra channels included.
QsaStatus CopyPixel(QsaPixmap* pixmap, int32_t row, int32_t column, uint8_t* out, const uint8_t* in) {
  if (!pixmap || !pixmap->data || pixmap->height <= 0 || pixmap->width <= 0) return kQsaBadArgument;
  DataLock lock(pixmap);
  uint8_t* pixel = PixelAddress(lock.get(), pixmap, ClampIndex(row, pixmap->height),
                                ClampIndex(column, pixmap->width));
  size_t size = size_t(QsaGetPixmapPixelSize(pixmap));
  if (out) std::memcpy(out, pixel, size);
  if (in) std::memcpy(pixel, in, size);
  return kQsaOk;
}

// The rectangle clipped to the image; null means the whole image.
QsaRect ClippedRect(const QsaPixmap* pixmap, const QsaRect* rect) {
  // The edges are 16-bit, so larger dimensions are capped first; 40000 would otherwise wrap to a
  // negative edge.
  QsaRect whole{0, 0, int16_t(std::min(pixmap->height, 32767)), int16_t(std::min(pixmap->width, 32767))};
  if (!rect) return whole;
  QsaRect out;
  QsaSectRect(rect, &whole, &out);
  return out;
}

bool Is8BitWithData(const QsaPixmap* pixmap) {
  return pixmap && pixmap->data && QsaBytesPerSample(pixmap->bitsPerChannel) == 1 && pixmap->bitsPerChannel > 0;
}

}  // namespace

QsaStatus QsaGetPixel(QsaPixmap* pixmap, int32_t row, int32_t column, void* buffer) {
  if (!buffer) return kQsaBadArgument;
  return CopyPixel(pixmap, row, column, static_cast<uint8_t*>(buffer), nullptr);
}

QsaStatus QsaSetPixel(QsaPixmap* pixmap, int32_t row, int32_t column, const void* buffer) {
  if (!buffer) return kQsaBadArgument;
  return CopyPixel(pixmap, row, column, nullptr, static_cast<const uint8_t*>(buffer));
}

QsaStatus QsaFillPixmapRect(QsaPixmap* pixmap, const QsaRect* rect, const uint8_t* color) {
  if (!Is8BitWithData(pixmap) || !color) return kQsaBadArgument;
  QsaRect r = ClippedRect(pixmap, rect);
  if (QsaIsEmptyRect(&r)) return kQsaOk;
  DataLock lock(pixmap);
  size_t pixelSize = size_t(QsaGetPixmapPixelSize(pixmap));
  // Pixels of one or two bytes take only that many bytes of the colour, so the copy never runs
  // into the next pixel.
  size_t copy = std::min<size_t>(3, pixelSize);
  uint8_t* first = PixelAddress(lock.get(), pixmap, r.top, r.left);
  for (int32_t c = r.left; c < r.right; ++c) std::memcpy(first + size_t(c - r.left) * pixelSize, color, copy);
  size_t segment = size_t(r.right - r.left) * pixelSize;
  // The first row's segment serves as the pattern for the rows below, so it has to be complete
  // before this loop.
  for (int32_t row = r.top + 1; row < r.bottom; ++row)
    std::memcpy(PixelAddress(lock.get(), pixmap, row, r.left), first, segment);
  return kQsaOk;
}

QsaStatus QsaApplyPixelTransform(QsaPixmap* pixmap, const QsaRect* rect, TPixelTransform* transform) {
  if (!Is8BitWithData(pixmap) || !transform) return kQsaBadArgument;
  QsaRect r = ClippedRect(pixmap, rect);
  // Begin runs before the block is locked and End after its release, and both are called even if
  // no pixel is visited. TransformPixel gets positions relative to the clipped rectangle: column
  // 12 with left edge 10 is x = 2.
  transform->Begin(pixmap, &r);
  {
    DataLock lock(pixmap);
    for (int32_t row = r.top; row < r.bottom; ++row)
      for (int32_t c = r.left; c < r.right; ++c)
        transform->TransformPixel(c - r.left, row - r.top, PixelAddress(lock.get(), pixmap, row, c));
  }
  transform->End();
  return kQsaOk;
}

// Takes the nearest source pixel without blending. Width and height count only when no destination
// is given; otherwise its own size decides. A destination allocated here belongs to the caller.
QsaPixmap* QsaScalePixmap(QsaPixmap* source, QsaPixmap* destination, int32_t width, int32_t height) {
  if (!source || !source->data) return nullptr;
  if (destination && destination->colorSpace != source->colorSpace) return nullptr;
  if (!destination && QsaAllocPixmap(&destination, height, width, source->extraChannels, source->colorSpace,
                                     source->bitsPerChannel) != kQsaOk)
    return nullptr;
  if (destination->height <= 0 || destination->width <= 0 || !destination->data) return destination;
  // The steps are source pixels per destination pixel, and positions are truncated. From width 4
  // to 2 the step is 2.0 and columns 0 and 2 are taken; from 2 to 4 it is 0.5 and gives 0, 0, 1,
  // 1.
  double rowStep = double(source->height) / destination->height;
  double columnStep = double(source->width) / destination->width;
  // A destination pixel larger than the source's gets the source's bytes only.
  size_t step = size_t(QsaGetPixmapPixelSize(destination));
  size_t size = std::min(step, size_t(QsaGetPixmapPixelSize(source)));
  DataLock from(source);
  DataLock to(destination);
  uint8_t* out = to.get();
  double rowAt = 0.0;
  for (int32_t i = 0; i < destination->height; ++i, rowAt += rowStep) {
    double columnAt = 0.0;
    for (int32_t j = 0; j < destination->width; ++j, columnAt += columnStep, out += step)
      std::memcpy(out, PixelAddress(from.get(), source, int32_t(rowAt), int32_t(columnAt)), size);
  }
  return destination;
}

QsaStatus QsaReducePixmapTo8Bit(QsaPixmap* pixmap) {
  if (!pixmap || pixmap->bitsPerChannel != 16) return kQsaOk;
  if (pixmap->data) {
    DataLock lock(pixmap);
    uint64_t samples = QsaGetPixmapDataSize(pixmap) / 2;
    uint8_t* data = lock.get();
    // The high byte is the second of each pair, so the bytes 34 12 (hex) leave 12. Working in
    // place is possible because the write at i never overtakes the read at 2i + 1.
    for (uint64_t i = 0; i < samples; ++i) data[i] = data[2 * i + 1];
  }
  // The depth changes last, since the sample count above depends on it. The block keeps its old
  // size and only its first half is used.
  pixmap->bitsPerChannel = 8;
  return kQsaOk;
}
