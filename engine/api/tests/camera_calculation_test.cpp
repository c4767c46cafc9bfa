// The perceptual working set of a camera calculation: relative to the media
// white with the version 4 perceptual black, unless the old camera build is
// chosen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "colorlib/adapt/gamut_transformation.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/api/gamut_registry.h"
#include "engine/api/tsm_handle.h"
#include "engine/api/tsmcore.h"
#include "engine/api/tsm_session.h"

namespace {

struct HandleDeleter {
  void operator()(TsmHandle* handle) const { TSMExit(handle); }
};
using Handle = std::unique_ptr<TsmHandle, HandleDeleter>;

// A 5 x 5 x 5 RGB chart of a gamma 2.2 camera whose white is 90 % of D50
// and whose black is lifted, written as device and Lab files.
void WriteCameraChart(const std::string& devicePath, const std::string& labPath) {
  constexpr double kMatrix[3][3] = {{0.4360, 0.3851, 0.1431}, {0.2225, 0.7169, 0.0606}, {0.0139, 0.0971, 0.7141}};
  FILE* device = std::fopen(devicePath.c_str(), "w");
  FILE* lab = std::fopen(labPath.c_str(), "w");
  std::fprintf(device, "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B\n"
                       "END_DATA_FORMAT\nNUMBER_OF_SETS 125\nBEGIN_DATA\n");
  std::fprintf(lab, "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\n"
                    "END_DATA_FORMAT\nNUMBER_OF_SETS 125\nBEGIN_DATA\n");
  for (int i = 0; i < 125; ++i) {
    const double rgb[3] = {i / 25 * 63.75, i / 5 % 5 * 63.75, i % 5 * 63.75};
    double xyz[3] = {0.8, 0.8, 0.8}, out[3];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) xyz[r] += 90 * kMatrix[r][c] * std::pow(rgb[c] / 255, 2.2);
    QsaColorConvertTristimulus(kQsaSigXYZ, xyz, kQsaSigLab, out);
    std::fprintf(device, "%d %.3f %.3f %.3f\n", i + 1, rgb[0], rgb[1], rgb[2]);
    std::fprintf(lab, "%d %.4f %.4f %.4f\n", i + 1, out[0], out[1], out[2]);
  }
  std::fputs("END_DATA\n", device);
  std::fputs("END_DATA\n", lab);
  std::fclose(device);
  std::fclose(lab);
}

Handle CalculatedCamera(const char* oldVersion) {
  const std::string folder = ::testing::TempDir();
  const std::string device = folder + "camera_rgb.txt", measured = folder + "camera_lab.txt";
  WriteCameraChart(device, measured);
  Handle handle(TSMInit(kTsmCamera));
  EXPECT_EQ(TSMReadReferenceData(handle.get(), measured.c_str()), kQsaOk);
  EXPECT_EQ(TSMReadMeasurementData(handle.get(), device.c_str()), kQsaOk);
  EXPECT_EQ(TSMSetOption(handle.get(), ".DCOldVersion", oldVersion), kQsaOk);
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
  // The media white lands on the D50 white in both sets.
  const int white = QsaMeasDataGetCornerIndex(session->colorWorkingSet, kQsaCornerWhite);
  EXPECT_NEAR(Patch(session->perceptualSet, white, kQsaSigLab).value[0], 100, 1e-3);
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

}  // namespace
