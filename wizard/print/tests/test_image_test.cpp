// The test-image step: preview size in its box, the spaces each role
// takes, and quarter turns.
#include <gtest/gtest.h>

#include <cstring>

#include "wizard/print/vx_test_image.h"

namespace {

TEST(TestImage, PreviewFitsTheBoxWithItsAspectKept) {
  struct Case {
    int32_t w, h, previewW, previewH;
  };
  // The tighter side of the box sets the scale and fractions are dropped: 1600 x 1200 is held by
  // the height, 284 * 1600 / 1200 = 378.67, so 378; 806 x 284 is held by the width, 403 / 806 =
  // 0.5, so 142 high.
  const Case cases[] = {{1600, 1200, 378, 284}, {1200, 1600, 213, 284}, {806, 284, 403, 142}, {403, 284, 403, 284}};
  for (const Case& c : cases) {
    const VxPreviewSize size = VxFitPreview(kVxPreviewBoxWidth, kVxPreviewBoxHeight, c.w, c.h);
    EXPECT_EQ(size.width, c.previewW) << c.w << "x" << c.h;
    EXPECT_EQ(size.height, c.previewH) << c.w << "x" << c.h;
  }
}

TEST(TestImage, EachRoleNamesItsMessageForAWrongSpace) {
  const uint32_t rgb = QsaFourCC("RGB "), cmyk = QsaFourCC("CMYK");
  EXPECT_EQ(VxTestImageSpaceMessage(VxTestImageRole::kCameraImage, cmyk, 0), 700114);
  EXPECT_EQ(VxTestImageSpaceMessage(VxTestImageRole::kChart, cmyk, 0), 20704);
  EXPECT_EQ(VxTestImageSpaceMessage(VxTestImageRole::kEditor, rgb, cmyk), 90817);
  // 0 means the space is accepted; for the editor the same CMYK passes only because the third
  // argument names it too.
  EXPECT_EQ(VxTestImageSpaceMessage(VxTestImageRole::kEditor, cmyk, cmyk), 0);
  EXPECT_EQ(VxTestImageSpaceMessage(VxTestImageRole::kCameraImage, rgb, 0), 0);
  EXPECT_EQ(VxTestImageSpaceMessage(VxTestImageRole::kChart, rgb, 0), 0);
}

TEST(TestImage, QuarterTurnsMovePixelsAndUndoEachOther) {
  QsaPixmap* image = nullptr;
  ASSERT_EQ(QsaAllocPixmap(&image, 3, 2, 0, QsaFourCC("RGB "), 8), kQsaOk);  // 3 rows, 2 columns
  auto* bytes = static_cast<uint8_t*>(QsaLockPixmap(image));
  // Each byte holds its own offset, so a pixel's first byte tells where it came from: (row 2,
  // column 1) starts at (2 * 2 + 1) * 3 = 15. This counts on rows without padding.
  for (int i = 0; i < 18; ++i) bytes[i] = uint8_t(i);
  QsaUnlockPixmap(image);
  QsaPixmap* turned = VxRotatePixmap(image, true);
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(turned->height, 2);
  EXPECT_EQ(turned->width, 3);
  // Pixel (row 0, column 0) goes to (row 0, column H - 1 = 2).
  const auto* t = static_cast<uint8_t*>(QsaLockPixmap(turned));
  EXPECT_EQ(t[(0 * 3 + 2) * 3], 0);
  EXPECT_EQ(t[(1 * 3 + 0) * 3], 15);  // (row 2, column 1) to (row 1, column 0)
  QsaUnlockPixmap(turned);
  // The opposite turn must restore all 18 bytes, which also catches pixels misplaced between the
  // two corners checked above.
  QsaPixmap* back = VxRotatePixmap(turned, false);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::memcmp(QsaLockPixmap(back), QsaLockPixmap(image), 18), 0);
  QsaUnlockPixmap(back);
  QsaUnlockPixmap(image);
  // Each turn returns a new pixmap and leaves its source alive, so all three are disposed here.
  for (QsaPixmap* p : {image, turned, back}) QsaDisposePixmap(p);
}

}  // namespace
