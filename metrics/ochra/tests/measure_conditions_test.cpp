/*
 * Exercises the condition set through its text interface: a value is written under a key, read
 * back as text, and in some tests also checked through the typed getters. Refused values must
 * throw and leave the earlier value standing, so several tests first store a known good value and
 * read it again after the failure. Later tests carry condition sets into colour vectors, spectra
 * and the calculator, where equality, sharing and merging of conditions matter. The tests share no
 * fixture; each builds its own objects, apart from the process-wide initialiser and density
 * calibration tables that one of them inspects.
 */
#include "metrics/ochra/measure_conditions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "metrics/ochra/base_calculator.h"
#include "metrics/ochra/color_vector.h"
#include "metrics/ochra/ochra_calculator.h"
#include "metrics/ochra/ochra_exception.h"
#include "metrics/ochra/spectrum.h"
#include "metrics/ochra/vocabulary.h"

namespace {

using namespace Norvane::Ochra;
using Norvane::Utilities::Exceptions::InvalidArgumentException;
using Norvane::Utilities::Exceptions::NullPointerException;

// CustomCondition reads "Undefined" here because custom keys are off until that key is set to
// "Enable"; the other keys start with a real value.
TEST(MeasureConditions, DefaultsReadBackAsTheirTexts) {
  const KvMeasureConditions conditions;
  const std::pair<const char*, const char*> expected[] = {
      {KeyIllumination, "D65"},         {KeyObserver, "TwoDegree"},     {KeyWhiteBase, "Automatic"},
      {KeyDensityStandard, "DIN"},      {KeyDensityFilterMode, "Auto"}, {KeyFilter, "No"},
      {KeyType, "CIELab"},              {KeyDeltaEFormula, "CIELab"},   {KeyAbsoluteOrDeltaVector, "AbsoluteVector"},
      {KeySpectrumType, "Remission"},   {KeyNumberOfDataPointsSpectrum, "36"},
      {KeyWavelengthSpectrumMax, "730nm"}, {KeyWavelengthSpectrumMin, "380nm"},
      {"CustomCondition", "Undefined"}};
  for (const auto& e : expected) EXPECT_EQ(conditions.GetMeasureCondition(e.first), e.second) << e.first;
}

// Covers both directions of the illumination text. Numbered forms have to come back with their
// number, so "Dxx, Temperature:5000" must not shrink to "Dxx".
TEST(MeasureConditions, IlluminationTextsRoundTripOrFail) {
  KvMeasureConditions conditions;
  for (const char* text : {"F4", "F2", "Dxx, Temperature:5000", "A", "Emission", "Undefined"}) {
    conditions.SetMeasureCondition(KeyIllumination, text);
    EXPECT_EQ(conditions.GetMeasureCondition(KeyIllumination), text);
  }
  // F4 is held as the general F type plus the number 4, whereas F2 has an enumerator of its own.
  // Code that switches on the type must therefore handle IlluminationF2 beside IlluminationF.
  conditions.SetMeasureCondition(KeyIllumination, "F4");
  EXPECT_EQ(conditions.GetIllumination().GetType(), IlluminationF);
  EXPECT_EQ(conditions.GetIllumination().GetFNumber(), 4);
  conditions.SetMeasureCondition(KeyIllumination, "F2");
  EXPECT_EQ(conditions.GetIllumination().GetType(), IlluminationF2);
  EXPECT_THROW(conditions.SetMeasureCondition(KeyIllumination, "D40"), InvalidArgumentException);
  EXPECT_THROW(conditions.SetMeasureCondition(KeyIllumination, "Dxx"), InvalidArgumentException);
  // Only std::exception is required here, because the case fixes that an empty temperature fails
  // and not which exception type reports it.
  EXPECT_THROW(conditions.SetMeasureCondition(KeyIllumination, "Dxx, Temperature:"), std::exception);
  try {
    conditions.SetMeasureCondition(KeyIllumination, "Daylight");
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()), "");
  }
  try {
    conditions.SetMeasureCondition(KeyIllumination, "X");
    FAIL();
  } catch (const OchraException& e) {
    EXPECT_STREQ(e.what(), "X is not a valid illuminationtype");
  }
  // The last accepted text was F2. The five refused texts after it must not have changed the type
  // or the number.
  EXPECT_EQ(conditions.GetMeasureCondition(KeyIllumination), "F2");
}

// Each refused text must fail with a message that starts with the text itself and also names the
// permitted range or form. The number has to be written exactly as it would be read back, so
// leading zeros, blanks, signs and a trailing unit are refused too.
TEST(MeasureConditions, IlluminationNumbersOutsideTheirRangeAreRefused) {
  const struct {
    const char* text;
    const char* reason;  // part of the message
  } refused[] = {
      {"F268", "F1 to F12"},
      {"F-1", "F1 to F12"},
      {"F0", "F1 to F12"},
      {"F13", "F1 to F12"},
      {"F", "F1 to F12"},
      {"F 4", "F1 to F12"},
      {"F07", "F1 to F12"},  // F7 is its text
      {"Dxx, Temperature:0", "4000 K to 25000 K"},
      {"Dxx, Temperature:1", "4000 K to 25000 K"},
      {"Dxx, Temperature:3999", "4000 K to 25000 K"},
      {"Dxx, Temperature:25001", "4000 K to 25000 K"},
      {"Dxx, Temperature:40000", "4000 K to 25000 K"},
      {"Dxx, Temperature:99999999999", "4000 K to 25000 K"},
      {"Dxx, Temperature:-6500", "4000 K to 25000 K"},
      {"Dxx, Temperature:6500K", "4000 K to 25000 K"},
      {"Dxx, Temperature:06500", "4000 K to 25000 K"},
      {"Dabcdefghijklmnop6500", "Dxx, Temperature:"},
      {"D6500", "Dxx, Temperature:"},
  };
  KvMeasureConditions conditions;
  // F4 differs from the default D65, so the check after each refusal can tell an untouched set
  // from one that was reset to its defaults.
  conditions.SetMeasureCondition(KeyIllumination, "F4");
  for (const auto& r : refused) {
    try {
      conditions.SetMeasureCondition(KeyIllumination, r.text);
      ADD_FAILURE() << r.text << " accepted";
    } catch (const InvalidArgumentException& e) {
      const std::string message = e.what();
      // Position 0 means that the message begins with the refused text, not merely that it
      // contains it.
      EXPECT_EQ(0u, message.find(std::string(r.text) + " is not a valid illuminationtype")) << message;
      EXPECT_NE(std::string::npos, message.find(r.reason)) << message;
    }
    EXPECT_EQ(conditions.GetMeasureCondition(KeyIllumination), "F4") << r.text;
  }
  // Both ends of each range are inclusive: 4000 is accepted where 3999 fails, and 25000 where
  // 25001 fails.
  for (const char* text : {"F1", "F12", "Dxx, Temperature:4000", "Dxx, Temperature:25000"}) {
    conditions.SetMeasureCondition(KeyIllumination, text);
    EXPECT_EQ(conditions.GetMeasureCondition(KeyIllumination), text);
  }
}

// Both sets can be built without error, so the calculator has to detect them when it weighs a
// spectrum. It must throw rather than return a vector computed from a missing white or
// temperature.
TEST(MeasureConditions, IlluminationsWithoutPowerOrTemperatureAreRefusedBeforeWeighing) {
  // An all-zero user illuminant has no white to normalise to.
  KvMeasureConditions user;
  user.SetMeasureCondition(KeyIllumination, "Userdefined");
  user.SetUserdefinedIllumination(Norvane::Utilities::Tools::SmartPointer<KvSpectrum>(
      new KvSpectrum(std::vector<float>(KvSpectrum::Size, 0.0f), KvMeasureConditions())));
  // A daylight illumination set without its text has no temperature.
  KvMeasureConditions daylight;
  daylight.SetIllumination(Internals::KvIllumination(IlluminationDxx));
  // The sample is a flat, non-zero spectrum, so a refusal can only come from the illumination and
  // not from the sample.
  const KvSpectrum grey(std::vector<float>(KvSpectrum::Size, 0.5f), KvMeasureConditions());
  const Internals::OchraCalculator calculator;
  for (const KvMeasureConditions* conditions : {&user, &daylight}) {
    try {
      KvColorVector xyz;
      calculator.GetVector_CIEXYZ(grey, *conditions, xyz);
      ADD_FAILURE() << "weighed to " << xyz[0] << " " << xyz[1] << " " << xyz[2];
    } catch (const InvalidArgumentException& e) {
      EXPECT_NE(std::string(e.what()), "");
    }
  }
}

// An unknown value normally throws, but the last cases show where the rules differ by key: an
// unknown wavelength limit is ignored, and some values outside the selectable list are accepted.
TEST(MeasureConditions, ValuesOutsideTheVocabularyAreRejected) {
  KvMeasureConditions conditions;
  try {
    conditions.SetMeasureCondition(KeyFilter, "Dusty");
    FAIL();
  } catch (const OchraException& e) {
    EXPECT_STREQ(e.what(), "Dusty is not a valid whitespacetype");
    EXPECT_GE(e.GetTrace().size(), 3u);  // raised, translator handler, condition-set handler
  }
  // "Undefined" ends the selectable lists, yet it is a valid value to set and maps to its own
  // enumerator.
  conditions.SetMeasureCondition(KeyFilter, "Undefined");
  EXPECT_EQ(conditions.GetPhysicalFilter(), PhysicalFilterUndefined);
  // Matching is exact: neither a difference in case nor a trailing blank is forgiven.
  EXPECT_THROW(conditions.SetMeasureCondition(KeyObserver, "twodegree"), OchraException);
  EXPECT_THROW(conditions.SetMeasureCondition(KeyType, "CIELab "), OchraException);
  // This call does not throw. The text is not taken over and the limit stays at 730nm, so a caller
  // has to read the value back to notice.
  conditions.SetMeasureCondition(KeyWavelengthSpectrumMax, "999nm");
  EXPECT_EQ(conditions.GetMeasureCondition(KeyWavelengthSpectrumMax), "730nm");
  // ANSIE is missing from DensityStandardList but is still accepted and read back.
  conditions.SetMeasureCondition(KeyDensityStandard, "ANSIE");
  EXPECT_EQ(conditions.GetMeasureCondition(KeyDensityStandard), "ANSIE");
}

// A key outside the vocabulary can be set only while CustomCondition is "Enable"; before that, the
// error names the key.
TEST(MeasureConditions, CustomKeysNeedTheSwitch) {
  KvMeasureConditions conditions;
  try {
    conditions.SetMeasureCondition("Lamp", "Halogen");
    FAIL();
  } catch (const OchraException& e) {
    EXPECT_STREQ(e.what(), "Modification not supported for key: Lamp");
  }
  conditions.SetMeasureCondition("CustomCondition", "Enable");
  conditions.SetMeasureCondition("Lamp", "Halogen");
  EXPECT_EQ(conditions.GetMeasureCondition("Lamp"), "Halogen");
  EXPECT_EQ(conditions.GetMeasureCondition("CustomCondition"), "Enable");
  EXPECT_EQ(conditions, KvMeasureConditions());  // custom conditions take no part
  // Switching off hides the stored value as well as blocking new ones: Lamp reads "Undefined"
  // although it was set to Halogen.
  conditions.SetMeasureCondition("CustomCondition", "Disable");
  EXPECT_EQ(conditions.GetMeasureCondition("Lamp"), "Undefined");
  EXPECT_THROW(conditions.SetMeasureCondition("Lamp", "LED"), OchraException);
}

TEST(MeasureConditions, EqualityAndTheUserDefinedSpectrum) {
  KvMeasureConditions a;
  KvMeasureConditions b;
  EXPECT_EQ(a, b);
  b.SetMeasureCondition(KeyObserver, "TenDegree");
  EXPECT_NE(a, b);

  EXPECT_THROW(a.GetUserdefinedIllumination(), NullPointerException);
  a.SetMeasureCondition(KeyIllumination, "Userdefined");
  a.SetUserdefinedIllumination(Norvane::Utilities::Tools::SmartPointer<KvSpectrum>(new KvSpectrum()));
  // The copy shares the spectrum instead of cloning it. The count of 2 is one owner in a and one
  // in copy, so a getter that handed out a counted pointer by value would make it 3.
  const KvMeasureConditions copy(a);
  EXPECT_EQ(copy, a);
  EXPECT_EQ(a.GetUserdefinedIlluminationPointer().UseCount(), 2);
  // Setting "Userdefined" again keeps the attached spectrum, while changing to another
  // illumination such as D50 releases it.
  a.SetMeasureCondition(KeyIllumination, "Userdefined");
  EXPECT_FALSE(a.GetUserdefinedIlluminationPointer().IsNull());
  a.SetMeasureCondition(KeyIllumination, "D50");
  EXPECT_TRUE(a.GetUserdefinedIlluminationPointer().IsNull());
}

TEST(MeasureConditions, FirstConstructionIsSafeOnManyThreadsAndResetsTheDensityCalibration) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back([] { KvMeasureConditions conditions; });
  for (auto& thread : threads) thread.join();
  // CMYK has four channels and a delta name for each, which makes 8; the closing "Undefined" is
  // not counted.
  const auto* types = KvMeasureConditions::Initialisator::Instance().GetTypes("ColorSpaceDescription.CMYK");
  ASSERT_NE(types, nullptr);
  EXPECT_EQ(types->size(), 8u);
  EXPECT_EQ(KvMeasureConditions::Initialisator::Instance().GetTypes(KeyFilter)->size(), 7u);
  for (int i = 0; i < Internals::DensityCalibrationRows; ++i) {
    for (int j = 0; j < Internals::DensityCalibrationColumns; ++j) {
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Internals::GetDensityCalibrationFactors(i, j)[k], 1.0f);
        EXPECT_EQ(Internals::GetDensityCalibrationOffsets(i, j)[k], 0.0f);
      }
    }
  }
}

TEST(ColorVector, ValuesLengthAndConditions) {
  KvColorVector v(50, 10, -20, KvMeasureConditions());
  EXPECT_EQ(v[3], 0.0f);
  // The length is the Euclidean norm: 50² + 10² + 20² = 3000.
  EXPECT_DOUBLE_EQ(v.GetLength(), std::sqrt(3000.0));
  KvColorVector zero(v);
  zero -= v;
  EXPECT_EQ(zero.GetLength(), 0.0);
  KvMeasureConditions polarised;
  polarised.SetMeasureCondition(KeyFilter, "Polarizer");
  KvMeasureConditions second;
  second.SetMeasureCondition(KeyObserver, "TenDegree");
  // The two arguments are merged, not applied one over the other. The filter comes from the first
  // set although the second holds the default "No", and the observer comes from the second
  // although the first holds "TwoDegree".
  v.SetMeasureConditions(polarised, second);
  EXPECT_EQ(v.GetMeasureConditions().GetMeasureCondition(KeyFilter), "Polarizer");
  EXPECT_EQ(v.GetMeasureConditions().GetMeasureCondition(KeyObserver), "TenDegree");
}

TEST(Spectrum, EqualityIsExact) {
  KvSpectrum a;
  KvSpectrum b;
  EXPECT_EQ(a, b);
  // This is the smallest positive float, so a comparison with even a tiny tolerance would call the
  // two spectra equal.
  b[7] = std::nextafter(0.0f, 1.0f);
  EXPECT_FALSE(a == b);
  EXPECT_EQ(KvSpectrum(b), b);
  Internals::KvSample empty;
  // On failure the output spectrum must stay as it was. The non-zero value in b[7] acts as a
  // marker that would vanish if the call cleared or overwrote it.
  EXPECT_FALSE(empty.GetSpectrum(KvMeasureConditions(), b));
  EXPECT_NE(b[7], 0.0f);
  EXPECT_FALSE(Internals::BaseCalculator::GetSpecBasedToPapWhite(b));
  EXPECT_NE(b[7], 0.0f);
}

}  // namespace
