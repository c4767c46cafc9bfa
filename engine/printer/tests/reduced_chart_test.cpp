// The reduced test chart: its built-in tables, the override files and the
// check of a printed chart.
#include "engine/printer/reduced_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/system_services.h"

namespace {

// A printed chart that measured exactly like the chart's reference.
struct PrintedChart {
  // The two sets run in parallel: patch i of lab is the colour measured on the patch whose device
  // values are patch i of device. A change made to one set does not touch the other, so a case can
  // put a single side out of step.
  QsaMeasDataPtr device;
  QsaMeasDataPtr lab;
  // Fills both sets from the built-in table, not from the working table that QsaReducedChartTable
  // returns. A case that edits the working table therefore changes what the check expects but not
  // what this chart holds.
  explicit PrintedChart(int channels, int count = kQsaReducedChartPatches)
      : device(QsaMeasDataNew(channels == 3 ? kQsaSigRGB : kQsaSigCMYK, count, 0)),
        lab(QsaMeasDataNew(kQsaSigLab, count, 0)) {
    const QsaReducedChartEntry* chart = QsaBuiltInReducedChart(channels);
    for (int i = 0; i < count; ++i) {
      // The index wraps round, so a chart longer than the table repeats it from the start instead
      // of reading past its end: with count 46, patch 45 is entry 0 again.
      const QsaReducedChartEntry& entry = chart[i % kQsaReducedChartPatches];
      // Patches are handed over as ten values; the braces name the leading ones and the language
      // sets the rest to zero.
      const double device10[10] = {entry.device[0], entry.device[1], entry.device[2], entry.device[3]};
      const double lab10[10] = {entry.reference[0], entry.reference[1], entry.reference[2]};
      QsaMeasDataSetPatch(device.get(), i, device10);
      QsaMeasDataSetPatch(lab.get(), i, lab10);
    }
  }
  // Reads the whole patch, replaces one channel and writes it back, so the other channels keep
  // their values.
  void SetDevice(int index, int channel, double value) {
    double v[10];
    QsaMeasDataGetPatch(device.get(), index, v);
    v[channel] = value;
    QsaMeasDataSetPatch(device.get(), index, v);
  }
  void SetLab(int index, double l, double a, double b) {
    const double v[10] = {l, a, b};
    QsaMeasDataSetPatch(lab.get(), index, v);
  }
  // Moves the measured lightness, or the hue by degrees keeping the chroma.
  void ShiftL(int index, double by) {
    double v[10];
    QsaMeasDataGetPatch(lab.get(), index, v);
    SetLab(index, v[0] + by, v[1], v[2]);
  }
  // Works out the chroma as hypot(a*, b*) and places it again at the given angle. Lightness and
  // chroma stay as they were, so nothing but the hue can change the result of the check.
  void SetHue(int index, double degrees) {
    double v[10];
    QsaMeasDataGetPatch(lab.get(), index, v);
    const double c = std::hypot(v[1], v[2]);
    SetLab(index, v[0], c * std::cos(degrees * kQsaPi / 180), c * std::sin(degrees * kQsaPi / 180));
  }
  // Hue in degrees from atan2, so in the range -180 to 180 and not 0 to 360. The cases add an
  // offset to it and pass the sum to SetHue, where the cosine and sine make any full turn
  // irrelevant.
  double Hue(int index) const {
    double v[10];
    QsaMeasDataGetPatch(lab.get(), index, v);
    return std::atan2(v[2], v[1]) * 180 / kQsaPi;
  }
};

// Restores the process-wide tables after a case that changes them.
class ReducedChart : public ::testing::Test {
 protected:
  // Copies the built-in RGB and CMYK tables back over the working ones. GoogleTest runs this after
  // a fatal assertion as well, so a case that stops half way does not leave its edits to the next
  // one.
  void TearDown() override {
    for (int channels : {3, 4})
      std::copy(QsaBuiltInReducedChart(channels), QsaBuiltInReducedChart(channels) + kQsaReducedChartPatches,
                QsaReducedChartTable(channels));
  }
};

// Entries used below (RGB): 1 (128, 0, 0) L* 34.77, 2 (0, 0, 128) L* 21.7,
// 4 (255, 255, 0) L* 91.16, 5 (204, 255, 255), 11 the paper, 19 grey 128,
// 20 (0, 255, 128), 30 (255, 0, 128) at hue 1.6 degrees.  CMYK: 10 K 62,
// 24 the paper, 31 (100, 0, 0, 0).
struct CheckCase {
  // Printed when the expectation fails, since the loop over the cases shares one line of code.
  const char* name;
  int channels;
  // Applied to a freshly built chart, so the result comes from this one change.
  std::function<void(PrintedChart&)> change;
  int16_t result;
};

TEST_F(ReducedChart, CheckReachesEachResult) {
  // Most limits are bracketed by a value on either side. Entry 4 has the reference L* 91.16: 54.9
  // lower still passes, 55 lower is rejected. Entries 2 and 4, at L* 21.7 and 91.16, pass with the
  // hue turned by 180 degrees, while entry 1 at 34.77 is rejected at 91. Entry 30 moves from 1.6
  // to -10 degrees, a step of 11.6 that would look like 348.4 if the angles were subtracted on a 0
  // to 360 scale.
  const std::vector<CheckCase> cases = {
      {"rgb as printed", 3, [](PrintedChart&) {}, kQsaChartPassed},
      {"cmyk as printed", 4, [](PrintedChart&) {}, kQsaChartPassed},
      {"device value 0.09 off", 3, [](PrintedChart& c) { c.SetDevice(1, 0, 128.09); }, kQsaChartPassed},
      {"device value 0.1 off", 3, [](PrintedChart& c) { c.SetDevice(1, 0, 128.1); }, kQsaChartRejected},
      {"cmyk value 0.09 off", 4, [](PrintedChart& c) { c.SetDevice(31, 0, 99.91); }, kQsaChartPassed},
      {"cmyk value 0.1 off", 4, [](PrintedChart& c) { c.SetDevice(31, 3, 0.1); }, kQsaChartRejected},
      {"paper L* 100", 4, [](PrintedChart& c) { c.SetLab(24, 100, 1.54, -5.72); }, kQsaChartPassed},
      {"paper L* 100.1", 4, [](PrintedChart& c) { c.SetLab(24, 100.1, 1.54, -5.72); }, kQsaChartRejected},
      {"lightness 54.9 off", 3, [](PrintedChart& c) { c.ShiftL(4, -54.9); }, kQsaChartPassed},
      {"lightness 55 off", 3, [](PrintedChart& c) { c.ShiftL(4, -55); }, kQsaChartRejected},
      {"grey with chroma 49", 3, [](PrintedChart& c) { c.SetLab(19, 62.5, 49, 0); }, kQsaChartPassed},
      {"grey with chroma 60", 3, [](PrintedChart& c) { c.SetLab(19, 62.5, 60, 0); }, kQsaChartRejected},
      {"heavy black with chroma 60", 4, [](PrintedChart& c) { c.SetLab(10, 57.42, 0, 60); }, kQsaChartRejected},
      {"hue 89 off", 3, [](PrintedChart& c) { c.SetHue(1, c.Hue(1) + 89); }, kQsaChartPassed},
      {"hue 91 off", 3, [](PrintedChart& c) { c.SetHue(1, c.Hue(1) + 91); }, kQsaChartRejected},
      {"dark patch of any hue", 3, [](PrintedChart& c) { c.SetHue(2, c.Hue(2) + 180); }, kQsaChartPassed},
      {"light patch of any hue", 3, [](PrintedChart& c) { c.SetHue(4, c.Hue(4) + 180); }, kQsaChartPassed},
      {"hue across 0 degrees", 3, [](PrintedChart& c) { c.SetHue(30, -10); }, kQsaChartPassed},
      {"blank after the paper", 3, [](PrintedChart& c) { c.SetLab(20, 94.98, -0.24, -3.83); }, kQsaChartBlankPatch},
      {"blank stops the check", 3,
       [](PrintedChart& c) {
         // Against the paper's 94.98, -0.24, -3.83 this is off by 0.52, 1.74 and 1.83, about 2.58
         // as a distance, and still counts as blank. The last case is off by 2.03 in b* alone and
         // does not. The expected results thus hold for a tolerance on the single coordinates, not
         // for one on the distance.
         c.SetLab(20, 95.5, 1.5, -2);
         // A wrong device value in a later patch, which would be rejected by itself. The blank
         // result shows that patch 20 settles the outcome before patch 30 can.
         c.SetDevice(30, 0, 17);
       },
       kQsaChartBlankPatch},
      {"blank before the paper", 3, [](PrintedChart& c) { c.SetLab(5, 94.98, -0.24, -3.83); }, kQsaChartPassed},
      {"colour not a number", 3, [](PrintedChart& c) { c.SetLab(4, std::nan(""), 0, 0); }, kQsaChartRejected},
      {"white patch unlike the paper", 3, [](PrintedChart& c) { c.SetLab(20, 94.98, -0.24, -1.8); },
       kQsaChartRejected},
  };
  for (const CheckCase& test : cases) {
    // A new chart for each case keeps the changes from adding up.
    PrintedChart chart(test.channels);
    test.change(chart);
    EXPECT_EQ(QsaCheckReducedChart(chart.device.get(), chart.lab.get()), test.result) << test.name;
  }
  // One patch fewer and one more than the table holds. The patches themselves are right, so the
  // count alone decides.
  for (int count : {44, 46}) {
    PrintedChart chart(3, count);
    EXPECT_EQ(QsaCheckReducedChart(chart.device.get(), chart.lab.get()), kQsaChartWrongPatchCount) << count;
  }
  // Each set is left out in turn while the other is complete, so a null pointer has its own result
  // and is not reported as a wrong count.
  PrintedChart chart(3);
  EXPECT_EQ(QsaCheckReducedChart(nullptr, chart.lab.get()), kQsaChartMissingSet);
  EXPECT_EQ(QsaCheckReducedChart(chart.device.get(), nullptr), kQsaChartMissingSet);
}

// A paper of L* 20 to 100 passes (against a dark paper reference at the
// low end, so that only the paper's own bounds decide).
TEST_F(ReducedChart, PaperLightnessBounds) {
  const struct {
    double paperL;
    int16_t result;
  } cases[] = {{19.9, kQsaChartRejected}, {20, kQsaChartPassed}, {100, kQsaChartPassed}, {100.1, kQsaChartRejected}};
  for (const auto& test : cases) {
    // The reference has to follow the paper, or the lightness limit of 55 would decide first: a
    // paper of 20 against 94.98 is 74.98 off and would be rejected for that. Against 25 it is 5
    // off, and 100 against 94.98 is 5.02 off, so both reach the paper's own bounds.
    QsaReducedChartTable(3)[11].reference[0] = test.paperL < 50 ? 25 : 94.98;
    PrintedChart chart(3);
    // Keeps the paper's usual a* and b*, so its lightness is the one thing that varies.
    chart.SetLab(11, test.paperL, -0.24, -3.83);
    EXPECT_EQ(QsaCheckReducedChart(chart.device.get(), chart.lab.get()), test.result) << test.paperL;
  }
}

// The reference lightness 30..80 (inclusive) decides whether the hue counts.
TEST_F(ReducedChart, HueCountsOnlyForMiddleReferenceLightness) {
  const struct {
    double referenceL;
    int16_t result;
  } cases[] = {{29.9, kQsaChartPassed}, {30, kQsaChartRejected}, {80, kQsaChartRejected}, {80.1, kQsaChartPassed}};
  for (const auto& test : cases) {
    // Edits the working table that the check compares with; the fixture puts it back afterwards.
    // The measured L* below is set to the same number, which makes the lightness difference zero
    // and leaves the hue to decide.
    QsaReducedChartTable(3)[1].reference[0] = test.referenceL;
    PrintedChart chart(3);
    chart.SetLab(1, test.referenceL, -43.8, -26.13);  // hue turned half way round
    EXPECT_EQ(QsaCheckReducedChart(chart.device.get(), chart.lab.get()), test.result) << test.referenceL;
  }
}

TEST(ReducedChartTables, FindEntryWithinATenth) {
  const QsaReducedChartEntry* rgb = QsaBuiltInReducedChart(3);
  const QsaReducedChartEntry* cmyk = QsaBuiltInReducedChart(4);
  const struct {
    const QsaReducedChartEntry* table;
    int dimensions;
    float values[4];
    // Position of the matching entry in the table, or -1 when no entry is close enough.
    int index;
  } cases[] = {
      {rgb, 3, {255, 255, 255, 0}, 11}, {rgb, 3, {153.09f, 153, 135.91f, 0}, 9}, {rgb, 3, {64.2f, 64, 64, 0}, -1},
      {rgb, 3, {0, 0, 0, 99}, 44},      {cmyk, 4, {0, 0, 0, 0}, 24},             {cmyk, 4, {87.06f, 0, 0, 0}, 5},
      {cmyk, 4, {0, 0, 0, 7.2f}, -1},   {cmyk, 4, {100, 0, 100, 100}, 32},
  };
  // With three dimensions the fourth value is ignored: 0, 0, 0, 99 still finds entry 44. The
  // tolerance applies to the channels one by one: 153.09 and 135.91 are both 0.09 off and match
  // entry 9, whereas 64.2 is 0.2 off and finds nothing.
  for (const auto& test : cases)
    EXPECT_EQ(QsaFindChartEntry(test.table, kQsaReducedChartPatches, test.dimensions, test.values), test.index)
        << test.values[0] << " " << test.values[1] << " " << test.values[2] << " " << test.values[3];
  // The RGB chart names every node of the 3 x 3 x 3 grid of 0, 128, 255.
  for (float r : {0, 128, 255})
    for (float g : {0, 128, 255})
      for (float b : {0, 128, 255}) {
        const float node[3] = {r, g, b};
        EXPECT_GE(QsaFindChartEntry(rgb, kQsaReducedChartPatches, 3, node), 0) << r << " " << g << " " << b;
      }
}

// One override line per entry, printed from the given chart.
std::string OverrideText(int channels, const QsaReducedChartEntry* chart, int lines) {
  // With fewer lines than the chart has entries, the text is a truncated file, which the cases use
  // as malformed input. %g writes six significant digits, so a value with more than that would not
  // survive the round trip.
  std::string text;
  char line[96];
  for (int i = 0; i < lines; ++i) {
    const double* d = chart[i].device;
    const double* r = chart[i].reference;
    if (channels == 3)
      std::snprintf(line, sizeof line, "%g %g %g %g %g %g\n", d[0], d[1], d[2], r[0], r[1], r[2]);
    else
      std::snprintf(line, sizeof line, "%g %g %g %g %g %g %g\n", d[0], d[1], d[2], d[3], r[0], r[1], r[2]);
    text += line;
  }
  return text;
}

TEST(ReducedChartTables, OverrideTextRoundTripAndMalformedTexts) {
  for (int channels : {3, 4}) {
    QsaReducedChartEntry read[kQsaReducedChartPatches] = {};
    const std::string text = OverrideText(channels, QsaBuiltInReducedChart(channels), kQsaReducedChartPatches);
    ASSERT_EQ(QsaParseReducedChartText(text.data(), text.size(), channels, read), kQsaOk);
    for (int i = 0; i < kQsaReducedChartPatches; ++i)
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(read[i].reference[c], QsaBuiltInReducedChart(channels)[i].reference[c], 1e-5);
    // This comparison is exact: 87.06 held as a float is 87.05999755859375, while 204 has an exact
    // float value.
    EXPECT_EQ(read[5].device[0], channels == 3 ? 204 : 87.0599975585937500);  // stored single precision
  }
  const std::string good = OverrideText(3, QsaBuiltInReducedChart(3), kQsaReducedChartPatches);
  // The faulty lines stand before a complete chart, so the line itself is refused and not a lack
  // of entries. The two long lines both take 60 characters with their line end, but hold 58 and 59
  // without it: the limit applies to the text before the carriage return. The accepted one also
  // shows that a 46th line does no harm. 1e40 is a valid double but beyond the range of a float.
  const struct {
    const char* name;
    std::string text;
    QsaStatus status;
  } cases[] = {
      {"44 lines", OverrideText(3, QsaBuiltInReducedChart(3), 44), kQsaUnreadableText},
      {"five numbers", "1 2 3 4 5\n" + good, kQsaUnreadableText},
      {"empty", "", kQsaUnreadableText},
      {"line that fits", std::string(47, ' ') + "1 2 3 4 5 6\r\n" + good, kQsaOk},
      {"line too long", std::string(48, ' ') + "1 2 3 4 5 6\n" + good, kQsaUnreadableText},
      {"not a number", "nan 0 0 50 0 0\n" + good, kQsaUnreadableText},
      {"out of range", "1e40 0 0 50 0 0\n" + good, kQsaUnreadableText},
      {"no end of line at the end", good.substr(0, good.size() - 1), kQsaOk},
  };
  for (const auto& test : cases) {
    QsaReducedChartEntry read[kQsaReducedChartPatches] = {};
    // A marker that no parsed line would put here. It has to survive a failure even in the 44-line
    // case, where every line read is valid, so the table may be filled only after the whole text
    // has been accepted.
    read[0].reference[0] = -1;
    EXPECT_EQ(QsaParseReducedChartText(test.text.data(), test.text.size(), 3, read), test.status) << test.name;
    if (test.status != kQsaOk) {
      EXPECT_EQ(read[0].reference[0], -1) << test.name << ": table left as it was";
    }
  }
}

// Returns void because ASSERT_EQ needs it. A failure leaves this helper but not the calling test,
// which goes on and fails at its next check.
void WriteFile(const std::string& path, const std::string& text) {
  ASSERT_EQ(QsaWriteTextFile(path.c_str(), text.c_str()), kQsaOk);
}

// An override file replaces the table for the rest of the process; a
// malformed one changes nothing.
TEST_F(ReducedChart, OverrideFileReplacesTheTable) {
  const std::string folder = ::testing::TempDir() + "reduced_chart_override";
  QsaCreateDirectory(folder.c_str());
  // A file left by an earlier run would be loaded by the next call, which is meant to find none.
  std::remove((folder + "/tccmyk34.txt").c_str());
  EXPECT_EQ(QsaLoadReducedChartOverride(folder.c_str(), 4), kQsaOk);  // no file: nothing changes
  std::vector<QsaReducedChartEntry> changed(QsaBuiltInReducedChart(4), QsaBuiltInReducedChart(4) + 45);
  // Two edits to one entry, so that a loaded file can be told from the built-in table.
  changed[7].device[1] = 80;
  changed[7].reference[0] = 50;
  WriteFile(folder + "/tccmyk34.txt", OverrideText(4, changed.data(), 45));
  ASSERT_EQ(QsaLoadReducedChartOverride(folder.c_str(), 4), kQsaOk);
  EXPECT_EQ(QsaReducedChartTable(4)[7].device[1], 80);
  EXPECT_EQ(QsaReducedChartTable(3)[7].device[1], 255);  // the RGB table is another file's

  // This file carries a new edit but is one line short. After the refusal entry 7 still has the 80
  // of the first file and entry 8 its old 0: the load neither applies part of a file nor falls
  // back to the built-in table.
  changed[8].device[0] = 33;
  WriteFile(folder + "/tccmyk34.txt", OverrideText(4, changed.data(), 44));
  EXPECT_EQ(QsaLoadReducedChartOverride(folder.c_str(), 4), kQsaUnreadableText);
  EXPECT_EQ(QsaReducedChartTable(4)[7].device[1], 80);
  EXPECT_EQ(QsaReducedChartTable(4)[8].device[0], 0);
  std::remove((folder + "/tccmyk34.txt").c_str());
}

// A chart file planted in the current directory does not redefine the
// chart: the check reads its override from the program's folder only.
TEST_F(ReducedChart, CheckIgnoresChartFilesInTheCurrentDirectory) {
  const std::string folder = ::testing::TempDir() + "reduced_chart_planted";
  QsaCreateDirectory(folder.c_str());
  std::vector<QsaReducedChartEntry> planted(QsaBuiltInReducedChart(3), QsaBuiltInReducedChart(3) + 45);
  // If this file were loaded, entry 1 would expect 17 where the printed chart has 128, and the
  // check would reject the chart.
  planted[1].device[0] = 17;
  WriteFile(folder + "/tcrgb45.txt", OverrideText(3, planted.data(), 45));
  WriteFile(folder + "/tccmyk34.txt", "broken\n");
  // The current directory belongs to the whole process, so it is remembered here and set back
  // before the test ends.
  char current[1024];
  ASSERT_EQ(QsaGetCurrentDirectory(current, sizeof current), kQsaOk);
  ASSERT_EQ(QsaSetCurrentDirectory(folder.c_str()), kQsaOk);
  for (int channels : {3, 4}) {
    PrintedChart chart(channels);
    EXPECT_EQ(QsaCheckReducedChart(chart.device.get(), chart.lab.get()), kQsaChartPassed) << channels;
  }
  QsaSetCurrentDirectory(current);
  // The check may pass for other reasons, so the table itself is examined too.
  EXPECT_EQ(QsaReducedChartTable(3)[1].device[0], 128);
}

}  // namespace
