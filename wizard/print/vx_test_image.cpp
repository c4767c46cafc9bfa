/*
 * Does the windowless work behind the test-image pages. The fit and the space check are plain
 * arithmetic and comparison, while the turn builds a second pixmap and leaves the source with its
 * owner.
 */
#include "wizard/print/vx_test_image.h"

#include <cstring>

namespace {
constexpr uint32_t kRGB = QsaFourCC("RGB ");
}  // namespace

VxPreviewSize VxFitPreview(int32_t w, int32_t h, int32_t imageWidth, int32_t imageHeight) {
  if (imageWidth <= 0 || imageHeight <= 0) return {0, 0};
  // The side with the smaller scale decides. For a 403 x 284 box, 800 x 400 gives 0.71 > 0.50, so
  // the height becomes 403 * 400 / 800 = 201; the 64-bit product cannot overflow.
  if (double(h) / imageHeight > double(w) / imageWidth)
    h = int32_t(int64_t(w) * imageHeight / imageWidth);
  else
    w = int32_t(int64_t(h) * imageWidth / imageHeight);
  return {w, h};
}

int32_t VxTestImageSpaceMessage(VxTestImageRole role, uint32_t imageSpace, uint32_t profileSpace) {
  switch (role) {
    case VxTestImageRole::kChart: return imageSpace == kRGB ? 0 : 20704;
    case VxTestImageRole::kCameraImage: return imageSpace == kRGB ? 0 : 700114;
    case VxTestImageRole::kEditor: return imageSpace == profileSpace ? 0 : 90817;
  }
  return 0;
}

QsaPixmap* VxRotatePixmap(const QsaPixmap* image, bool clockwise) {
  const int32_t H = image->height, W = image->width;
  QsaPixmap* turned = nullptr;
  if (QsaAllocPixmap(&turned, W, H, QsaGetPixmapExtraChannels(image), image->colorSpace, image->bitsPerChannel))
    return nullptr;
  const size_t pixel = size_t(QsaGetPixmapPixelSize(image));
  const auto* source = static_cast<const uint8_t*>(QsaLockPixmap(const_cast<QsaPixmap*>(image)));
  auto* target = static_cast<uint8_t*>(QsaLockPixmap(turned));
  for (int32_t i = 0; i < H; ++i)
    for (int32_t j = 0; j < W; ++j) {
      // Target rows are H pixels long. With H = 2 and W = 3, pixel (0, 0) lands at row 0, column 1
      // clockwise, or row 2, column 0 otherwise.
      const int32_t row = clockwise ? j : W - 1 - j, column = clockwise ? H - 1 - i : i;
      std::memcpy(target + (size_t(row) * H + column) * pixel, source + (size_t(i) * W + j) * pixel, pixel);
    }
  QsaUnlockPixmap(turned);
  QsaUnlockPixmap(const_cast<QsaPixmap*>(image));
  return turned;
}
