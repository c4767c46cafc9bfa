// The camera calculation: its perceptual working set (relative to the
// media white with the version 4 perceptual black, unless the old camera
// build is chosen) and the light correction of bordered charts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "colorlib/adapt/gamut_transformation.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/api/gamut_registry.h"
#include "engine/api/tests/owned_handle.h"
#include "engine/api/tsm_handle.h"
#include "engine/api/tsmcore.h"
#include "engine/api/tsm_session.h"
#include "framework/platform/tests/temp_names.h"

namespace {

struct CameraPatch {
  double rgb[3];  // what the camera sees
  double xyz[3];  // the chart's colour
};

// The XYZ of a gamma 2.2 camera's RGB; its white is 90 % of D50 and its
// black is lifted.
void CameraXYZ(const double rgb[3], double xyz[3]) {
  constexpr double kMatrix[3][3] = {{0.4360, 0.3851, 0.1431}, {0.2225, 0.7169, 0.0606}, {0.0139, 0.0971, 0.7141}};
  for (int r = 0; r < 3; ++r) {
    xyz[r] = 0.8;
    for (int c = 0; c < 3; ++c) xyz[r] += 90 * kMatrix[r][c] * std::pow(rgb[c] / 255, 2.2);
  }
}

// The patches as device and Lab files.
void WriteChartFiles(const std::vector<CameraPatch>& patches, const std::string& devicePath,
                     const std::string& labPath) {
  FILE* device = std::fopen(devicePath.c_str(), "w");
  FILE* lab = std::fopen(labPath.c_str(), "w");
  const int count = static_cast<int>(patches.size());
  std::fprintf(device, "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B\n"
                       "END_DATA_FORMAT\nNUMBER_OF_SETS %d\nBEGIN_DATA\n", count);
  std::fprintf(lab, "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\n"
                    "END_DATA_FORMAT\nNUMBER_OF_SETS %d\nBEGIN_DATA\n", count);
  for (int i = 0; i < count; ++i) {
    const CameraPatch& p = patches[i];
    double out[3];
    QsaColorConvertTristimulus(kQsaSigXYZ, p.xyz, kQsaSigLab, out);
    std::fprintf(device, "%d %.3f %.3f %.3f\n", i + 1, p.rgb[0], p.rgb[1], p.rgb[2]);
    std::fprintf(lab, "%d %.4f %.4f %.4f\n", i + 1, out[0], out[1], out[2]);
  }
  std::fputs("END_DATA\n", device);
  std::fputs("END_DATA\n", lab);
  std::fclose(device);
  std::fclose(lab);
}

// A 5 x 5 x 5 RGB chart without border.
void WriteCameraChart(const std::string& devicePath, const std::string& labPath) {
  std::vector<CameraPatch> patches(125);
  for (int i = 0; i < 125; ++i) {
    CameraPatch& p = patches[i];
    p.rgb[0] = i / 25 * 63.75, p.rgb[1] = i / 5 % 5 * 63.75, p.rgb[2] = i % 5 * 63.75;
    CameraXYZ(p.rgb, p.xyz);
  }
  WriteChartFiles(patches, devicePath, labPath);
}

// A 12 x 12 chart under light falling off to the right and downwards: a
// white border with three greys in the middle of the outer columns around
// 100 coloured patches.
void WriteBorderedChart(const std::string& devicePath, const std::string& labPath) {
  std::vector<CameraPatch> patches;
  for (int row = 0; row < 12; ++row)
    for (int column = 0; column < 12; ++column) {
      const bool border = row == 0 || row == 11 || column == 0 || column == 11;
      const int i = (row - 1) * 10 + column - 1;
      double even[3] = {i % 5 * 55.0 + 10, i / 5 % 5 * 55.0 + 10, i / 25 * 70.0 + 20};
      const bool grey = (column == 0 || column == 11) && row >= 5 && row <= 7;
      if (border) std::fill(even, even + 3, grey ? 180 - (row - 5) * 65.0 : 240);
      CameraPatch p{};
      CameraXYZ(even, p.xyz);
      const double light = std::pow(1 - 0.025 * column - 0.015 * row, 1 / 2.2);
      for (int c = 0; c < 3; ++c) p.rgb[c] = even[c] * light;
      patches.push_back(p);
    }
  WriteChartFiles(patches, devicePath, labPath);
}

Handle CalculatedCamera(const char* oldVersion) {
  const std::string device = temp_names::UniqueTempPath("camera_rgb.txt");
  const std::string measured = temp_names::UniqueTempPath("camera_lab.txt");
  WriteCameraChart(device, measured);
  Handle handle(TSMInit(kTsmCamera));
  EXPECT_EQ(TSMReadReferenceData(handle.get(), measured.c_str()), kQsaOk);
  EXPECT_EQ(TSMReadMeasurementData(handle.get(), device.c_str()), kQsaOk);
  EXPECT_EQ(TSMSetOption(handle.get(), ".DCOldVersion", oldVersion), kQsaOk);
  EXPECT_EQ(TSMSetOption(handle.get(), ".DCCompensation", "No"), kQsaOk);  // a chart without border
  EXPECT_EQ(TSMSetOption(handle.get(), "BlackCompensation", "0"), kQsaOk);
  EXPECT_EQ(TSMCalcProfile(handle.get(), "Camera", nullptr, nullptr), kQsaOk);
  return handle;
}

QsaColorRec Patch(const QsaMeasData* set, int index, icColorSpaceSignature space) {
  QsaColorRec colour{}, out{};
  EXPECT_EQ(QsaMeasDataGetPatchColor(set, index, &colour), kQsaOk);
  colour.ConvertInto(space, &out);
  return out;
}

class CameraCalculation : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TsmRegisterGamutMappings(); }
};

// Each channel of the colorimetric XYZ, x, goes to b + x (1 - b / w) with
// b the version 4 perceptual black and w the D50 white.
TEST_F(CameraCalculation, PerceptualSetIsRelativeWithTheVersion4Black) {
  Handle handle = CalculatedCamera("No");
  const TsmSession* session = handle->session;
  ASSERT_EQ(QsaMeasDataGetCount(session->perceptualSet), 125);
  for (int i = 0; i < 125; ++i) {
    const QsaColorRec colorimetric = Patch(session->colorimetricSet, i, kQsaSigXYZ);
    const QsaColorRec perceptual = Patch(session->perceptualSet, i, kQsaSigXYZ);
    for (int c = 0; c < 3; ++c) {
      const double expected =
          QsaICCv4Black[c] + colorimetric.value[c] * (1 - QsaICCv4Black[c] / QsaD50White[c]);
      EXPECT_NEAR(perceptual.value[c], expected, 1e-4) << "patch " << i << " channel " << c;
    }
  }
  // The sets are relative to the camera's own white, what its model gives
  // for full RGB (here the D50 white), not to the chart's lightest patch:
  // that patch keeps its colour.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(session->mediaWhite.value[c], c == 0 ? 100 : 0, 1e-3);
  const int white = QsaMeasDataGetCornerIndex(session->colorWorkingSet, kQsaCornerWhite);
  const QsaColorRec chartWhite = Patch(session->colorWorkingSet, white, kQsaSigLab);
  ASSERT_LT(chartWhite.value[0], 99);
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(Patch(session->colorimetricSet, white, kQsaSigLab).value[c], chartWhite.value[c], 1e-3);
}

// The old camera build keeps the chosen perceptual transformation.
TEST_F(CameraCalculation, OldVersionUsesThePerceptualTransformation) {
  Handle handle = CalculatedCamera("Yes");
  TsmSession* session = handle->session;
  ASSERT_NE(session->perceptualTransformation, nullptr);
  for (int i = 0; i < 125; ++i) {
    QsaColorRec expected{};
    session->perceptualTransformation->Transform(Patch(session->colorWorkingSet, i, kQsaSigLab), &expected);
    const QsaColorRec perceptual = Patch(session->perceptualSet, i, kQsaSigLab);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(perceptual.value[c], expected.value[c], 1e-6) << "patch " << i;
  }
}

// The light correction of the camera calculation: a bordered chart loses
// its border, a chart without one is profiled whole (the correction has no
// border to read: it must not stop the profile with a wrong reason), and
// ".DCCompensation" "No" keeps the chart whole.
TEST_F(CameraCalculation, ChartCompensationInTheCalculation) {
  const struct {
    bool bordered;
    const char* compensation;
    QsaStatus status;
    int patches;
  } cases[] = {{true, "Yes", kQsaOk, 100}, {true, "No", kQsaOk, 144}, {false, "Yes", kQsaOk, 125}};
  const std::string device = temp_names::UniqueTempPath("bordered_rgb.txt");
  const std::string lab = temp_names::UniqueTempPath("bordered_lab.txt");
  for (const auto& test : cases) {
    if (test.bordered)
      WriteBorderedChart(device, lab);
    else
      WriteCameraChart(device, lab);
    Handle handle(TSMInit(kTsmCamera));
    ASSERT_EQ(TSMReadReferenceData(handle.get(), lab.c_str()), kQsaOk);
    ASSERT_EQ(TSMReadMeasurementData(handle.get(), device.c_str()), kQsaOk);
    ASSERT_EQ(TSMSetOption(handle.get(), ".DCCompensation", test.compensation), kQsaOk);
    EXPECT_EQ(TSMCalcProfile(handle.get(), "Camera", nullptr, nullptr), test.status) << test.compensation;
    if (test.status != kQsaOk) continue;
    EXPECT_EQ(QsaMeasDataGetCount(handle->session->deviceWorkingSet), test.patches) << test.compensation;
    EXPECT_EQ(QsaMeasDataGetCount(handle->session->colorWorkingSet), test.patches) << test.compensation;
  }
}

}  // namespace
