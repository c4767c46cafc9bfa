// The settings nodes of an ink set: written into a profile's parameter
// tag and read back by the ink set's own readers of the measurement-file
// keywords.
#include "engine/printer/multicolor_settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "colorlib/icc/profile.h"
#include "colorlib/icc/tag_text.h"
#include "colorlib/separation/ink_table.h"
#include "framework/core/memory.h"
#include "framework/core/property_text.h"

namespace {

// The tests write ink sets into property trees and check the result key by key, or read it back
// through the ink set's own readers. The round trip runs from a TColorantList to a tree, into a
// profile's 'Pmtr' text tag, out into a second tree, and as text into a new list. TextOf provides
// that text, and Item reads single entries. The remaining tests look at which entries appear for a
// kind of ink set, an ink control value or a writer flag, and several reuse one tree so that
// leftovers from an earlier write would show.
struct TreeDeleter {
  void operator()(QsaPropertyTree* tree) const { QsaDisposePropertyTree(tree, true); }
};
using Tree = std::unique_ptr<QsaPropertyTree, TreeDeleter>;

// A missing tree or a failed write gives an empty string. The writer allocates the text, so it is
// copied and then freed here.
std::string TextOf(const QsaPropertyTree* tree) {
  char* text = nullptr;
  if (!tree || QsaWritePropertyTreeToMemory(tree, &text) != kQsaOk) return {};
  std::string result(text);
  QsaFreeMemory(text);
  return result;
}

// Two different markers tell a missing entry from a missing tree in a failure message.
std::string Item(const QsaPropertyTree* tree, const char* name) {
  return tree ? QsaGetStringProperty(tree, name, "<none>") : "<no tree>";
}

// A six-ink n-colour set: named inks with spectra, one ink known only by
// its Lab colour, priorities and limits, a gradation, a disabled ink and a
// print order.
void MakeSixInkSet(TColorantList* list) {
  list->SetColorSpace(QsaStringToSignature("6CLR"));
  list->SetInkControl(2);
  list->SetTotalInkLimitValue(320);
  const char* inks[] = {"Cyan", "Magenta", "Yellow", "Black", "Red"};
  for (int16_t i = 0; i < 5; ++i) {
    list->SetChannelName(i, inks[i]);
    list->SetInkSpectrum(i, QsaFindBuiltinInk(inks[i]).spectrum);
    list->SetInkPriority(i, 0.5 + i);
    // The limits run from 80 to 84, so a mix-up of channels on reading would be noticed.
    list->SetIndividualInkLimit(i, 80 + i);
  }
  // The last value has more digits than the text keeps, which makes the rounding visible. This
  // sixth ink gets neither a name nor a spectrum.
  const double lab[10] = {50, -3.25, 12.345678};
  list->SetInkLab(5, lab);
  list->SetInkActive(3, false);
  const int16_t order[6] = {1, 0, 2, 3, 5, 4};
  list->SetInkSequence(order);
  const double points[3] = {0, 50, 100}, coverages[3] = {0, 62.5, 100};
  list->GetColorant(4)->GetGradation().Set(3, points, coverages);
  // The quotes do not survive the round trip: the name comes back as "Gloss A".
  list->Paper().SetPaperName("Gloss 'A'");
}

}  // namespace

TEST(MulticolorSettings, RoundTripThroughTheParameterTag) {
  TColorantList written;
  MakeSixInkSet(&written);
  Tree tree(QsaNewPropertyTree());
  ASSERT_EQ(QsaWriteColorantListOptions(written, tree.get()), kQsaOk);

  QsaProfileRec* profile = nullptr;
  ASSERT_EQ(QsaICCNewProfile(&profile, nullptr), kQsaOk);
  ASSERT_EQ(QsaICCSetTextTagFromSettings(tree.get(), profile, QsaFourCC("Pmtr")), kQsaOk);
  Tree stored(QsaNewPropertyTree());
  ASSERT_EQ(QsaICCGetSettingsFromTextTag(stored.get(), profile, QsaFourCC("Pmtr")), kQsaOk);
  // The settings have been copied into the second tree, so the profile is no longer needed.
  QsaICCFreeProfile(profile);

  TColorantList read;
  read.SetColorSpace(QsaStringToSignature("6CLR"));
  read.ReadOptions(TextOf(stored.get()).c_str());
  EXPECT_EQ(Item(stored.get(), "ColorDataType"), "6CLR");
  EXPECT_EQ(read.GetTotalInkLimitSetting(), written.GetTotalInkLimit());
  EXPECT_EQ(read.GetInkControl(), 2);
  EXPECT_STREQ(read.Paper().PaperName(), "Gloss A");
  ASSERT_TRUE(read.Paper().HasPaperSpectrum());
  for (int i = 0; i < kQsaSpectrumBands; ++i)
    EXPECT_DOUBLE_EQ(read.Paper().PaperSpectrum()[i], written.Paper().PaperSpectrum()[i]);

  for (int16_t i = 0; i < 6; ++i) {
    char key[32];
    // Keys count from 1 with at least two digits: colorant 4 is stored under "QSAMCCHANNEL05".
    std::snprintf(key, sizeof key, "QSAMCCHANNEL%.2d", i + 1);
    const QsaPropertyTree* channel = QsaGetSubTree(stored.get(), key);
    ASSERT_NE(channel, nullptr) << key;
    // A channel's sub-tree is turned into text of its own, because the reader takes the settings
    // of a single channel.
    ASSERT_EQ(read.GetColorant(i)->ReadChannelSettings(TextOf(channel).c_str()), kQsaOk) << key;
    const TColorant &in = written.Colorant(i), &out = read.Colorant(i);
    EXPECT_STREQ(out.InkName(), in.InkName()) << key;
    EXPECT_EQ(out.InkPriority(), in.InkPriority()) << key;
    EXPECT_EQ(out.IndividualInkLimit(), in.IndividualInkLimit()) << key;
    // The default -1 equals neither true nor false, so a missing entry fails for every ink. Ink 3
    // is the disabled one.
    EXPECT_EQ(QsaGetBoolProperty(channel, "IsEnabled", -1), i != 3) << key;
    EXPECT_EQ(QsaGetIntegerProperty(channel, "ColorantOrderPosition", -1), in.Position()) << key;
    double labIn[10], labOut[10];
    in.GetLab(labIn, 0);
    out.GetLab(labOut, 0);
    // Six significant digits turn 12.345678 into 12.3457, an error of 2.2e-5 that stays below the
    // tolerance.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(labOut[c], labIn[c], 5e-5) << key;  // six digits
  }
  const QsaPropertyTree* gradation = QsaGetSubTree(stored.get(), "QSAMCCHANNEL05");
  EXPECT_EQ(QsaGetDoubleProperty(gradation, "GradationSamplingPointsCount", 0), 3);
  // Points are numbered from 0, unlike the channels: "1" is the middle point with its coverage of
  // 62.5.
  EXPECT_EQ(Item(QsaGetSubTree(gradation, "GradationInkCoverages"), "1"), "62.5");
  EXPECT_EQ(Item(QsaGetSubTree(gradation, "GradationSamplingPoints"), "2"), "100");
}

TEST(MulticolorSettings, WhatEachKindOfSetWrites) {
  const struct {
    const char* code;
    // The columns tell whether the separation options, the total limit with the ink control, and
    // the paper name with the channel sub-trees are expected. Plain CMYK gets the first group
    // alone.
    bool separation, limit, channels;
  } cases[] = {
      {"RGB ", false, false, false},
      {"CMY ", false, false, false},
      {"CMYK", true, false, false},
      {"Hexa", true, true, true},
      {"ACLR", true, true, true},
  };
  for (const auto& c : cases) {
    TColorantList list;
    list.SetColorSpace(QsaStringToSignature(c.code));
    Tree tree(QsaNewPropertyTree());
    ASSERT_EQ(QsaWriteColorantListOptions(list, tree.get()), kQsaOk) << c.code;
    EXPECT_TRUE(QsaHasProperty(tree.get(), "ColorDataType")) << c.code;
    EXPECT_EQ(QsaGetSubTree(tree.get(), "CmykSeparationOptions") != nullptr, c.separation) << c.code;
    EXPECT_EQ(QsaHasProperty(tree.get(), "TotalInkLimit"), c.limit) << c.code;
    EXPECT_EQ(QsaHasProperty(tree.get(), "InkControl"), c.limit) << c.code;
    EXPECT_EQ(QsaHasProperty(tree.get(), "PaperName"), c.channels) << c.code;
    EXPECT_EQ(QsaGetSubTree(tree.get(), "QSAMCCHANNEL01") != nullptr, c.channels) << c.code;
  }
  // Ten channels: the last sub-tree is "QSAMCCHANNEL10"; no ink control 3,
  // so no light sub-trees.
  TColorantList ten;
  ten.SetColorSpace(QsaStringToSignature("ACLR"));
  Tree tree(QsaNewPropertyTree());
  ASSERT_EQ(QsaWriteColorantListOptions(ten, tree.get()), kQsaOk);
  EXPECT_NE(QsaGetSubTree(tree.get(), "QSAMCCHANNEL10"), nullptr);
  EXPECT_EQ(QsaGetSubTree(tree.get(), "QSAMCCHANNEL11"), nullptr);
  EXPECT_EQ(QsaGetSubTree(tree.get(), "MinMetamerismLight01"), nullptr);
  // The same tree is written again, so the light sub-trees that were absent above must come from
  // ink control 3.
  ten.SetInkControl(3);
  ASSERT_EQ(QsaWriteColorantListOptions(ten, tree.get()), kQsaOk);
  EXPECT_EQ(Item(QsaGetSubTree(tree.get(), "MinMetamerismLight02"), "InkName"), "TL84");
}

TEST(MulticolorSettings, SeparationChannelsKeepNoLimitOfTheirOwn) {
  TColorantList hexa;
  hexa.SetColorSpace(QsaStringToSignature("Hexa"));  // CMYK separation of channels 1..4
  Tree tree(QsaNewPropertyTree());
  ASSERT_EQ(QsaWriteColorantListOptions(hexa, tree.get()), kQsaOk);
  for (int channel = 1; channel <= 6; ++channel) {
    char key[32];
    std::snprintf(key, sizeof key, "QSAMCCHANNEL%.2d", channel);
    // Channels 1 to 4 take their amounts from the separation, so just 5 and 6 carry a limit.
    EXPECT_EQ(QsaHasProperty(QsaGetSubTree(tree.get(), key), "IndividualInkLimit"), channel > 4) << key;
    EXPECT_FALSE(QsaHasProperty(QsaGetSubTree(tree.get(), key), "InkPriority")) << key;  // ink control 0
  }
  // A colorant of no list writes its limit and priority.
  TColorant loose;
  // 140 is above full tone and is written as 100, as the check below shows.
  loose.SetIndividualInkLimit(140);
  // The tree still holds the channels written above, where channel 1 had neither limit nor
  // priority. Finding both now shows that the loose colorant was written there.
  ASSERT_EQ(QsaWriteColorantOptions(loose, tree.get()), kQsaOk);
  EXPECT_EQ(QsaGetDoubleProperty(QsaGetSubTree(tree.get(), "QSAMCCHANNEL01"), "IndividualInkLimit", 0), 100);
  EXPECT_TRUE(QsaHasProperty(QsaGetSubTree(tree.get(), "QSAMCCHANNEL01"), "InkPriority"));
}

TEST(MulticolorSettings, NamesEncodingsAndBrighteners) {
  Tree tree(QsaNewPropertyTree());
  spectralInk ink;
  // \xfc is the u umlaut in the Windows Latin code page. The escape ends before the n because n is
  // not a hexadecimal digit.
  ink.SetInkName("Gr\xfcn");
  ASSERT_EQ(QsaWriteInkOptions(ink, tree.get(), true, false, false, false), kQsaOk);
  EXPECT_EQ(Item(tree.get(), "InkNameEncoding"), "WinAnsi");
  EXPECT_FALSE(QsaHasProperty(tree.get(), "BrightenerMightBePresent"));  // the default, set
  ink.SetInkName("Green");
  // 0 differs from the default and is therefore written out.
  ink.SetBrightener(0);
  ASSERT_EQ(QsaWriteInkOptions(ink, tree.get(), true, false, false, false), kQsaOk);
  EXPECT_FALSE(QsaHasProperty(tree.get(), "InkNameEncoding"));  // an older encoding removed
  EXPECT_EQ(QsaGetBoolProperty(tree.get(), "BrightenerMightBePresent", -1), 0);
  ink.SetBrightener(1);
  // The tree still holds the 0 of the previous call, so reading 1 shows that this call wrote the
  // value although it is the default.
  ASSERT_EQ(QsaWriteInkOptions(ink, tree.get(), false, false, false, true), kQsaOk);
  EXPECT_EQ(QsaGetBoolProperty(tree.get(), "BrightenerMightBePresent", -1), 1);
}

TEST(MulticolorSettings, FormatValues) {
  const struct {
    double values[10];
    const char* space;
    int width;
    size_t size;
    const char* text;
  } cases[] = {
      {{50, -3.25, 12.345678}, "Lab ", 4, 5000, "50 -3.25 12.3457"},
      {{1, 2, 3, 4}, "CMYK", 8, 5000, "1 2 3 4"},
      {{50, -3.25, 12.345678}, "Lab ", 4, 8, "50 -3.2"},
  };
  for (const auto& c : cases) {
    // The old content is longer than some results, so a missing terminator would show in the
    // comparison.
    char out[5000] = "untouched";
    QsaFormatValues(c.values, QsaStringToSignature(c.space), out, c.size, c.width);
    EXPECT_STREQ(out, c.text);
  }
  char out[8] = "same";
  // Null values leave the buffer as it was, without even emptying it.
  QsaFormatValues(nullptr, kQsaSigLab, out, sizeof out, 4);
  EXPECT_STREQ(out, "same");
}
