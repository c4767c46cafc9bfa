// The data-input exports: arrays, measurement files, chart values and the
// rescanned print, and what the handle keeps when an input fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "colorlib/measure/chart_layout.h"
#include "colorlib/measure/meas_loaders.h"
#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "engine/api/tests/owned_handle.h"
#include "engine/api/tests/test_tiff.h"
#include "engine/api/engine_data_set.h"
#include "framework/core/status.h"
#include "engine/api/tsm_handle.h"
#include "framework/platform/tests/temp_names.h"

namespace {

// Ends in a slash, so the tests append bare file names.
const std::string kData = std::string(SUITE_TEST_DIR) + "/tests/data/";
// This chart and the profile below come from the system's colour packages; where they are not
// installed, the tests that read them fail instead of being skipped.
const char* const kColorChecker = "/usr/share/color/argyll/ref/ColorChecker.cie";
const char* const kScannerProfile = "/usr/share/color/icc/sRGB.icc";

// Value k is 5k, which makes each expected number traceable to its index: row 2 of four channels
// covers values 8 to 11, that is 40 to 55.
TEST(TsmArrayInput, ReadsCountTimesChannelsValuesRowByRow) {
  Handle handle(TSMInit(kTsmPrinter));
  // Exactly twelve values on the heap: a read past them is caught.
  auto values = std::make_unique<double[]>(12);
  for (int i = 0; i < 12; ++i) values[i] = i * 5.0;
  ASSERT_EQ(TSMSetMeasurementData(handle.get(), kQsaSigCMYK, 3, values.get()), kQsaOk);
  // A printer's measurements land in the colour set whatever their colour space, here even CMYK.
  QsaMeasData* colors = handle->colorSet;
  ASSERT_NE(colors, nullptr);
  EXPECT_EQ(handle->colorView, colors);
  EXPECT_EQ(QsaMeasDataGetCount(colors), 3);
  EXPECT_EQ(QsaMeasDataGetColorSpace(colors), uint32_t(kQsaSigCMYK));
  double row[4];
  ASSERT_EQ(QsaMeasDataGetRow(colors, 2, row), kQsaOk);
  EXPECT_EQ(row[0], 40);
  EXPECT_EQ(row[3], 55);
  // -1 marks a corner that has not been searched for yet; setting an array does not look for
  // corners.
  EXPECT_EQ(colors->corners[0], -1);
  // The cast relies on the library's set being the first member of the engine's larger one. 30 is
  // the default weight of a new engine set.
  EXPECT_EQ(reinterpret_cast<TsmMeasData*>(colors)->info.weight, 30.0);

  // Reference data of a printer are its device values.
  ASSERT_EQ(TSMSetReferenceData(handle.get(), kQsaSigCMYK, 3, values.get()), kQsaOk);
  EXPECT_EQ(handle->deviceView, handle->deviceSet);
  EXPECT_EQ(QsaMeasDataGetCount(handle->deviceSet), 3);
}

TEST(TsmArrayInput, RefusesMissingValuesAndKeepsTheOldSet) {
  // For a scanner the reference data are the colours, the opposite of the printer above, so the
  // set to watch is colorSet.
  Handle handle(TSMInit(kTsmScanner));
  const double lab[3] = {50, 10, -10};
  ASSERT_EQ(TSMSetReferenceData(handle.get(), kQsaSigLab, 1, lab), kQsaOk);
  QsaMeasData* before = handle->colorSet;
  // Missing values and a zero count are both refused, and the unchanged pointer below shows that
  // the old set was not replaced.
  EXPECT_EQ(TSMSetReferenceData(handle.get(), kQsaSigLab, 1, nullptr), kQsaBadArgument);
  EXPECT_EQ(TSMSetReferenceData(handle.get(), kQsaSigLab, 0, lab), kQsaBadArgument);
  EXPECT_EQ(handle->colorSet, before);
}

TEST(TsmFileInput, ReferenceDataAreTheSetTheColourLibraryReads) {
  Handle handle(TSMInit(kTsmScanner));
  ASSERT_EQ(TSMReadReferenceData(handle.get(), kColorChecker), kQsaOk);
  QsaMeasData* expected = nullptr;
  // Loaded directly through the colour library as the yardstick. This set belongs to the test and
  // is freed at its end.
  ASSERT_EQ(QsaMeasDataLoad(kColorChecker, 0, true, true, &expected), kQsaOk);
  QsaMeasData* colors = handle->colorSet;
  ASSERT_NE(colors, nullptr);
  EXPECT_EQ(QsaMeasDataGetColorSpace(colors), QsaMeasDataGetColorSpace(expected));
  ASSERT_EQ(QsaMeasDataGetCount(colors), 24);
  ASSERT_EQ(QsaMeasDataGetCount(expected), 24);
  for (int i = 0; i < 24; ++i) {
    double a[10], b[10];
    QsaMeasDataGetPatch(colors, i, a);
    QsaMeasDataGetPatch(expected, i, b);
    // Exact equality is intended: both sets come from the same file, so the export may not round
    // or convert any value.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(a[c], b[c]) << i;
  }
  // The first patch as the file states it.
  double first[10];
  QsaMeasDataGetPatch(colors, 0, first);
  EXPECT_NEAR(first[0], 37.99, 1e-9);
  EXPECT_NEAR(first[2], 14.06, 1e-9);
  QsaMeasDataFree(expected);
}

TEST(TsmFileInput, AFailedLoadKeepsThePreviousSet) {
  Handle handle(TSMInit(kTsmScanner));
  ASSERT_EQ(TSMReadReferenceData(handle.get(), kColorChecker), kQsaOk);
  QsaMeasData* before = handle->colorSet;
  // Only a failure is required here, not a certain code. The overlong name further down must be
  // refused as a bad argument.
  EXPECT_NE(TSMReadReferenceData(handle.get(), (kData + "missing.txt").c_str()), kQsaOk);
  EXPECT_EQ(handle->colorSet, before);
  EXPECT_EQ(handle->colorView, before);
  EXPECT_EQ(TSMReadReferenceData(handle.get(), std::string(1024, 'p').c_str()), kQsaBadArgument);
  EXPECT_EQ(handle->colorSet, before);

  // A printer's reference goes to deviceSet, which starts out null; a failed load must not leave
  // an empty set behind there.
  Handle printer(TSMInit(kTsmPrinter));
  EXPECT_NE(TSMReadReferenceData(printer.get(), (kData + "missing.txt").c_str()), kQsaOk);
  EXPECT_EQ(printer->deviceSet, nullptr);
}

// The order matters: the same file is refused as a measurement while no reference is loaded and
// accepted right after the reference has been read.
TEST(TsmFileInput, ChartValuesNeedTheReferenceAndAreLoadedAsMeasurements) {
  Handle handle(TSMInit(kTsmCamera));
  EXPECT_EQ(TSMReadMeasurementData(handle.get(), kColorChecker), kQsaBadArgument);
  ASSERT_EQ(TSMReadReferenceData(handle.get(), kColorChecker), kQsaOk);
  ASSERT_EQ(TSMReadMeasurementData(handle.get(), kColorChecker), kQsaOk);
  EXPECT_EQ(QsaMeasDataGetCount(handle->deviceSet), 24);
  // An image of the TIFF tools is read as the chart's picture.
  ASSERT_EQ(TSMReadMeasurementData(handle.get(), (kData + "rescan_rgb.tif").c_str()), kQsaOk);
  // The picture yields 24 patches because the reference has 24, and its values are RGB.
  EXPECT_EQ(QsaMeasDataGetCount(handle->deviceSet), 24);
  EXPECT_EQ(QsaMeasDataGetColorSpace(handle->deviceSet), kQsaSigRGB);
}

// The bytes of cell (column, row) of the chart picture below.
void CellColor(int column, int row, uint8_t* rgb) {
  // Neighbouring cells differ in red or green. Column 4 gives 240 and column 5 would wrap to 44,
  // but picture and expectation both use this function, so a wrap does not upset the comparison.
  rgb[0] = uint8_t(60 * column);
  rgb[1] = uint8_t(40 * row);
  rgb[2] = 200;
}

TEST(TsmChartPicture, EveryPatchComesFromItsCellOfAPictureReadReduced) {
  Handle handle(TSMInit(kTsmScanner));
  ASSERT_EQ(TSMReadReferenceData(handle.get(), kColorChecker), kQsaOk);
  // The grid is taken from the library's own layout for this count and row length, so the test
  // does not assume how the patches are arranged.
  int count = QsaMeasDataGetCount(handle->colorSet), rowLength = QsaMeasDataGetRowLength(handle->colorSet);
  int rows = 0, columns = 0;
  QsaChartGridSize(count, rowLength, &rows, &columns);
  // 240 x 180 pixel cells: larger than the 800 x 600 the picture is read at.
  TestTiff tiff;
  tiff.width = uint32_t(columns) * 240;
  tiff.height = uint32_t(rows) * 180;
  tiff.pixels.resize(size_t(tiff.width) * tiff.height * 3);
  // Each cell is one solid colour, so a reduced reading still finds the exact bytes as long as it
  // stays inside the cell.
  for (uint32_t y = 0; y < tiff.height; ++y)
    for (uint32_t x = 0; x < tiff.width; ++x) CellColor(int(x / 240), int(y / 180), &tiff.pixels[(size_t(y) * tiff.width + x) * 3]);
  std::vector<uint8_t> bytes = MakeTestTiff(tiff);
  std::string path = temp_names::UniqueTempPath("chart_picture.tif");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // export opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

  ASSERT_EQ(TSMReadMeasurementData(handle.get(), path.c_str()), kQsaOk);
  const QsaMeasData* device = handle->deviceSet;
  ASSERT_EQ(QsaMeasDataGetCount(device), count);
  EXPECT_EQ(QsaMeasDataGetColorSpace(device), kQsaSigRGB);
  EXPECT_EQ(QsaMeasDataGetRowLength(device), rowLength);
  for (int i = 0; i < count; ++i) {
    QsaChartPosition position{};
    QsaChartPatchPosition(count, rowLength, i, &position);
    uint8_t rgb[3];
    CellColor(position.x, position.y, rgb);
    double expected[kQsaColorValues] = {}, got[kQsaColorValues] = {};
    // The set holds channel values, not bytes, so the expectation goes through the library's byte
    // conversion too.
    QsaColorFromBytes(kQsaSigRGB, rgb, expected);
    QsaMeasDataGetPatch(device, i, got);
    // So tight a tolerance leaves no room for any blending with a neighbouring cell.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], expected[c], 1e-9) << "patch " << i;
  }
  // The reference stays as it was.
  EXPECT_NE(QsaMeasDataGetColorSpace(handle->colorSet), kQsaSigRGB);
  std::remove(path.c_str());
}

TEST(TsmRescan, NeedsAChartOf299Or432PatchesAndReadableImages) {
  Handle handle(TSMInit(kTsmPrinter));
  std::string rgb = kData + "rescan_rgb.tif";
  // No reference has been set yet, so there is no chart to match the scan to.
  EXPECT_EQ(TSMReadRescanData(handle.get(), rgb.c_str(), "scanner.icc"), kQsaAnsweredNo);
  // Room for 432 CMYK patches; the calls below read only the first 300 or 299 of them.
  std::vector<double> device(432 * 4, 0.0);
  const double lab[3] = {50, 0, 0};
  // A one-patch colour set whose pointer is compared at the end, to show that none of the refused
  // rescans replaced it.
  ASSERT_EQ(TSMSetMeasurementData(handle.get(), kQsaSigLab, 1, lab), kQsaOk);
  QsaMeasData* colors = handle->colorSet;
  ASSERT_EQ(TSMSetReferenceData(handle.get(), kQsaSigCMYK, 300, device.data()), kQsaOk);
  EXPECT_EQ(TSMReadRescanData(handle.get(), rgb.c_str(), "scanner.icc"), kQsaAnsweredNo);
  // From here on the patch count is accepted, so the statuses that follow come from the names, the
  // images and the profile.
  ASSERT_EQ(TSMSetReferenceData(handle.get(), kQsaSigCMYK, 299, device.data()), kQsaOk);
  std::string overlong(1024, 'p');
  EXPECT_EQ(TSMReadRescanData(handle.get(), overlong.c_str(), "scanner.icc"), kQsaBadArgument);
  EXPECT_EQ(TSMReadRescanData(handle.get(), rgb.c_str(), overlong.c_str()), kQsaBadArgument);
  EXPECT_EQ(TSMReadRescanData(handle.get(), (kData + "rescan_lzw.tif").c_str(), "scanner.icc"), kQsaTiffCompressed);
  EXPECT_EQ(TSMReadRescanData(handle.get(), (kData + "rescan_palette.tif").c_str(), "scanner.icc"),
            kQsaTiffBadPhotometric);
  EXPECT_NE(TSMReadRescanData(handle.get(), rgb.c_str(), (kData + "missing.icc").c_str()), kQsaOk);
  // A grey image does not fit an RGB profile, so no conversion can be built although both files
  // are readable.
  EXPECT_EQ(TSMReadRescanData(handle.get(), (kData + "rescan_grey.tif").c_str(), kScannerProfile), kQsaNoConversion);
  EXPECT_EQ(handle->colorSet, colors);
}

TEST(TsmRescan, ReplacesTheColourSetWithTheProfilesColours) {
  Handle handle(TSMInit(kTsmPrinter));
  std::vector<double> device(299 * 4, 0.0);
  // No colours are set beforehand: the rescan alone must create the colour set, one colour for
  // each of the 299 reference patches.
  ASSERT_EQ(TSMSetReferenceData(handle.get(), kQsaSigCMYK, 299, device.data()), kQsaOk);
  ASSERT_EQ(TSMReadRescanData(handle.get(), (kData + "rescan_rgb.tif").c_str(), kScannerProfile), kQsaOk);
  QsaMeasData* colors = handle->colorSet;
  ASSERT_EQ(QsaMeasDataGetCount(colors), 299);
  EXPECT_EQ(handle->colorView, colors);
  // An ICC profile may use either space for its connection side, so the test accepts what the
  // installed profile has.
  uint32_t pcs = QsaMeasDataGetColorSpace(colors);
  EXPECT_TRUE(pcs == kQsaSigXYZ || pcs == kQsaSigLab);
}

TEST(TsmBrightener, ReadsThePaperWhiteSpectrum) {
  Handle handle(TSMInit(kTsmPrinter));
  const double lab[3] = {95, 0, 0};
  ASSERT_EQ(TSMSetMeasurementData(handle.get(), kQsaSigLab, 1, lab), kQsaOk);
  // 2 is the answer for measurements without spectra; the spectral cases below give 0 without and
  // 1 with a brightener.
  EXPECT_EQ(TSMDetectBrightener(handle.get()), 2);

  // The device values tell which row is the paper: row 1 has no ink, so its spectrum, values 36 to
  // 71, is the one to be judged.
  const double device[2 * 4] = {100, 100, 100, 100, 0, 0, 0, 0};  // black, then white
  ASSERT_EQ(TSMSetReferenceData(handle.get(), kQsaSigCMYK, 2, device), kQsaOk);
  std::vector<double> spectra(2 * 36, 5.0);
  for (int i = 36; i < 72; ++i) spectra[i] = 90.0;  // a flat white
  ASSERT_EQ(TSMSetMeasurementData(handle.get(), kQsaSigSpectrum, 2, spectra.data()), kQsaOk);
  // Spectra fill the spectral view and clear the colour view, so code that needs colours has to
  // test both.
  EXPECT_EQ(handle->spectralView, handle->colorSet);
  EXPECT_EQ(handle->colorView, nullptr);
  EXPECT_EQ(TSMDetectBrightener(handle.get()), 0);

  // A blue peak at 440 nm over a flat rest just below it.
  for (int i = 36; i < 72; ++i) spectra[i] = i - 36 < 11 ? 80.0 : 100.0;
  // Band 6 is 440 nm, counting in steps of 10 nm from 380. Its 105 stands above the 80 of the
  // bands around it and also above the 100 of the longer wavelengths.
  spectra[36 + 6] = 105.0;
  ASSERT_EQ(TSMSetMeasurementData(handle.get(), kQsaSigSpectrum, 2, spectra.data()), kQsaOk);
  EXPECT_EQ(TSMDetectBrightener(handle.get()), 1);
}

}  // namespace
