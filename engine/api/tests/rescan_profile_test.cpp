// The rescanned colours against an independent ICC engine on the same
// profile (native tree).
#include <gtest/gtest.h>
#include <lcms2.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/api/tests/owned_handle.h"
#include "engine/api/tsm_handle.h"

namespace {

const char* const kScannerProfile = "/usr/share/color/icc/sRGB.icc";

// RGB 0..255 through the profile into XYZ (Y = 100) or Lab at D50.
void ThroughProfile(const double rgb[3], bool lab, double out[3]) {
  cmsHPROFILE scanner = cmsOpenProfileFromFile(kScannerProfile, "r");
  cmsHPROFILE pcs = lab ? cmsCreateLab4Profile(nullptr) : cmsCreateXYZProfile();
  cmsHTRANSFORM transform = cmsCreateTransform(scanner, TYPE_RGB_DBL, pcs, lab ? TYPE_Lab_DBL : TYPE_XYZ_DBL,
                                               INTENT_PERCEPTUAL, 0);
  const double in[3] = {rgb[0] / 255, rgb[1] / 255, rgb[2] / 255};
  cmsDoTransform(transform, in, out, 1);
  if (!lab)
    for (int k = 0; k < 3; ++k) out[k] *= 100;
  cmsDeleteTransform(transform);
  cmsCloseProfile(pcs);
  cmsCloseProfile(scanner);
}

TEST(TsmRescanProfile, ColoursComeThroughTheScannerProfileInChartOrder) {
  std::unique_ptr<TsmHandle, HandleDeleter> handle(TSMInit(kTsmPrinter));
  std::vector<double> device(299 * 4, 0.0);
  ASSERT_EQ(TSMSetReferenceData(handle.get(), kQsaSigCMYK, 299, device.data()), kQsaOk);
  std::string image = std::string(SUITE_TEST_DIR) + "/tests/data/rescan_rgb.tif";
  ASSERT_EQ(TSMReadRescanData(handle.get(), image.c_str(), kScannerProfile), kQsaOk);
  QsaMeasData* colors = handle->colorSet;
  uint32_t pcs = QsaMeasDataGetColorSpace(colors);
  ASSERT_TRUE(pcs == kQsaSigXYZ || pcs == kQsaSigLab);
  // The chart runs down its columns: patch r + 13 c is grid cell (r, c),
  // whose pixels are red 10 r, green 10 c, blue 200.
  for (int r : {0, 7, 12}) {
    for (int c : {0, 15, 22}) {
      double got[10], expected[3];
      const double rgb[3] = {10.0 * r, 10.0 * c, 200};
      ThroughProfile(rgb, pcs == kQsaSigLab, expected);
      ASSERT_EQ(QsaMeasDataGetPatch(colors, r + 13 * c, got), kQsaOk);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], expected[k], 0.3) << r << "," << c << " channel " << k;
    }
  }
}

}  // namespace
