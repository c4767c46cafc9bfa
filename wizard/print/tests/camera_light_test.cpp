// The camera's light measurements without windows: the balance of two
// lamps, and light-source files, whose name
// must stay a plain file name inside their folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_loaders.h"
#include "wizard/print/vx_camera_light.h"

namespace {

namespace fs = std::filesystem;

TEST(CameraLamps, BalanceOfTwoLamps) {
  struct Case {
    double first, second, balance;
  };
  // The expected value is 1.5 times one minus the smaller reading over the larger, negative when
  // the second is smaller: 5200 then 5000 gives about -0.058. Two zeros must give 0, although that
  // ratio would be 0/0.
  const Case cases[] = {
      {5000, 5200, 1.5 * (1 - 5000.0 / 5200)},  // about 0.058
      {5200, 5000, 1.5 * (5000.0 / 5200 - 1)},  // lamp 2 the cooler one
      {5000, 5000, 0},
      {5000, 0, -1.5},  // only lamp 1 measured: the indicator clamps to -1
      {0, 80, 1.5},
      {0, 0, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(VxLampBalance(c.first, c.second), c.balance, 1e-12) << c.first << " " << c.second;
  EXPECT_NEAR(VxLampBalance(5000, 5200), 0.058, 0.0005);
  // The function itself returns -1.5 here, so limiting to the range -1 to 1 is left to whoever
  // shows the value.
  EXPECT_EQ(std::clamp(VxLampBalance(5000, 0), -1.0, 1.0), -1.0);
}

class LightSourceFolder : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("camera_light_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // The seed stays the same for all tests of one iteration, so they share this path and each
    // must start by emptying it.
    fs::remove_all(root_);
    fs::create_directories(root_ / "Light Sources");
    folder_ = (root_ / "Light Sources").string();
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
  std::string folder_;
};

TEST_F(LightSourceFolder, SavedLightIsOneEmissionPatch) {
  double spectrum[36];
  // A ramp from 0.50 to 0.85 gives each band its own value. Neighbours differ by 0.01, a hundred
  // times the tolerance below, so bands shifted by one would fail.
  for (int i = 0; i < 36; ++i) spectrum[i] = 0.5 + i * 0.01;
  ASSERT_EQ(VxSaveLightSource(folder_, "Studio flash", spectrum), kQsaOk);
  QsaMeasData* read = nullptr;
  ASSERT_EQ(QsaMeasDataLoad((root_ / "Light Sources" / "Studio flash").string().c_str(), kQsaSigSpectrum, true, false,
                            &read),
            kQsaOk);
  // Owns the loaded set from here on, so a failing ASSERT, which returns at once, still frees it.
  QsaMeasDataPtr set(read);
  ASSERT_EQ(QsaMeasDataGetCount(set.get()), 1);
  EXPECT_STREQ(set->patches[0].name, "Studio flash");
  EXPECT_STREQ(QsaMeasDataGetKeyword(set.get(), "ILLUMINATION_NAME", ""), "Emission");
  EXPECT_TRUE(QsaMeasDataIsEmission(set.get()));
  double row[36] = {};
  ASSERT_EQ(QsaMeasDataGetRow(set.get(), 0, row), kQsaOk);
  for (int i = 0; i < 36; ++i) EXPECT_NEAR(row[i], spectrum[i], 1e-4) << i;
}

TEST_F(LightSourceFolder, BadNamesAndFoldersGive20209AndWriteNothing) {
  const double spectrum[36] = {1};
  // Both slash directions, the empty name and a Windows device name must all be refused with the
  // same status.
  for (const char* bad : {"..\\escape", "../escape", "", "sub/name", "CON"}) {
    EXPECT_EQ(VxSaveLightSource(folder_, bad, spectrum), 20209) << bad;
  }
  EXPECT_FALSE(fs::exists(root_ / "escape"));
  // Only "Light Sources" may be in the root, which also catches a file that escaped under an
  // unexpected name.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::is_empty(root_ / "Light Sources"));
  // A good name in a folder that does not exist is a failed write, not a bad name, so the status
  // differs.
  EXPECT_EQ(VxSaveLightSource((root_ / "missing").string(), "lamp", spectrum), kQsaWriteFailed);
}

}  // namespace
