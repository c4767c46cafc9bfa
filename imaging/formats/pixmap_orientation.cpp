// The five orientation steps of the image readers.
#include <cstring>
#include <utility>
#include <vector>

#include "imaging/formats/pixmap.h"
#include "imaging/formats/pixmap_lock.h"

namespace {

// Turns and mirrors a pixmap's pixels in memory, taking rows as packed without gaps. The half turn
// and the two mirrors swap pixels or rows in place under a data lock, while the steps that
// exchange height and width fill a new block and give it to the pixmap in place of the old one.
// QsaOrientPixmap runs the steps its flags ask for, one after another on the same pixmap. Each
// step refuses a null pixmap before this test, which reads through the pointer; a pixmap without
// pixels counts as done.
bool HasPixels(const QsaPixmap* pixmap) { return pixmap->data && QsaGetPixmapDataSize(pixmap) > 0; }

void SwapPixels(uint8_t* a, uint8_t* b, uint8_t* spare, size_t size) {
  std::memcpy(spare, a, size);
  std::memcpy(a, b, size);
  std::memcpy(b, spare, size);
}

// Fills a new block where source pixel (r, c) lands at target(r, c) in an
// image of exchanged height and width, then gives the block to the pixmap.
template <typename Target>
QsaStatus Transpose(QsaPixmap* pixmap, Target target) {
  if (!pixmap) return kQsaBadArgument;
  if (!HasPixels(pixmap)) return kQsaOk;
  size_t size = size_t(QsaGetPixmapPixelSize(pixmap));
  QsaHandle block = QsaAllocHandle(size_t(QsaGetPixmapDataSize(pixmap)));
  // Nothing has been changed up to here, so a failed allocation leaves the pixmap as it was.
  if (!block) return kQsaOutOfMemory;
  auto* out = static_cast<uint8_t*>(QsaLockHandle(block));
  {
    // The inner scope ends this lock before the old block is unlocked and freed below.
    QsaPixmapDataLock in(pixmap);
    int32_t h = pixmap->height, w = pixmap->width;
    for (int32_t r = 0; r < h; ++r)
      for (int32_t c = 0; c < w; ++c) {
        size_t to = target(r, c, h, w);
        std::memcpy(out + to * size, in.get() + (size_t(r) * size_t(w) + size_t(c)) * size, size);
      }
  }
  QsaUnlockHandle(block);
  // The old block is freed next, so an address taken from it before the call is stale afterwards.
  QsaUnlockPixmap(pixmap);
  QsaFreeMemory(pixmap->data);
  pixmap->data = block;
  std::swap(pixmap->height, pixmap->width);
  return kQsaOk;
}

}  // namespace

QsaStatus QsaRotatePixmap180(QsaPixmap* pixmap) {
  if (!pixmap) return kQsaBadArgument;
  if (!HasPixels(pixmap)) return kQsaOk;
  size_t size = size_t(QsaGetPixmapPixelSize(pixmap));
  std::vector<uint8_t> spare(size);
  QsaPixmapDataLock locked(pixmap);
  size_t count = size_t(pixmap->height) * size_t(pixmap->width);
  // A 2 by 3 image has 6 pixels and swaps 0 with 5, 1 with 4 and 2 with 3; with an odd count the
  // middle pixel stays.
  for (size_t i = 0; i < count / 2; ++i)
    SwapPixels(locked.get() + i * size, locked.get() + (count - 1 - i) * size, spare.data(), size);
  return kQsaOk;
}

// Pixel (r, c) moves to (c, r); the new image is h pixels wide.
QsaStatus QsaTransposePixmap(QsaPixmap* pixmap) {
  return Transpose(pixmap, [](int32_t r, int32_t c, int32_t h, int32_t) { return size_t(c) * size_t(h) + size_t(r); });
}

// Pixel (r, c) moves to (w - 1 - c, r): a quarter turn counter-clockwise.
QsaStatus QsaRotatePixmapLeft(QsaPixmap* pixmap) {
  return Transpose(pixmap, [](int32_t r, int32_t c, int32_t h, int32_t w) {
    // With h = 2 and w = 3, the top right pixel (0, 2) lands at (3 - 1 - 2) * 2 + 0 = 0, the top
    // left.
    return size_t(w - 1 - c) * size_t(h) + size_t(r);
  });
}

QsaStatus QsaFlipPixmapVertical(QsaPixmap* pixmap) {
  if (!pixmap) return kQsaBadArgument;
  if (!HasPixels(pixmap)) return kQsaOk;
  size_t rowSize = size_t(QsaGetPixmapPixelSize(pixmap)) * size_t(pixmap->width);
  std::vector<uint8_t> spare(rowSize);
  QsaPixmapDataLock locked(pixmap);
  // Of 5 rows, 0 swaps with 4 and 1 with 3; row 2 stays.
  for (int32_t i = 0; i < pixmap->height / 2; ++i)
    SwapPixels(locked.get() + size_t(i) * rowSize, locked.get() + size_t(pixmap->height - 1 - i) * rowSize,
               spare.data(), rowSize);
  return kQsaOk;
}

QsaStatus QsaFlipPixmapHorizontal(QsaPixmap* pixmap) {
  if (!pixmap) return kQsaBadArgument;
  if (!HasPixels(pixmap)) return kQsaOk;
  size_t size = size_t(QsaGetPixmapPixelSize(pixmap));
  size_t w = size_t(pixmap->width);
  std::vector<uint8_t> spare(size);
  QsaPixmapDataLock locked(pixmap);
  for (int32_t r = 0; r < pixmap->height; ++r) {
    uint8_t* row = locked.get() + size_t(r) * w * size;
    for (size_t j = 0; j < w / 2; ++j) SwapPixels(row + j * size, row + (w - 1 - j) * size, spare.data(), size);
  }
  return kQsaOk;
}

QsaStatus QsaOrientPixmap(QsaPixmap* pixmap, uint32_t flags) {
  if (!pixmap || flags == 0) return kQsaOk;
  QsaStatus status = kQsaOk;
  // The order matters when flags are combined: a left turn followed by the vertical flip equals a
  // transpose, but flipping first would give a different image.
  if (flags & kQsaOrientRotateLeft) status = QsaRotatePixmapLeft(pixmap);
  if (flags & kQsaOrientRotate180) status = QsaRotatePixmap180(pixmap);
  if (flags & kQsaOrientTranspose) status = QsaTransposePixmap(pixmap);
  if (flags & kQsaOrientFlipVertical) status = QsaFlipPixmapVertical(pixmap);
  if (flags & kQsaOrientFlipHorizontal) status = QsaFlipPixmapHorizontal(pixmap);
  return status;
}
