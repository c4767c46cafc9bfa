/*
 * Checks the colorant list through its public methods, from a new list through colour spaces,
 * inks, backup and copying to measurement data sets and their keywords. Expected colours come from
 * the built-in ink table or are given as numbers. Each test builds its own lists, and within a
 * test the steps build on each other, so their order matters.
 */
#include "colorlib/separation/colorant_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "colorlib/separation/ink_table.h"
#include "colorlib/spaces/spectral.h"

namespace {

using MeasData = QsaMeasDataPtr;

// Returns a std::string so that EXPECT_EQ compares the text and not pointers.
std::string ChannelName(const TColorantList& list, int16_t index) {
  char text[80];
  list.GetChannelName(index, text, sizeof text);
  return text;
}

// A tolerance of 0 demands exactly equal values.
void ExpectLab(const double* actual, double l, double a, double b, double tolerance) {
  EXPECT_NEAR(actual[0], l, tolerance);
  EXPECT_NEAR(actual[1], a, tolerance);
  EXPECT_NEAR(actual[2], b, tolerance);
}

}  // namespace

TEST(ColorantList, NewList) {
  TColorantList list;
  EXPECT_EQ(list.GetTotalInkLimitSetting(), 600);
  EXPECT_EQ(list.UsesCMYKSeparation(), 0);
  EXPECT_EQ(list.GetInkControl(), 0);
  EXPECT_EQ(list.GetColorSpace(), 0x7FFFFFFFu);
  EXPECT_EQ(list.IsInkSet(), 1);

  // The record comes from the memory layer and owns its curve, so the pointer needs
  // QsaSeparationParamFree as deleter instead of delete.
  auto predefined = std::unique_ptr<QsaSeparationParam, void (*)(QsaSeparationParam*)>(QsaSeparationParamNew(),
                                                                                        QsaSeparationParamFree);
  // Preset 4 is GCR3 with start 40 and all limits 100, so both names should read
  // GCR3-40-100-100/100/100/100.
  QsaSeparationParamSetPredefined(predefined.get(), 4);
  char expected[64], name[64];
  QsaSeparationParamName(predefined.get(), expected, sizeof expected, true);
  list.GetSeparationName(name, sizeof name, true);
  EXPECT_STREQ(name, expected);

  EXPECT_STREQ(list.Paper().PaperName(), "ShinyWhite");
  double paper[3];
  list.Paper().GetPaperLab(paper);
  ExpectLab(paper, 100, 0, 0, 0.1);  // the white of the D50 table under the 2-degree observer

  double light[kQsaSpectrumBands];
  char lightName[16];
  ASSERT_EQ(list.GetLight(0, light, lightName, sizeof lightName), kQsaOk);
  EXPECT_STREQ(lightName, "D50");
  // Compared exactly, because the list should hand out the table value unchanged. Band 10 is 480
  // nm, and band 16 below is 540 nm.
  EXPECT_EQ(light[10], QsaIlluminantD50Spectrum[10]);
  ASSERT_EQ(list.GetLight(1, light, lightName, sizeof lightName), kQsaOk);
  EXPECT_STREQ(lightName, "TL84");
  EXPECT_EQ(light[16], 40.18);
  list.SetLight(5, nullptr, "Lamp 'A'");  // index held to 1; no spectrum
  EXPECT_EQ(list.GetLight(1, light, lightName, sizeof lightName), kQsaAnsweredNo);

  // Names count from 1 while indexes and positions count from 0.
  for (int16_t i = 0; i < kQsaMaxColorants; ++i) {
    EXPECT_EQ(ChannelName(list, i), "Channel " + std::to_string(i + 1));
    EXPECT_EQ(list.GetInkPosition(i), i);
  }
}

TEST(ColorantList, ColorSpacesInstallTheirInks) {
  TColorantList list;
  // The four process inks are followed directly by red, green and blue, although the built-in
  // table has the Hexachrome inks between them.
  list.SetColorSpace(QsaStringToSignature("C*R*"));
  ASSERT_EQ(list.GetInkCount(), 7);
  const char* names[] = {"Cyan", "Magenta", "Yellow", "Black", "Red", "Green", "Blue"};
  for (int16_t i = 0; i < 7; ++i) EXPECT_EQ(ChannelName(list, i), names[i]);
  EXPECT_EQ(list.UsesCMYKSeparation(), 1);
  EXPECT_TRUE(list.IsExtendedInkSet());
  EXPECT_FALSE(list.HasStandardInkSet());
  EXPECT_TRUE(list.AllInksHaveSpectra());

  // Switching the same list must replace all inks of the previous space, including the seventh.
  list.SetColorSpace(QsaStringToSignature("Hexa"));
  EXPECT_EQ(list.GetInkCount(), 6);
  EXPECT_EQ(ChannelName(list, 4), "Hexachrome Orange");
  EXPECT_TRUE(list.HasStandardInkSet());

  // Without a separation the RGB set is held to the sum of its own limits.
  list.SetColorSpace(kQsaSigRGB);
  EXPECT_EQ(list.UsesCMYKSeparation(), 0);
  EXPECT_EQ(list.GetMaxTotalInkLimit(), 300);
  EXPECT_EQ(list.GetMinTotalInkLimit(), 200);
  EXPECT_EQ(list.GetTotalInkLimit(), 300);

  // A space that only gives a number of channels brings no ink names, so the default channel names
  // return.
  list.SetColorSpace(QsaStringToSignature("6CLR"));
  EXPECT_TRUE(list.IsNColorSpace());
  EXPECT_EQ(list.GetInkCount(), 6);
  EXPECT_EQ(ChannelName(list, 0), "Channel 1");
}

TEST(ColorantList, InkColours) {
  TColorantList list;
  list.SetColorSpace(QsaStringToSignature("6CLR"));
  double lab[10];
  // An ink without colour data reads as mid grey, Lab 50, 0, 0.
  list.GetInkLab(3, lab, 0);
  ExpectLab(lab, 50, 0, 0, 0);
  EXPECT_TRUE(list.Colorant(3).IsDefault());
  // Changing just the limit ends the default state, but the colour below must stay the same grey.
  list.SetIndividualInkLimit(3, 70);
  EXPECT_FALSE(list.Colorant(3).IsDefault());
  list.GetInkLab(3, lab, 0);
  ExpectLab(lab, 50, 0, 0, 0);

  const double red[10] = {48, 70, 300};
  list.SetInkLab(1, red);
  list.GetInkLab(1, lab, 0);
  ExpectLab(lab, 48, 70, 128, 0);  // clipped to the Lab ranges

  list.SetInkSpectrum(2, QsaFindBuiltinInk("Cyan").spectrum);
  double exact[10];
  list.GetInkLab(2, exact, 0);
  // A step of 0.5 gives the same values as step 0, whereas 0.05 below cuts them to multiples of
  // the step.
  list.GetInkLab(2, lab, 0.5);
  ExpectLab(lab, exact[0], exact[1], exact[2], 0);
  list.GetInkLab(2, lab, 0.05);
  for (int i = 0; i < 3; ++i) {
    // Cut towards zero, not rounded: -12.37 would become -12.35. The difference therefore stays
    // below one step for either sign.
    EXPECT_NEAR(lab[i], 0.05 * std::trunc(exact[i] / 0.05), 1e-12);
    EXPECT_LT(std::fabs(lab[i] - exact[i]), 0.05);
  }
  double onBlack[10];
  // Only the ink's own spectrum was set, so the colour on black has no data and reads as zeros.
  list.GetInkOnBlackLab(2, onBlack);
  ExpectLab(onBlack, 0, 0, 0, 0);
  double spectrum[kQsaSpectrumBands];
  // Ink 4 was never given a spectrum, so the answer is no rather than an error.
  EXPECT_EQ(list.GetInkSpectrum(4, spectrum), kQsaAnsweredNo);
  EXPECT_EQ(list.GetInkSpectrum(2, spectrum), kQsaOk);
  EXPECT_EQ(spectrum[0], 0.1306);
}

TEST(ColorantList, PrioritiesPositionsAndBackup) {
  TColorantList list;
  list.SetColorSpace(QsaStringToSignature("C*RG"));
  // Inks 0 to 3 belong to the CMYK separation and share one priority, so setting it on ink 2
  // changes all four. Inks 4 and 5 each keep their own.
  list.SetInkPriority(2, 7);
  for (int16_t i = 0; i < 4; ++i) EXPECT_EQ(list.GetInkPriority(i), 7);
  list.SetInkPriority(5, 3);
  EXPECT_EQ(list.GetInkPriority(5), 3);
  EXPECT_EQ(list.GetInkPriority(4), 0);

  ASSERT_EQ(list.SwapInkPositions(0, 3), kQsaOk);
  EXPECT_EQ(list.FindInkByPosition(0), 3);
  EXPECT_EQ(list.FindInkByPosition(3), 0);
  // The set has six inks, so index 6 is the first one out of range.
  EXPECT_EQ(list.SwapInkPositions(0, 6), kQsaBadArgument);
  EXPECT_TRUE(list.IsSeparationChannel(3));
  EXPECT_FALSE(list.IsSeparationChannel(4));

  // The swap above is part of the backup; the new name and the disabled ink below are not. After
  // restoring, position 0 must still hold ink 3 while the other two changes are gone.
  ASSERT_EQ(list.SaveBackup(), kQsaOk);
  list.SetChannelName(4, "Rot \"warm\"");
  EXPECT_EQ(ChannelName(list, 4), "Rot warm");
  list.SetInkActive(5, false);
  EXPECT_EQ(list.GetActiveInkCount(), 5);
  list.RestoreBackup();
  EXPECT_EQ(ChannelName(list, 4), "Red");
  EXPECT_EQ(list.GetActiveInkCount(), 6);
  EXPECT_EQ(list.FindInkByPosition(0), 3);
  EXPECT_EQ(list.GetColorSpace(), QsaStringToSignature("C*RG"));
}

TEST(ColorantList, CMYKDataSetWithoutKeywords) {
  MeasData ds(QsaMeasDataNew(kQsaSigCMYK, 4, 2));
  ASSERT_TRUE(ds);
  TColorantList list;
  ASSERT_EQ(list.SetFromMeasData(ds.get()), kQsaOk);
  EXPECT_EQ(list.UsesCMYKSeparation(), 1);
  MeasData inks(list.GetInkDataSet());
  ASSERT_TRUE(inks);
  // Four inks plus the paper, which is the last patch.
  ASSERT_EQ(QsaMeasDataGetCount(inks.get()), 5);
  EXPECT_EQ(QsaMeasDataGetColorSpace(inks.get()), kQsaSigLab);
  for (int i = 0; i < 4; ++i) {
    double expected[10], patch[10];
    QsaSpectrumToColorOrDensity(QsaBuiltinInks[i].spectrum, kQsaSigLab, expected);
    ASSERT_EQ(QsaMeasDataGetPatch(inks.get(), i, patch), kQsaOk);
    ExpectLab(patch, expected[0], expected[1], expected[2], 1e-9);
  }
  double paper[10];
  QsaMeasDataGetPatch(inks.get(), 4, paper);
  double white[10];
  QsaSpectrumToColorOrDensity(QsaFindBuiltinInk("ShinyWhite").spectrum, kQsaSigLab, white);
  ExpectLab(paper, white[0], white[1], white[2], 1e-9);
  EXPECT_FALSE(QsaMeasDataHasInkOptions(ds.get()));
  // The list supplied an ink data set above, but this direct way gives null for data without ink
  // options.
  EXPECT_EQ(QsaMeasDataFromColorantList(ds.get()), nullptr);

  MeasData lab(QsaMeasDataNew(kQsaSigLab, 1, 1));
  // Lab patches are not ink amounts, so a list cannot be set from them.
  EXPECT_EQ(list.SetFromMeasData(lab.get()), kQsaNoConversion);
}

TEST(ColorantList, MulticolourKeywords) {
  MeasData ds(QsaMeasDataNew(QsaStringToSignature("6CLR"), 3, 1));
  ASSERT_TRUE(ds);
  // Numbers in keywords count from 1: light 02 is index 1 and channel 05 is index 4. Values appear
  // both with and without quotes, and both forms must be read.
  QsaMeasDataSetKeyword(ds.get(), "QSAMCOPTIONS",
                        "TotalInkLimit = '320'\nInkControl = 2\nPaperName = 'Gloss'\n"
                        "MinMetamerismLight02 = {\n\tInkName = 'F11'\n}\n");
  QsaMeasDataSetKeyword(ds.get(), "QSAMCCHANNEL05",
                        "InkName = 'Orange'\nLabFullToneColor = '60 50 70'\nIndividualInkLimit = '80'\n"
                        "InkPriority = '2'\n");
  QsaMeasDataSetKeyword(ds.get(), "QSAMCCHANNEL02", "IndividualInkLimit = '10'\nInkPriority = '4'\n");
  // SepID 5 is kQsaSepGCR2, and MaxK 90 replaces the default of 95.
  QsaMeasDataSetKeyword(ds.get(), "QSAMCCMYKSEPARATION",
                        "UseCMYKSep = true\nSeparation = {\n\tSepID = 5\n\tMaxK = '90'\n}\n");
  ASSERT_TRUE(QsaMeasDataHasInkOptions(ds.get()));

  TColorantList list;
  ASSERT_EQ(list.SetFromMeasData(ds.get()), kQsaOk);
  EXPECT_EQ(list.GetInkControl(), 2);
  EXPECT_EQ(list.GetTotalInkLimitSetting(), 320);
  EXPECT_STREQ(list.Paper().PaperName(), "Gloss");
  EXPECT_EQ(list.UsesCMYKSeparation(), 1);
  EXPECT_EQ(list.Separation()->type, kQsaSepGCR2);
  EXPECT_EQ(list.Separation()->maxK, 90);
  EXPECT_EQ(ChannelName(list, 4), "Orange");
  EXPECT_EQ(list.GetIndividualInkLimit(4), 80);
  EXPECT_EQ(list.GetInkPriority(4), 2);
  // Channel 2 is governed by the separation: its own limit is not read.
  EXPECT_EQ(list.GetIndividualInkLimit(1), 100);
  EXPECT_EQ(list.GetInkPriority(1), 4);
  char lightName[16];
  // The spectrum pointer may be null when just the name is wanted.
  EXPECT_EQ(list.GetLight(1, nullptr, lightName, sizeof lightName), kQsaOk);
  EXPECT_STREQ(lightName, "F11");

  MeasData inks(QsaMeasDataFromColorantList(ds.get()));
  ASSERT_TRUE(inks);
  // Six inks and the paper.
  ASSERT_EQ(QsaMeasDataGetCount(inks.get()), 7);
  double patch[10];
  QsaMeasDataGetPatch(inks.get(), 4, patch);
  ExpectLab(patch, 60, 50, 70, 1e-9);

  TColorantList copy;
  copy.CopyFrom(list);
  EXPECT_EQ(ChannelName(copy, 4), "Orange");
  EXPECT_EQ(copy.GetColorSpace(), list.GetColorSpace());
  // The copy's setting is the source's effective limit, not the source's own setting.
  EXPECT_EQ(copy.GetTotalInkLimitSetting(), list.GetTotalInkLimit());
  QsaSeparationParam* separation = QsaSeparationParamNew();
  copy.GetSeparation(separation);
  EXPECT_EQ(separation->maxK, 90);
  QsaSeparationParamFree(separation);
}

TEST(ColorantList, InkSequenceAndColorantOrder) {
  TColorantList list;
  list.SetColorSpace(QsaStringToSignature("C*RG"));  // six inks
  // Entry i is the print position of ink i: ink 0 prints last and ink 1 first.
  const int16_t order[6] = {5, 0, 1, 2, 3, 4};
  list.SetInkSequence(order);
  int16_t read[6] = {};
  list.GetInkSequence(read);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(read[i], order[i]);
  EXPECT_EQ(list.GetInkPosition(7), 7);  // beyond the ink count: its own index

  // Print order: ink 1, 2, 3, 4, 5, 0; ink 2 disabled, so the ranks count
  // only the five enabled inks and ink 2 is not listed.
  list.SetInkActive(2, false);
  int16_t ranks[kQsaMaxColorants] = {}, count = 0;
  list.BuildColorantOrder(ranks, &count);
  ASSERT_EQ(count, 5);
  // Leaving out ink 2 closes the gap in the print order 1, 3, 4, 5, 0, so ink 1 has rank 0, ink 3
  // rank 1 and ink 0 rank 4.
  const int16_t expected[5] = {4, 0, 1, 2, 3};  // inks 0, 1, 3, 4, 5
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ranks[i], expected[i]) << i;
}

TEST(ColorantList, ChannelNamesOfEnabledInks) {
  TColorantList list;
  list.SetColorSpace(QsaStringToSignature("3CLR"));
  list.SetChannelName(0, "Orange");
  list.SetChannelName(2, std::string(40, 'n').c_str());
  list.SetInkActive(1, false);
  char names[kQsaMaxColorants][32];
  // Filled with a visible character so that a missing terminator would show up as extra text.
  std::fill(&names[0][0], &names[0][0] + sizeof names, 'x');
  // The disabled ink is skipped without a gap, so names[1] belongs to ink 2.
  ASSERT_EQ(list.GetChannelNames(names), 2);
  EXPECT_STREQ(names[0], "Orange");
  EXPECT_EQ(std::string(names[1]), std::string(31, 'n'));  // cut, terminated
  // An empty name falls back to the default channel name.
  list.SetChannelName(0, "");
  list.GetChannelNames(names);
  EXPECT_STREQ(names[0], "Channel 1");
}

TEST(ColorantList, AssignFromGetColorantAndGradation) {
  TColorantList source, first, second;
  source.SetColorSpace(QsaStringToSignature("Hexa"));
  source.SetTotalInkLimitValue(280);
  const double points[3] = {0, 50, 100}, coverages[3] = {0, 60, 100};
  ASSERT_EQ(source.GetColorant(4)->GetGradation().Set(3, points, coverages), kQsaOk);
  // The inner call runs first and returns its list, so first is filled from second. Checking both
  // proves that nothing is lost in a second copy.
  first.AssignFrom(second.AssignFrom(source));
  for (TColorantList* list : {&first, &second}) {
    EXPECT_EQ(list->GetColorSpace(), source.GetColorSpace());
    EXPECT_EQ(list->GetTotalInkLimitSetting(), source.GetTotalInkLimit());
    const ColorantGradation& g = list->Colorant(4).GetGradation();
    EXPECT_EQ(g.GetCount(), 3);
    EXPECT_EQ(g.GetInkCoverage(1), 60);
    // Indexes outside the points are held to the first and the last one.
    EXPECT_EQ(g.GetSamplingPoint(-1), 0);
    EXPECT_EQ(g.GetSamplingPoint(3), 100);
  }
  EXPECT_EQ(source.GetColorant(-1), nullptr);
  EXPECT_EQ(source.GetColorant(kQsaMaxColorants), nullptr);
  // Index 9 lies beyond the six inks but within kQsaMaxColorants, so it still gives the stored
  // colorant.
  EXPECT_EQ(source.GetColorant(9), &source.Colorant(9));
  // The arrays hold just three values, so the excessive count must be refused before they are
  // read. The gradation then stays empty.
  EXPECT_EQ(source.GetColorant(0)->GetGradation().Set(kQsaGradationMaxPoints + 1, points, coverages),
            kQsaBadArgument);
  EXPECT_EQ(source.Colorant(0).GetGradation().GetCount(), 0);
}
