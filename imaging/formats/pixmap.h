#pragma once
// QsaPixmap, the one image record: interleaved samples (colour channels
// in the order of the colour space, then extra channels), 16-bit samples
// low byte first, rows top first without padding.  The pixel data live in
// a movable block that QsaLockPixmap pins for a caller; every other
// operation locks it for its own duration and releases it completely.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/memory.h"
#include "framework/core/status.h"
#include "framework/platform/geometry.h"

struct QsaPixmap {
  int32_t height;
  int32_t width;
  icColorSpaceSignature colorSpace;
  int32_t extraChannels;
  int32_t bitsPerChannel;
  QsaHandle data;
  void* lockedData;
  int32_t resolutionNumerator;
  int32_t resolutionDenominator;
};

// Progress from 0 to 65535; a non-zero answer stops a reading loop.
using QsaProgressProc = QsaStatus (*)(void* userData, uint32_t progress);

// A pixel visitor for QsaApplyPixelTransform.
class TPixelTransform {
 public:
  virtual void Begin(QsaPixmap* pixmap, const QsaRect* rect) = 0;
  virtual void TransformPixel(int32_t x, int32_t y, uint8_t* pixel) = 0;
  virtual void End() = 0;

 protected:
  ~TPixelTransform() = default;
};

// Record and memory.
QsaPixmap* QsaNewPixmap();
QsaStatus QsaAllocPixmap(QsaPixmap** pixmap, int32_t height, int32_t width, int32_t extraChannels,
                         icColorSpaceSignature colorSpace, int32_t bitsPerChannel);
void QsaDisposePixmap(QsaPixmap* pixmap);
// An owning pointer that releases the pixmap with QsaDisposePixmap.
struct QsaPixmapDeleter {
  void operator()(QsaPixmap* pixmap) const { QsaDisposePixmap(pixmap); }
};
using QsaPixmapPtr = std::unique_ptr<QsaPixmap, QsaPixmapDeleter>;
QsaPixmap* QsaDuplicatePixmap(const QsaPixmap* pixmap);
QsaStatus QsaCopyPixmapData(const QsaPixmap* source, QsaPixmap* destination);
void* QsaLockPixmap(QsaPixmap* pixmap);
void QsaUnlockPixmap(QsaPixmap* pixmap);
icColorSpaceSignature QsaGetPixmapColorSpace(const QsaPixmap* pixmap);
int32_t QsaPixmapGetHeight(const QsaPixmap* pixmap);  // 0 for null
int32_t QsaGetPixmapExtraChannels(const QsaPixmap* pixmap);
int32_t QsaBytesPerSample(int32_t bitsPerChannel);  // 1 up to 8 bits, 2 above
int32_t QsaGetPixmapPixelSize(const QsaPixmap* pixmap);
// height x width x pixel size, in 64 bits (0 for null).
uint64_t QsaGetPixmapDataSize(const QsaPixmap* pixmap);
// The largest pixel block the suite allocates.
constexpr uint64_t kQsaMaxPixmapBytes = uint64_t{1} << 31;

// Pixels.  Row and column are taken as 16-bit values, a negative one as
// 0 and one beyond the image as the last.
QsaStatus QsaGetPixel(QsaPixmap* pixmap, int32_t row, int32_t column, void* buffer);
QsaStatus QsaSetPixel(QsaPixmap* pixmap, int32_t row, int32_t column, const void* buffer);
// Sets the first three bytes of every pixel in the rectangle (null: all).
QsaStatus QsaFillPixmapRect(QsaPixmap* pixmap, const QsaRect* rect, const uint8_t* color);
QsaStatus QsaApplyPixelTransform(QsaPixmap* pixmap, const QsaRect* rect, TPixelTransform* transform);

// Resampling and depth.
QsaPixmap* QsaScalePixmap(QsaPixmap* source, QsaPixmap* destination, int32_t width, int32_t height);
QsaStatus QsaReducePixmapTo8Bit(QsaPixmap* pixmap);

// Orientation steps of the image readers.
enum : uint32_t {
  kQsaOrientRotateLeft = 1,
  kQsaOrientRotate180 = 2,
  kQsaOrientTranspose = 4,
  kQsaOrientFlipVertical = 8,
  kQsaOrientFlipHorizontal = 16,
};
QsaStatus QsaRotatePixmap180(QsaPixmap* pixmap);
QsaStatus QsaTransposePixmap(QsaPixmap* pixmap);
QsaStatus QsaRotatePixmapLeft(QsaPixmap* pixmap);
QsaStatus QsaFlipPixmapVertical(QsaPixmap* pixmap);
QsaStatus QsaFlipPixmapHorizontal(QsaPixmap* pixmap);
QsaStatus QsaOrientPixmap(QsaPixmap* pixmap, uint32_t flags);
