// Every shipped printer chart printed on the simulated press and swiped
// strip by strip with the simulated hand-held instrument (its scatter, and
// a hand that strays across 5 mm patches with a 4 mm spot), then given to
// the strip correlator with the chart's colours as the measuring page
// gives them.  The presses are the press model fitted to three published
// characterisations: coated paper (FOGRA39L, built in), uncoated paper
// (FOGRA29L) and newsprint (TR002), which print the same CMYK up to 31
// (CIE94) apart; the RGB chart goes to the press through an RGB printer's
// separation (lcms2, sRGB to Ghostscript's CMYK profile).  Every strip is
// recognised, either way round; patches read from the wrong places are
// not taken for a strip.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_loaders.h"
#include "colorlib/spaces/color_difference.h"
#include "outside/orvixio/simulated_sdk.h"
#include "wizard/print/tests/printed_chart_text.h"
#include "wizard/print/vx_print_prediction.h"
#include "wizard/print/vx_tarvik_correlator.h"

namespace fs = std::filesystem;

namespace {

using Lab = std::array<double, 3>;
using Swipe = std::vector<Lab>;

// The presses: "" is the built-in one.
const char* const kPresses[] = {"", "fogra29l_press.txt", "tr002_press.txt"};

// The chart's device values as CMYK on the press: an RGB chart through an
// RGB printer's separation.
QsaMeasDataPtr InksOf(const QsaMeasData* chart) {
  QsaMeasDataPtr inks(QsaMeasDataNew(kQsaSigCMYK, chart->count, chart->rowLength));
  if (chart->colorSpace == kQsaSigCMYK) {
    std::copy_n(chart->values, chart->count * chart->channels, inks->values);
    return inks;
  }
  cmsHPROFILE rgb = cmsOpenProfileFromFile("/usr/share/color/icc/sRGB.icc", "r");
  cmsHPROFILE cmyk = cmsOpenProfileFromFile("/usr/share/color/icc/ghostscript/default_cmyk.icc", "r");
  cmsHTRANSFORM separation =
      rgb && cmyk ? cmsCreateTransform(rgb, TYPE_RGB_DBL, cmyk, TYPE_CMYK_DBL, INTENT_PERCEPTUAL, 0) : nullptr;
  EXPECT_NE(separation, nullptr) << "sRGB.icc and Ghostscript's default_cmyk.icc";
  for (int32_t i = 0; separation && i < chart->count; ++i) {
    double in[3];
    for (int k = 0; k < 3; ++k) in[k] = chart->values[i * chart->channels + k] / 255.0;
    cmsDoTransform(separation, in, inks->values + i * inks->channels, 1);  // percentages
  }
  if (separation) cmsDeleteTransform(separation);
  if (rgb) cmsCloseProfile(rgb);
  if (cmyk) cmsCloseProfile(cmyk);
  return inks;
}

// One shipped chart printed on one press and swiped strip by strip: the
// instrument's readings of each strip, and the paper's colour.
struct PrintedSwipes {
  std::string name;
  QsaMeasDataPtr chart;     // the shipped reference
  QsaMeasDataPtr expected;  // its colours as the measuring page expects them
  std::vector<Swipe> strips;
  Lab paper{};
};

// The chart's device values in CMYK or RGB, as its file holds them.
QsaMeasDataPtr Load(const fs::path& path) {
  QsaMeasData* chart = nullptr;
  if (QsaMeasDataLoad(path.string().c_str(), kQsaSigCMYK, false, false, &chart) != kQsaOk) {
    EXPECT_EQ(QsaMeasDataLoad(path.string().c_str(), kQsaSigRGB, false, false, &chart), kQsaOk) << path;
  }
  return QsaMeasDataPtr(chart);
}

PrintedSwipes Print(const fs::path& reference, const char* press) {
  PrintedSwipes printed;
  printed.name = reference.filename().string() + " on " + (*press ? press : "the FOGRA39L press");
  printed.chart = Load(reference);
  const QsaMeasData* chart = printed.chart.get();
  if (!chart) return printed;
  printed.expected.reset(VxNewPrintedColours(chart));
  const fs::path sheet = fs::temp_directory_path() / ("strip_recognition_" + reference.stem().string() + ".txt");
  std::ofstream(sheet) << printer_test::PrintedChartText(InksOf(chart).get());
  OrvixIOSettings settings;
  std::string error;
  const std::string text = "devices = handheld; noise = 0.15; strip_error = 0.5; table_pitch = 5, 5; seed = 17; strip = " +
                           std::to_string(printer_test::PrintedStripLength(chart, false)) + "; chart = " +
                           sheet.string() + (*press ? "; printer = " + std::string(PRESS_FITS) + "/" + press : "");
  EXPECT_TRUE(OrvixIOParseSettings(text, &settings, &error)) << error;
  SimulatedSdk hand(settings);
  EXPECT_EQ(hand.SetOption("MeasurementMode", "ScanningReflectance"), 0);
  EXPECT_EQ(hand.Calibrate(), 0);
  EXPECT_EQ(hand.SetOption("ColorSpaceDescription.Type", "CIELab"), 0);
  for (int32_t strip = 0; strip < chart->rowLength; ++strip) {
    hand.PlaceHandHeld(0, strip);
    EXPECT_EQ(hand.TriggerMeasurement(), 0) << hand.GetOption("LastError");
    Swipe swipe;
    for (int32_t row = 0; row * chart->rowLength + strip < chart->count; ++row) {
      float lab[3];
      EXPECT_EQ(hand.GetTristimulus(lab, row), 0);
      swipe.push_back({lab[0], lab[1], lab[2]});
    }
    printed.strips.push_back(swipe);
  }
  hand.Chart().PatchLab(-1, printed.paper.data());
  fs::remove(sheet);
  return printed;
}

// Every shipped chart (the reference files beside the programs) on every
// press, printed and swiped once.
const std::vector<PrintedSwipes>& Swiped() {
  static const std::vector<PrintedSwipes> all = [] {
    std::vector<fs::path> charts;
    for (const auto& entry : fs::directory_iterator(PRINTER_REFERENCES)) charts.push_back(entry.path());
    std::sort(charts.begin(), charts.end());
    std::vector<PrintedSwipes> swiped;
    for (const char* press : kPresses)
      for (const fs::path& chart : charts) swiped.push_back(Print(chart, press));
    return swiped;
  }();
  return all;
}

struct Outcome {
  int32_t status;
  Swipe aligned;
  int32_t other, nearest;
};

Outcome Correlate(const Swipe& swipe, const QsaMeasData* expected, int32_t strip) {
  double samples[kVxMaxStripSamples][3] = {};
  for (size_t i = 0; i < swipe.size() && i < kVxMaxStripSamples; ++i) std::copy_n(swipe[i].data(), 3, samples[i]);
  int32_t count = int32_t(swipe.size());
  Outcome out{0, {}, -2, -2};
  out.status = TVxTarvikCorrelator().Correlate(samples, &count, expected, strip, &out.other, &out.nearest);
  for (int32_t i = 0; i < std::min(count, kVxMaxStripSamples); ++i)
    out.aligned.push_back({samples[i][0], samples[i][1], samples[i][2]});
  return out;
}

// Stored for some strip by the measuring page: aligned, or a whole other strip.
bool Taken(const Outcome& out) { return out.status == kVxStripAligned || (out.status == kVxStripOtherColumn && out.other >= 0); }

// The colours the correlator expects of a CMYK chart are those of a typical
// press: FOGRA39L's measurements of its own 1617 patches on coated paper
// lie near them (the plain conversion the page used before put them 15
// apart on average, 44 at worst).
TEST(StripRecognition, ExpectedColoursAreThoseOfATypicalPress) {
  QsaMeasData *cmyk = nullptr, *measured = nullptr;
  ASSERT_EQ(QsaMeasDataLoad(PRINTER_CHART, kQsaSigCMYK, false, false, &cmyk), kQsaOk);
  ASSERT_EQ(QsaMeasDataLoad(PRINTER_CHART, kQsaSigLab, false, false, &measured), kQsaOk);
  QsaMeasDataPtr cmykOwner(cmyk), measuredOwner(measured), expected(VxNewPrintedColours(cmyk));
  ASSERT_TRUE(expected);
  ASSERT_EQ(expected->count, measured->count);
  double sum = 0, worst = 0;
  for (int32_t i = 0; i < measured->count; ++i) {
    const double d = QsaColorDeltaE94(kQsaSigLab, expected->values + i * expected->channels,
                                      measured->values + i * measured->channels);
    sum += d, worst = std::max(worst, d);
  }
  std::printf("expected against FOGRA39L: mean dE94 %.2f, max %.2f\n", sum / measured->count, worst);
  EXPECT_LT(sum / measured->count, 3.0);
  EXPECT_LT(worst, 12.0);
}

TEST(StripRecognition, EveryStripOfEveryShippedChartIsRecognisedEitherWayRound) {
  for (const PrintedSwipes& printed : Swiped()) {
    SCOPED_TRACE(printed.name);
    ASSERT_TRUE(printed.expected);
    int32_t recognised = 0;
    for (int32_t strip = 0; strip < int32_t(printed.strips.size()); ++strip) {
      const Swipe& swipe = printed.strips[strip];
      const Outcome forward = Correlate(swipe, printed.expected.get(), strip);
      EXPECT_EQ(forward.status, kVxStripAligned) << "strip " << strip + 1;
      EXPECT_EQ(forward.aligned, swipe) << "strip " << strip + 1;
      const Outcome backward = Correlate(Swipe(swipe.rbegin(), swipe.rend()), printed.expected.get(), strip);
      EXPECT_EQ(backward.status, kVxStripAligned) << "strip " << strip + 1 << " backwards";
      EXPECT_EQ(backward.aligned, swipe) << "strip " << strip + 1 << " backwards";
      recognised += forward.status == kVxStripAligned && backward.status == kVxStripAligned;
    }
    std::printf("%s: %d of %zu strips recognised both ways\n", printed.name.c_str(), recognised,
                printed.strips.size());
  }
}

// Readings of a strip's patches from other places: the swipe begun two
// patches in and run onto the paper, the strip's patches two places along,
// its first half backwards, and patches in the order of the chart's rows.
// None is taken for a strip.  The neighbouring strip swiped instead is
// never taken for the one asked for; when it is taken, it is taken as
// itself.
TEST(StripRecognition, PatchesFromOtherPlacesAreNotTakenForTheStrip) {
  for (const PrintedSwipes& printed : Swiped()) {
    SCOPED_TRACE(printed.name);
    const QsaMeasData* chart = printed.chart.get();
    const int32_t strips = int32_t(printed.strips.size());
    int32_t refused = 0, tried = 0;
    for (int32_t strip = 0; strip < strips; strip += strips > 9 ? 4 : 1) {
      const Swipe& swipe = printed.strips[strip];
      const int32_t n = int32_t(swipe.size());
      Swipe late(swipe.begin() + 2, swipe.end());
      late.insert(late.end(), 2, printed.paper);
      Swipe along = swipe;
      std::rotate(along.begin(), along.begin() + 2, along.end());
      Swipe halfBack = swipe;
      std::reverse(halfBack.begin(), halfBack.begin() + n / 2);
      Swipe rows;
      for (int32_t k = 0; int32_t(rows.size()) < n; ++k) {
        const int32_t index = (strip * 7 + k) % chart->count;
        rows.push_back(printed.strips[index % chart->rowLength][index / chart->rowLength]);
      }
      const struct {
        const char* what;
        const Swipe& swipe;
      } wrong[] = {{"begun late", late}, {"two places along", along}, {"first half backwards", halfBack},
                   {"in the order of the rows", rows}};
      for (const auto& w : wrong) {
        const Outcome out = Correlate(w.swipe, printed.expected.get(), strip);
        EXPECT_FALSE(Taken(out)) << "strip " << strip + 1 << " " << w.what << ": status " << out.status;
        refused += !Taken(out), ++tried;
      }
      if (strip + 1 < strips) {
        const Outcome out = Correlate(printed.strips[strip + 1], printed.expected.get(), strip);
        EXPECT_NE(out.status, kVxStripAligned) << "strip " << strip + 2 << " for " << strip + 1;
        if (out.status == kVxStripOtherColumn && out.other >= 0) {
          EXPECT_EQ(out.other, strip + 1);
        }
        refused += out.status != kVxStripAligned, ++tried;
      }
    }
    std::printf("%s: %d of %d swipes from other places refused\n", printed.name.c_str(), refused, tried);
  }
}

}  // namespace
