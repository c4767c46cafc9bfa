/*
 * Checks the conversion of RGB colours to Lab through ICC profiles, and the measuring sequence
 * that builds on it. The converter is compared with a reference computed separately, then tried
 * with paths and profiles it must refuse and with profile bytes held in memory. The sequence is
 * given a white point, a black point and then samples, and its relative values and colour
 * differences are checked. Some tests read profiles installed under /usr/share/color and fail
 * without them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "validator/measure_sequence.h"
#include "validator/rgb_to_lab_converter.h"
#include "validator/tests/test_profiles.h"
#include "validator/tests/thrown_message.h"

using Norvane::Ochra::KvColorVector;
using Norvane::Ochra::KvMeasureConditions;
using Norvane::Utilities::FileSystem::File;

namespace {

// Reads in binary so that profile bytes compare exactly; a file that cannot be opened gives an
// empty string, not an error.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class ConverterTest : public testing::Test {
 protected:
  // The version is part of the name (2.1 gives display2.1.icc), so profiles of two versions can
  // lie side by side in one test.
  std::string Profile(double version) {
    const std::string path = dir_.filePath(QString("display%1.icc").arg(version)).toStdString();
    WriteDisplayProfile(path, version);
    return path;
  }
  // Each test has its own fixture and so its own folder, which goes with its contents when the
  // test ends.
  QTemporaryDir dir_;
};

TEST_F(ConverterTest, AgreesWithAnIndependentEngine) {
  const std::string profiles[] = {Profile(2.1), Profile(4.3), "/usr/share/color/argyll/ref/sRGB.icm",
                                  "/usr/share/color/argyll/ref/ProPhoto.icm"};
  const int colours[][3] = {{255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255},
                            {128, 128, 128}, {12, 200, 90}, {250, 3, 170}, {1, 1, 1}};
  for (const std::string& path : profiles) {
    // With parentheses in place of the braces this line would declare a function taking a File
    // named path.
    RGB2LabConverter converter{File(path)};
    for (const auto& c : colours) {
      const KvColorVector lab = converter.Convert(RGBTriple{uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2])});
      auto expected = ReferenceLab(path, c[0], c[1], c[2]);
      // Only a and b are limited, not L: a reference of -140 is compared as -128.
      for (int i = 1; i < 3; ++i) expected[i] = std::clamp(expected[i], -128.0, 127.0);  // the 16-bit Lab range
      // The colour world passes 16-bit words between its steps: a few hundredths near black.
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(lab[i], expected[i], 0.05) << path << " " << c[0] << "," << c[1] << "," << c[2];
      EXPECT_EQ(lab.GetMeasureConditions().GetMeasureCondition("ColorSpaceDescription.Type"), "CIELab");
    }
  }
}

TEST_F(ConverterTest, RefusesLongPathsAndProfilesWithoutRGB) {
  const std::string source = Profile(2.1);
  // The two lengths lie on either side of the limit: 1023 characters are accepted, 1024 refused.
  for (size_t length : {1023u, 1024u}) {
    // Nested folders so that no single name exceeds the system's limit.
    std::string folder = dir_.path().toStdString();
    // Each pass adds a slash and at most 100 letters, the last one just what is left. From a
    // folder of 30 characters towards 1023, nine passes of 101 reach 939; the tenth adds a slash
    // and 77 letters, giving 1017, and the leaf's 6 make 1023.
    const std::string leaf = "/p.icc";
    while (folder.size() + leaf.size() < length) folder += "/" + std::string(std::min<size_t>(100, length - folder.size() - leaf.size() - 1), 'd');
    ASSERT_EQ(folder.size() + leaf.size(), length);
    QDir().mkpath(QString::fromStdString(folder));
    // The profile must really be there at both lengths, so that the refusal of the longer path is
    // due to its length and not to a missing file.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(source), QString::fromStdString(folder + leaf)));
    EXPECT_EQ(ThrownMessage([&] { RGB2LabConverter c{File(folder + leaf)}; }),
              length == 1023 ? "none" : "Path to Profile is to long");
  }
  EXPECT_EQ(ThrownMessage([] { RGB2LabConverter c{File("/usr/share/color/icc/ghostscript/default_cmyk.icc")}; }),
            "Invalid color spaces");
  EXPECT_EQ(ThrownMessage([&] { RGB2LabConverter c{File(dir_.filePath("missing.icc").toStdString())}; }),
            "Invalid Profile");
}

TEST_F(ConverterTest, StoredBytesLiveInAUniqueTemporaryCopyUntilTheConverterGoes) {
  const std::string bytes = ReadAll(Profile(2.1));
  std::string firstPath;
  {
    RGB2LabConverter first(bytes);
    RGB2LabConverter second(bytes);
    firstPath = first.GetFile().GetAbsoluteName();
    // Both converters are alive here, so equal names would mean that they share one file, which
    // the first to go would take from the other.
    EXPECT_NE(firstPath, second.GetFile().GetAbsoluteName());
    EXPECT_EQ(ReadAll(firstPath), bytes);
    EXPECT_NE(QFile::permissions(QString::fromStdString(firstPath)) & QFile::ReadOther, QFile::ReadOther);
    EXPECT_EQ(first.Convert({255, 0, 0})[0], first.Convert({255, 0, 0})[0]);
  }
  // The block's end destroyed both converters, and the copy must have gone with them.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(firstPath)));
}

KvColorVector UnfilteredEmission(float x, float y, float z) {
  KvMeasureConditions c;
  c.SetMeasureCondition("ColorSpaceDescription.Type", "CIEXYZ");
  c.SetMeasureCondition("Colorimetric.Illumination", "Emission");
  c.SetMeasureCondition("Colorimetric.Observer", "TwoDegree");
  c.SetMeasureCondition("Physical.Filter", "No");
  return KvColorVector(x, y, z, c);
}

TEST_F(ConverterTest, SequenceRelatesMeasurementsToWhiteAndBlack) {
  MeasureSequence sequence(File(Profile(2.1)), "OrvixDisplay/1");
  // Without samples there is no average: it is NaN, which cannot be mistaken for a perfect 0.
  EXPECT_TRUE(std::isnan(sequence.GetAverageDeltaE()));
  EXPECT_TRUE(std::isnan(sequence.GetAverageDeltaE2000()));
  EXPECT_TRUE(sequence.GetResults().empty());
  const KvColorVector white = UnfilteredEmission(285.0f, 300.0f, 326.0f), black = UnfilteredEmission(0.29f, 0.3f, 0.33f);
  sequence.SetWhitePoint(white);
  sequence.SetBlackPoint(black);
  sequence.AddSample({255, 255, 255}, white);
  sequence.AddSample({0, 0, 0}, black);
  // The same colour again is kept as a sample of its own and counts again in the average.
  sequence.AddSample({255, 255, 255}, white);
  const auto& s = sequence.GetSamples();
  ASSERT_EQ(s.size(), 3u);
  // The white becomes D50 white, not merely scaled: 285 / 300 * 100 would give 95, not 96.42.
  EXPECT_NEAR(s[0].relativeXYZ[0], 96.42, 1e-3);
  EXPECT_NEAR(s[0].relativeXYZ[1], 100.0, 1e-3);
  EXPECT_NEAR(s[0].relativeXYZ[2], 82.49, 1e-3);
  // Black is taken off as well: scaling alone would leave Y at 0.3 / 300 * 100 = 0.1, far outside
  // this tolerance.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(s[1].relativeXYZ[i], 0.0, 1e-4);
  EXPECT_EQ(s[0].relativeXYZ.GetMeasureConditions().GetMeasureCondition("Colorimetric.Illumination"), "D50");
  EXPECT_NEAR(s[0].measuredLab[0], 100.0, 1e-3);
  EXPECT_NEAR(s[0].deltaE, 0.0, 0.05);  // the profile promises its white
  EXPECT_EQ(sequence.GetResults().size(), 3u);
  EXPECT_NEAR(sequence.GetAverageDeltaE(), (s[0].deltaE + s[1].deltaE + s[2].deltaE) / 3.0, 1e-6);
}

// A display that shows its profile's colours exactly, as lcms2 gives
// them, measures as the profile promises: with a profile whose colours
// start at zero and with one whose colours keep the display's black (the
// suite's own monitor profiles do).
TEST_F(ConverterTest, ADisplayShowingItsProfilesColoursMeasuresAsThem) {
  const int colours[][3] = {{255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {128, 128, 128},
                            {64, 64, 64}, {32, 32, 32}, {12, 200, 90}};
  for (double black : {0.0, 0.004}) {
    const std::string path = dir_.filePath(QString("black%1.icc").arg(black)).toStdString();
    WriteDisplayProfile(path, 2.1, black);
    const auto displayed = [&](const int* c) {
      const auto xyz = DisplayedXYZ(path, c[0], c[1], c[2], 120.0);
      return UnfilteredEmission(float(xyz[0]), float(xyz[1]), float(xyz[2]));
    };
    MeasureSequence sequence(File(path), "OrvixDisplay/1");
    const int white[3] = {255, 255, 255}, none[3] = {0, 0, 0};
    // White and black come from the same simulated display as the samples, so that the relative
    // values rest on what it shows itself.
    sequence.SetWhitePoint(displayed(white));
    sequence.SetBlackPoint(displayed(none));
    for (const auto& c : colours) {
      sequence.AddSample(RGBTriple{uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2])}, displayed(c));
      EXPECT_LT(sequence.GetSamples().back().deltaE2000, 0.05)
          << "black " << black << ": " << c[0] << "," << c[1] << "," << c[2];
    }
  }
}

TEST_F(ConverterTest, AMeasurementWithoutFiniteValuesIsRefused) {
  MeasureSequence sequence(File(Profile(2.1)), "OrvixDisplay/1");
  sequence.SetWhitePoint(UnfilteredEmission(285.0f, 300.0f, 326.0f));
  sequence.SetBlackPoint(UnfilteredEmission(0.29f, 0.3f, 0.33f));
  // White and black are valid, which leaves the NaN as the only reason to refuse.
  EXPECT_EQ(ThrownMessage([&] { sequence.AddSample({1, 2, 3}, UnfilteredEmission(NAN, 1.0f, 1.0f)); }), "Invalid measurement");
  // The refused measurement must not leave a sample behind.
  EXPECT_FALSE(sequence.HasSamples());
}

TEST_F(ConverterTest, ProfilesWithoutAdaptationTagCannotValidate) {
  // The constructor itself refuses the profile. The converter takes this same file in the first
  // test, so the tag is a need of the sequence, not of the conversion.
  EXPECT_EQ(ThrownMessage([] { MeasureSequence s(File("/usr/share/color/argyll/ref/sRGB.icm"), "x"); }),
            "icSigChromaticAdaptationTag not found");
}

}  // namespace
