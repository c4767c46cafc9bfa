// The built-in colours the camera profile is optimised for, read by lcms2's
// own CGATS reader: 17 spectral samples with the table's values.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstring>

#include "wizard/print/vx_dc_options.h"

TEST(CameraColoursByLcms, TheBuiltInTextIsAMeasurementFile) {
  const char* text = VxBuiltInOptimizeColorsText();
  cmsHANDLE it8 = cmsIT8LoadFromMem(nullptr, text, cmsUInt32Number(std::strlen(text)));
  ASSERT_NE(it8, nullptr);
  EXPECT_EQ(cmsIT8GetPropertyDbl(it8, "NUMBER_OF_SETS"), 17);
  EXPECT_EQ(cmsIT8GetPropertyDbl(it8, "NUMBER_OF_FIELDS"), 38);
  EXPECT_STREQ(cmsIT8GetProperty(it8, "ILLUMINATION_NAME"), "D50");
  EXPECT_DOUBLE_EQ(cmsIT8GetDataDbl(it8, "1", "nm380"), 0.0527);
  EXPECT_DOUBLE_EQ(cmsIT8GetDataDbl(it8, "9", "nm550"), 0.1716);
  EXPECT_DOUBLE_EQ(cmsIT8GetDataDbl(it8, "17", "nm730"), 0.0108);
  EXPECT_STREQ(cmsIT8GetData(it8, "2", "SAMPLE_NAME"), "Sample__1");
  cmsIT8Free(it8);
}
