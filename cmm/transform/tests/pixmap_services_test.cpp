#include "cmm/transform/pixmap_services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "cmm/transform/image_transform.h"
#include "cmm/transform/tests/hand_transform.h"
#include "framework/core/parallel_rows.h"
#include "imaging/formats/color_world_services.h"
#include "imaging/formats/pixmap_color.h"

namespace {

// A 16-bit RGB pixmap of two pixels with one extra channel each; the
// converted pixmaps have none.
QsaPixmap* TwoPixels(const uint16_t (&samples)[8]) {
  QsaPixmap* pixmap = nullptr;
  EXPECT_EQ(QsaAllocPixmap(&pixmap, 1, 2, 1, kQsaSigRGB, 16), 0);
  std::memcpy(QsaLockHandle(pixmap->data), samples, sizeof samples);
  QsaUnlockHandle(pixmap->data);
  return pixmap;
}

uint16_t SampleAt(const QsaPixmap* pixmap, int i) {
  uint16_t w;
  std::memcpy(&w, static_cast<uint8_t*>(QsaLockHandle(pixmap->data)) + 2 * i, 2);
  QsaUnlockHandle(pixmap->data);
  return w;
}

}  // namespace

// Once installed, pixmaps convert through transforms and image transforms;
// extra channels count in bytes on the pixmap side and in values here.
TEST(PixmapServices, PixmapsConvertThroughTheEngine) {
  QsaICCInstallPixmapServices();
  QsaTransform* halving = NewHalvingTransform(kQsaSigRGB, 2);
  const uint16_t samples[8] = {1000, 2000, 4000, 7, 60000, 0, 65535, 8};
  QsaPixmap* source = TwoPixels(samples);
  QsaPixmap* viaTransform = nullptr;
  ASSERT_EQ(QsaConvertPixmap(source, &viaTransform, halving, nullptr, nullptr, nullptr), 0);
  EXPECT_NEAR(SampleAt(viaTransform, 0), 500, 1);
  EXPECT_NEAR(SampleAt(viaTransform, 3), 30000, 1);  // the source's extra is skipped
  QsaHandle descriptor = QsaICCNewImageTransform(
      {kQsaImageTransformTable, 1, kQsaSigRGB, kQsaSigRGB, 3, 3, 0, 1, 0, halving});
  QsaPixmap* viaDescriptor = nullptr;
  ASSERT_EQ(QsaConvertPixmap(source, &viaDescriptor, nullptr, descriptor, nullptr, nullptr), 0);
  EXPECT_NEAR(SampleAt(viaDescriptor, 5), 65535 / 2, 1);
  QsaDisposePixmap(viaTransform);
  QsaDisposePixmap(viaDescriptor);
  QsaDisposePixmap(source);
  QsaICCDisposeImageTransform(descriptor);
  QsaICCDisposeTransform(halving);
  QsaSetPixmapColorServices(nullptr);
}

// The colour views reach the engine's worlds and transforms through the
// services: before they are installed every call answers 20005; after, a
// world from the display profile's location turns Lab white into device
// white, and a transform is built from it.
TEST(PixmapServices, ColourViewsReachWorldsAndTransforms) {
  QsaSetColorWorldServices(nullptr);
  QsaProfileLocation display{};
  std::snprintf(display.path, sizeof display.path, "%s", "/usr/share/color/icc/sRGB.icc");
  void* world = reinterpret_cast<void*>(1);
  EXPECT_EQ(QsaServiceNewColorWorld(kQsaSigLab, 0, 1, &display, nullptr, &world), kQsaNotImplemented);
  EXPECT_EQ(world, nullptr);
  QsaICCInstallPixmapServices();
  QsaProfileLocation missing{};
  std::snprintf(missing.path, sizeof missing.path, "%s", "/nonexistent/display.icc");
  EXPECT_NE(QsaServiceNewColorWorld(kQsaSigLab, 0, 1, &missing, nullptr, &world), 0);
  EXPECT_EQ(world, nullptr);
  if (QsaServiceNewColorWorld(kQsaSigLab, 0, 1, &display, nullptr, &world) != 0)
    GTEST_SKIP() << "Debian's profiles are not installed";
  EXPECT_EQ(QsaServiceWorldInputSpace(world), kQsaSigLab);
  EXPECT_EQ(QsaServiceWorldOutputSpace(world), kQsaSigRGB);
  uint16_t words[10] = {65535, 32896, 32896};  // L* 100, a* = b* = 0
  ASSERT_EQ(QsaServiceSingleMatch(words, words, world, 2), 0);
  for (int c = 0; c < 3; ++c) EXPECT_GE(words[c], 65535 - 257);
  void* transform = nullptr;
  ASSERT_EQ(QsaServiceCreateTransform(world, 0x60, &transform), 0);
  EXPECT_EQ(QsaICCGetTransformOutputSpace(static_cast<QsaTransform*>(transform)), kQsaSigRGB);
  EXPECT_EQ(QsaServiceDisposeTransform(transform), 0);
  EXPECT_EQ(QsaServiceDisposeColorWorld(world), 0);
  EXPECT_EQ(QsaServiceDisposeColorWorld(nullptr), kQsaNullRecord);
}

namespace {

std::vector<uint32_t> gProgress;
QsaStatus NoteProgress(void*, uint32_t progress) {
  gProgress.push_back(progress);
  return kQsaOk;
}

std::vector<uint8_t> PixmapBytes(const QsaPixmap* pixmap) {
  const auto* data = static_cast<const uint8_t*>(QsaLockHandle(pixmap->data));
  std::vector<uint8_t> bytes(data, data + QsaGetPixmapDataSize(pixmap));
  QsaUnlockHandle(pixmap->data);
  return bytes;
}

}  // namespace

// A pixmap large enough to be split over threads converts to the same
// bytes on one thread and on four, and its progress follows every row in
// order either way.
TEST(PixmapServices, ThreadsGiveTheBytesOfOneThread) {
  QsaICCInstallPixmapServices();
  QsaTransform* halving = NewHalvingTransform(kQsaSigRGB, 1);
  QsaPixmap* source = nullptr;
  ASSERT_EQ(QsaAllocPixmap(&source, 512, 640, 1, kQsaSigRGB, 8), 0);
  auto* data = static_cast<uint8_t*>(QsaLockHandle(source->data));
  std::mt19937 random(11);
  for (uint64_t i = 0; i < QsaGetPixmapDataSize(source); ++i) data[i] = uint8_t(random());
  QsaUnlockHandle(source->data);
  std::vector<uint8_t> results[2];
  const int32_t threads[2] = {1, 4};
  for (int k = 0; k < 2; ++k) {
    QsaSetImageThreads(threads[k]);
    gProgress.clear();
    QsaPixmap* out = nullptr;
    ASSERT_EQ(QsaConvertPixmap(source, &out, halving, nullptr, NoteProgress, nullptr), 0);
    results[k] = PixmapBytes(out);
    ASSERT_EQ(gProgress.size(), 512u);
    for (uint32_t row = 0; row < 512; ++row) EXPECT_EQ(gProgress[row], row * 65535 / 512) << threads[k] << " threads";
    QsaDisposePixmap(out);
  }
  QsaSetImageThreads(0);
  EXPECT_EQ(results[0], results[1]);
  QsaDisposePixmap(source);
  QsaICCDisposeTransform(halving);
  QsaSetPixmapColorServices(nullptr);
}
