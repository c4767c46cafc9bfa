// The system's colour translation is bound on first use and answers 0 for
// a transform it does not know.
#include <gtest/gtest.h>

#include "framework/platform/color_management_api.h"

TEST(ColorManagementApi, TranslateColorsBindsOnFirstUseAndFailsWithoutATransform) {
  COLOR in[1] = {}, out[1] = {};
  in[0].rgb.red = 0x8000;
  EXPECT_EQ(QsaTranslateColors(nullptr, in, 1, COLOR_RGB, out, COLOR_RGB), FALSE);
  EXPECT_NE(QsaColorManagement().openColorProfile, nullptr);
}
