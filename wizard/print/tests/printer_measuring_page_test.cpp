// The printer measuring page under Wine over the simulated instruments and
// the printed chart of Debian's FOGRA39L data: a chart of 51 strips in
// three parts measured swipe by swipe with the hand-held instrument (its
// key pressed, the page's timer doing the rest), a swipe over the wrong
// strip refused, clicks choosing strips, patches and parts, the page left
// and entered again; and the same chart scanned by the table after the
// reference patches were shown to it, with five over-counting scans
// stopping it.  The pages are saved as pictures of the screen.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "colorlib/icc/display_profile.h"
#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_loaders.h"
#include "colorlib/spaces/color_difference.h"
#include "colorlib/spaces/spectral.h"
#include "framework/core/main_object.h"
#include "framework/core/qsa_event.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "outside/press/press_model.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/tests/profile_files_support.h"
#include "wizard/core/tests/sdk_simulation.h"
#include "wizard/core/tests/vxpilot_driver_win32.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_clock.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/core/vx_orvixio.h"
#include "wizard/core/vx_orvixio_device.h"
#include "wizard/core/vx_tarvik_device.h"
#include "wizard/print/tests/print_page_fixture.h"
#include "wizard/print/tests/printed_chart_text.h"
#include "wizard/print/tests/printer_test_files.h"
#include "wizard/print/vx_printer_charts.h"
#include "wizard/print/vx_printer_measuring_page_win32.h"
#include "wizard/print/vx_printer_mode_page_win32.h"
#include "wizard/print/vx_printer_wizard_data.h"
#include "wizard/print/vx_scanner_wizard_data.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kPerRow = 51, kRows = 10, kPatches = kPerRow * kRows;
constexpr int32_t kSpread = 211;

using wizard_test::PlaceHandHeld;
using wizard_test::PressInstrumentKey;

// The chart: the light patches of FOGRA39L (little black, at most 220 %
// colour), patch i of the chart being light patch (i x kSpread) mod their
// count, so that neighbours differ.  The reference file holds the chart's
// rows of 51; the printed chart lists the patches strip after strip, as
// the instruments read them.
class ChartFiles {
 public:
  ChartFiles() {
    folder = fs::temp_directory_path() /
             ("printer_measuring_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(folder / "Reference Files" / "Printer");
    QsaMeasData* fogra = nullptr;
    EXPECT_EQ(QsaMeasDataLoadText(FOGRA_CHART, kQsaSigCMYK, false, false, &fogra), kQsaOk);
    QsaMeasDataPtr owner(fogra);
    if (!fogra) return;
    std::vector<int32_t> light;
    for (int32_t p = 0; p < fogra->count; ++p) {
      const double* v = fogra->values + p * fogra->channels;
      if (v[3] <= 10 && v[0] + v[1] + v[2] <= 220) light.push_back(p);
    }
    for (int32_t i = 0; i < kPatches; ++i) source.push_back(light[(i * kSpread) % light.size()]);
    std::string reference =
        "CGATS.17\nQSAROWLENGTH 51\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\n"
        "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\nEND_DATA_FORMAT\nNUMBER_OF_SETS " +
        std::to_string(kPatches) + "\nBEGIN_DATA\n";
    for (int32_t i = 0; i < kPatches; ++i) reference += Line(fogra, i, source[i]);
    const fs::path referencePath = folder / "Reference Files" / "Printer" / "Vx CMYK 1.1.txt";
    Write(referencePath, reference + "END_DATA\n");
    QsaMeasData* chart = nullptr;
    EXPECT_EQ(QsaMeasDataLoadText(referencePath.string().c_str(), kQsaSigCMYK, false, false, &chart), kQsaOk);
    if (!chart) return;
    QsaMeasDataPtr chartOwner(chart);
    Write(folder / "printed.txt", printer_test::PrintedChartText(chart));
    Write(folder / "printed_long.txt", printer_test::PrintedChartText(chart, true));
  }
  ~ChartFiles() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  static std::string Line(const QsaMeasData* fogra, int32_t id, int32_t patch) {
    const double* v = fogra->values + patch * fogra->channels;
    char line[128];
    std::snprintf(line, sizeof line, "%d %g %g %g %g\n", id + 1, v[0], v[1], v[2], v[3]);
    return line;
  }
  static void Write(const fs::path& path, const std::string& text) {
    FILE* file = std::fopen(path.string().c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(text.c_str(), file);
    std::fclose(file);
  }
  fs::path folder;
  std::vector<int32_t> source;  // the FOGRA39L patch of each chart patch
};

class MeasuringPage : public wizard_test::PrintPageTest {
 protected:
  void SetUp() override {
    PrintPageTest::SetUp();
    data_.isCmyk = 1;
    data_.chartSelection = 1;
    ASSERT_EQ(VxLoadChartReference(&data_, chart_.folder.string()), kQsaOk);
    ASSERT_EQ(data_.referenceData->rowLength, kPerRow);
  }
  void TearDown() override {
    PrintPageTest::TearDown();
    VxReleaseCurrentDevices();
  }
  // The printed chart: strips of the chart's rows, or one patch longer with
  // the paper after them.
  void Simulate(const std::string& devices, bool longStrips = false) {
    const std::string settings = "devices = " + devices +
                                 "; strip = " + std::to_string(longStrips ? kRows + 1 : kRows) +
                                 "; noise = 0.15; seed = 7; chart = " +
                                 (chart_.folder / (longStrips ? "printed_long.txt" : "printed.txt")).string();
    wizard_test::ConfigureSimulation(settings.c_str());
  }
  // The hand-held instrument as the start page leaves it: current,
  // measuring reflectance and calibrated for scanning.
  static void CalibrateHandHeld() {
    VxSetSdkOption("DeviceType", "Orvix0");
    TTarvikDevice* device = VxGetCurrentDevice(true);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->SelectKindQuiet(kDeviceReflective), kQsaOk);
    const int32_t mode = kModeScanningReflectance;
    ASSERT_EQ(device->Calibrate(&mode, 1, 0), kQsaOk);
  }
  // The page as the wizard makes it: its factory, entering, then the window.
  TVxPrinterMeasuringPage* Show() {
    auto* page = dynamic_cast<TVxPrinterMeasuringPage*>(VxNewPrinterMeasuringPage(&data_, &host_));
    EXPECT_EQ(page->OnEnterPage(0, &host_), kQsaOk);
    return PrintPageTest::Show(page);
  }
  // Pumps the page's messages until the condition holds (at most 15 s).
  static bool PumpUntil(const std::function<bool()>& done) { return wizard_test::PumpUntil(done, 15000); }
  // The user presses the key and swipes; the timer picks it up.
  static bool Swipe(TVxPrinterMeasuringPage* page) {
    const int32_t before = page->Measurements();
    PressInstrumentKey();
    return PumpUntil([&] { return page->Measurements() > before; });
  }
  static void Click(TVxPrinterMeasuringPage* page, POINT at) { wizard_test::Click(*page, at); }
  // The text an item's window carries.
  static std::string ItemText(TVxPrinterMeasuringPage* page, int16_t item) {
    return vxpilot_driver::TextOf(GetDlgItem(page->GetHWND(), item));
  }
  // A text of the string tables with its numbers.
  static std::string Formatted(int32_t id, int32_t first, int32_t second = 0) {
    char text[512];
    std::snprintf(text, sizeof text, QsaGetString(id), first, second);
    return text;
  }
  static void ClickItem(TVxPrinterMeasuringPage* page, int16_t item) {
    Click(page, wizard_test::CentreOf(*page, item));
  }
  // Mean and largest CIE94 difference of the stored spectra of the data
  // from what the printer printed: the simulated press's Lab of each
  // FOGRA39L patch's source (the identity when source is empty).
  static void ExpectMeasuredLikeThePrinter(const TVxPrinterWizardData& data, const std::vector<int32_t>& source,
                                           double meanLimit, double maxLimit) {
    QsaMeasData* fogra = nullptr;
    ASSERT_EQ(QsaMeasDataLoadText(FOGRA_CHART, kQsaSigCMYK, false, false, &fogra), kQsaOk);
    QsaMeasDataPtr owner(fogra);
    const QsaMeasData* samples = data.sampleData;
    double sum = 0, worst = 0;
    for (int32_t i = 0; i < samples->count; ++i) {
      double lab[3], printed[3], xyz[3], cmyk[10] = {};
      ASSERT_EQ(QsaSpectrumToColor(samples->values + i * samples->channels, nullptr, nullptr, kQsaSigLab, lab),
                kQsaOk);
      ASSERT_EQ(QsaMeasDataGetPatch(fogra, source.empty() ? i : source[i], cmyk), kQsaOk);
      PressXyz(PressModel::Fogra39L().Reflectance(cmyk), xyz);
      PressLab(xyz, printed);
      const double d = QsaColorDeltaE94(kQsaSigLab, lab, printed);
      sum += d, worst = std::max(worst, d);
    }
    std::printf("measured against the printer: mean dE94 %.2f, max %.2f over %d patches\n", sum / samples->count,
                worst, samples->count);
    EXPECT_LT(sum / samples->count, meanLimit);
    EXPECT_LT(worst, maxLimit);
  }
  // The user places the table's instrument on each reference patch (table
  // positions of the simulation) and presses its key.
  static void ShowTheReferences(TVxPrinterMeasuringPage* page, const double (*places)[2]) {
    TOrvixIODevice* table = VxGetCurrentTableDevice(false);
    ASSERT_NE(table, nullptr);
    for (int32_t i = 0; i < page->ReferenceCount(); ++i) {
      ASSERT_EQ(table->MoveTo(places[i], 1), kQsaOk);
      PressInstrumentKey();
      wizard_test::Pump();
    }
    ASSERT_TRUE(PumpUntil([&] { return page->TableState() == kVxTableReferenced; }));
  }

  // Pixels of the item as the page's surface holds it now (the first
  // `skip` columns left out) that are counted.
  static int PixelsOf(TVxPrinterMeasuringPage* page, int16_t item, int skip,
                      const std::function<bool(COLORREF)>& counted) {
    QsaRect rect{};
    page->GetItemRect(item, &rect);
    HDC surface = GetDC(page->GetHWND());
    int found = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left + skip; x < rect.right; ++x) {
        const COLORREF c = GetPixel(surface, x, y);
        if (c != CLR_INVALID && counted(c)) ++found;
      }
    ReleaseDC(page->GetHWND(), surface);
    return found;
  }
  // Dark pixels right of the radio mark: the label's text.
  static int DarkPixelsRightOfMark(TVxPrinterMeasuringPage* page, int16_t item) {
    return PixelsOf(page, item, 24, [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 450; });
  }
  // Pixels of the current part's label colour on its button: its text.
  static int CurrentPartLabelPixels(TVxPrinterMeasuringPage* page) {
    const int16_t item = int16_t(TVxPrinterMeasuringPage::kFirstPart + page->CurrentPart());
    return PixelsOf(page, item, 0, [](COLORREF c) {
      return std::abs(GetRValue(c) - 20) + std::abs(GetGValue(c) - 60) + std::abs(GetBValue(c) - 140) < 90;
    });
  }
  // The labels of the strip and patch choices and of the current part, as
  // the page repainted itself (no redraw forced from outside); `when` says
  // after what.
  static void ExpectChoiceLabels(TVxPrinterMeasuringPage* page, const std::string& when) {
    wizard_test::Pump();
    UpdateWindow(page->GetHWND());
    for (int16_t item : {TVxPrinterMeasuringPage::kStripRadio, TVxPrinterMeasuringPage::kPatchRadio})
      EXPECT_GT(DarkPixelsRightOfMark(page, item), 20) << when << ": the label of item " << item;
    EXPECT_GT(CurrentPartLabelPixels(page), 20) << when << ": the current part's label";
  }

  ChartFiles chart_;
  TVxPrinterWizardData data_;
};

// The strip and patch choices carry their labels, and show them after a
// choice as the page repaints itself (no redraw forced from outside).
TEST_F(MeasuringPage, TheStripAndPatchChoicesShowTheirLabels) {
  Simulate("handheld");
  ASSERT_NO_FATAL_FAILURE(CalibrateHandHeld());
  TVxPrinterMeasuringPage* page = Show();
  const int16_t strip = TVxPrinterMeasuringPage::kStripRadio, patch = TVxPrinterMeasuringPage::kPatchRadio;
  EXPECT_EQ(ItemText(page, strip), QsaGetString(90692));  // "Strip"
  EXPECT_EQ(ItemText(page, patch), QsaGetString(90691));  // "Patch"
  struct Step {
    int16_t clicked;
    bool stripMode;
    const char* picture;
  };
  for (const Step& step : {Step{0, true, "printer_measuring_page_choices.jpg"},
                           Step{patch, false, "printer_measuring_page_patch_chosen.jpg"},
                           Step{strip, true, "printer_measuring_page_strip_chosen.jpg"}}) {
    if (step.clicked) ClickItem(page, step.clicked);
    ExpectChoiceLabels(page, step.picture);
    wizard_test::SaveScreenPicture(host_.GetHWND(), std::string(TEST_OUTPUT_DIR) + "/" + step.picture);
    EXPECT_EQ(page->StripMode(), step.stripMode) << step.picture;
  }
  Drop(page);
}

// The hand-held instrument calibrated as the start page leaves it and the
// page shown over it (left again at the end), the chart of 51 strips in
// three parts measured swipe by swipe: the user presses the key and swipes,
// the page's timer doing the rest.
class HandHeldMeasuring : public MeasuringPage {
 protected:
  void SetUp() override {
    MeasuringPage::SetUp();
    if (HasFatalFailure()) return;
    Simulate("handheld");
    ASSERT_NO_FATAL_FAILURE(CalibrateHandHeld());
    page_ = Show();
  }
  void TearDown() override {
    VxSetTickSource(nullptr);
    Leave();
    MeasuringPage::TearDown();
  }
  void Leave() {
    if (page_) Drop(page_);
    page_ = nullptr;
  }
  // The user swipes the strips from first to last in turn (but the one
  // skipped), placing the instrument on each: each is the strip the page
  // marks, and is taken as it.
  void SwipeStrips(int32_t first, int32_t last, int32_t skipped = -1) {
    for (int32_t strip = first; strip <= last; ++strip) {
      if (strip == skipped) continue;
      PlaceHandHeld(0, strip);
      ASSERT_EQ(page_->CurrentIndex(), strip);
      ASSERT_TRUE(Swipe(page_)) << strip;
      ASSERT_EQ(page_->CorrelatorStatus(), 0) << strip;
    }
  }
  // Strip 12 swiped out of turn, then strip 8 marked by a click on the chart.
  void TwelveMeasuredAndEightMarked() {
    PlaceHandHeld(0, 12);
    ASSERT_TRUE(Swipe(page_));
    ASSERT_EQ(data_.measuredFlags[12], 1);
    ClickPatch(8, 2);
    ASSERT_EQ(page_->CurrentIndex(), 8);
  }
  // A click at the centre of the chart's patch.
  void ClickPatch(int32_t column, int32_t row) {
    const QsaRect cell = page_->ChartView().PatchRect(column, row);
    Click(page_, POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
  }

  TVxPrinterMeasuringPage* page_ = nullptr;
};

TEST_F(HandHeldMeasuring, StartsOnTheFirstStripOfThreeParts) {
  EXPECT_FALSE(page_->TableMode());
  EXPECT_EQ(page_->HelpState(), "") << "the step's own help: strips and patches by hand";
  EXPECT_EQ(page_->Walk().Parts().parts, 3);
  EXPECT_EQ(page_->Walk().Parts().stripsPerPart, 17);
  EXPECT_EQ(data_.sampleData->colorSpace, kQsaSigSpectrum);
  EXPECT_STREQ(QsaMeasDataGetKeyword(data_.sampleData, "INSTRUMENTATION", ""), "orvix");
  EXPECT_EQ(host_.Count(kVxCmdSuspendKeyPolling), 1);
  EXPECT_TRUE(page_->StripMode());
  EXPECT_EQ(page_->CanGoNext(), 0);
  char expected[256];
  std::snprintf(expected, sizeof expected, QsaGetString(90203), 1);
  EXPECT_EQ(page_->StatusText(), expected);
  // The counter between the step buttons says what it counts.
  EXPECT_TRUE(page_->IndexCaption().IsVisible());
  EXPECT_EQ(ItemText(page_, TVxPrinterMeasuringPage::kIndexCaption), QsaGetString(90692));  // "Strip"
  EXPECT_EQ(ItemText(page_, TVxPrinterMeasuringPage::kIndexText), "1");
  Leave();
  EXPECT_EQ(host_.Count(kVxCmdResumeKeyPolling), 1);
}

// The instrument goes on from strip to strip as the user swipes them.
TEST_F(HandHeldMeasuring, StripsSwipedInTurnAreTakenOneAfterTheOther) {
  for (int32_t strip = 0; strip < 8; ++strip) {
    ASSERT_TRUE(Swipe(page_)) << strip;
    EXPECT_EQ(page_->CorrelatorStatus(), 0) << strip;
    EXPECT_EQ(page_->CurrentIndex(), strip + 1);
    EXPECT_STREQ(page_->IndicatorName(), "PrinterMeasuringOkIndi");
  }
}

// A swipe over strip 12 while strip 8 is marked: strip 12 is still to be
// measured, so the swipe is its, and the page goes on after it.
TEST_F(HandHeldMeasuring, AStripSwipedOutOfTurnIsTakenWhileStillToBeMeasured) {
  ASSERT_NO_FATAL_FAILURE(SwipeStrips(0, 7));
  PlaceHandHeld(0, 12);
  ASSERT_TRUE(Swipe(page_));
  EXPECT_EQ(page_->CorrelatorStatus(), 3);
  EXPECT_EQ(data_.measuredFlags[12], 1);
  EXPECT_EQ(data_.measuredFlags[8], 0);
  EXPECT_EQ(page_->CurrentIndex(), 13);
  EXPECT_STREQ(page_->IndicatorName(), "PrinterMeasuringOkIndi");
}

// Strip 8 marked on the chart, and strip 12, measured already, swiped
// quickly: refused for what it was (another strip, not the speed), nothing
// stored.
TEST_F(HandHeldMeasuring, AStripMeasuredAlreadySwipedOutOfTurnIsRefused) {
  ASSERT_NO_FATAL_FAILURE(TwelveMeasuredAndEightMarked());
  PlaceHandHeld(0, 12);
  ASSERT_TRUE(Swipe(page_));
  EXPECT_EQ(page_->CorrelatorStatus(), 3);
  EXPECT_EQ(page_->CurrentIndex(), 8);
  EXPECT_EQ(data_.measuredFlags[8], 0);
  EXPECT_STREQ(page_->IndicatorName(), "PrinterMeasuringErrIndi");
  EXPECT_EQ(page_->ErrorText(), Formatted(90206, 13, 9));  // "That was strip 13: swipe strip 9 ..."
  EXPECT_EQ(page_->StatusText(), "");
  Picture("printer_measuring_page_error.jpg");
}

// Through the main wizard's key command, the swipe taking its time: the
// reason is told the same way.
TEST_F(HandHeldMeasuring, ASlowSwipeThroughTheKeyCommandIsRefusedForTheStrip) {
  ASSERT_NO_FATAL_FAILURE(TwelveMeasuredAndEightMarked());
  static uint32_t now = 1000;
  VxSetTickSource([] { return now; });
  PlaceHandHeld(0, 12);
  PressInstrumentKey();
  TQsaEvent key;
  page_->HandleCommand(&key, kVxCmdInstrumentKey);
  EXPECT_EQ(page_->MeasureState(), kVxMeasurePending);
  now += 1500;
  const int32_t before = page_->Measurements();
  ASSERT_TRUE(PumpUntil([&] { return page_->Measurements() > before; })) << "the slow swipe's reading";
  EXPECT_EQ(page_->CorrelatorStatus(), 3);
  EXPECT_EQ(page_->CurrentIndex(), 8);
  EXPECT_EQ(page_->ErrorText(), Formatted(90206, 13, 9));  // another strip, named
}

// After a refused swipe the user marks another strip, with an arrow, on
// the chart or by its part: nothing was swiped since, so the page asks for
// the strip marked and says nothing more of the swipe, which named the
// strip marked before: its text goes and its red lamp with it.  The labels of the choices and of the part stay
// through the swipe and the click, as the page repaints what they change.
TEST_F(HandHeldMeasuring, AStripMarkedAfterARefusalIsAskedForAfresh) {
  ASSERT_NO_FATAL_FAILURE(TwelveMeasuredAndEightMarked());
  const struct {
    std::function<void()> mark;
    int32_t strip;  // the strip marked, from 0
    const char* picture;
  } marks[] = {
      {[&] { ClickItem(page_, TVxPrinterMeasuringPage::kStepRight); }, 9,
       "printer_measuring_page_marked_after_refusal.jpg"},
      {[&] { ClickPatch(3, 2); }, 3, nullptr},
      {[&] { ClickItem(page_, TVxPrinterMeasuringPage::kFirstPart + 1); }, 17, nullptr},
  };
  for (const auto& m : marks) {
    const int32_t asked = page_->CurrentIndex();
    PlaceHandHeld(0, 12);
    ASSERT_TRUE(Swipe(page_));
    ASSERT_EQ(page_->ErrorText(), Formatted(90206, 13, asked + 1));  // "That was strip 13: swipe strip ..."
    ASSERT_STREQ(page_->IndicatorName(), "PrinterMeasuringErrIndi");
    ExpectChoiceLabels(page_, "the refused swipe before strip " + std::to_string(m.strip + 1));
    m.mark();
    ExpectChoiceLabels(page_, "strip " + std::to_string(m.strip + 1) + " marked");
    ASSERT_EQ(page_->CurrentIndex(), m.strip);
    EXPECT_EQ(page_->StatusText(), Formatted(90203, m.strip + 1)) << "strip " << m.strip + 1;
    EXPECT_EQ(page_->ErrorText(), "") << "strip " << m.strip + 1;
    EXPECT_STREQ(page_->IndicatorName(), "PrinterMeasuringDefIndi") << "strip " << m.strip + 1;
    if (m.picture) Picture(m.picture);
  }
}

// A step to the right and back, strip 3 on the chart, part 2, part 1.
TEST_F(HandHeldMeasuring, ClicksChooseTheStripAndThePart) {
  ASSERT_NO_FATAL_FAILURE(SwipeStrips(0, 3));
  ClickItem(page_, TVxPrinterMeasuringPage::kStepRight);
  EXPECT_EQ(page_->CurrentIndex(), 5);
  ClickItem(page_, TVxPrinterMeasuringPage::kStepLeft);
  EXPECT_EQ(page_->CurrentIndex(), 4);
  ClickPatch(3, 2);
  EXPECT_EQ(page_->CurrentIndex(), 3);
  ClickItem(page_, TVxPrinterMeasuringPage::kFirstPart + 1);
  EXPECT_EQ(page_->CurrentPart(), 1);
  EXPECT_EQ(page_->CurrentIndex(), 17);
  ClickItem(page_, TVxPrinterMeasuringPage::kFirstPart);
  EXPECT_EQ(page_->CurrentIndex(), 0);
}

// Next with strips left: a message, and the first unmeasured strip marked.
// The measurements are at stake (the main window asks before a way out
// drops them) once a strip was measured, but not while a saved file holds
// them all.
TEST_F(HandHeldMeasuring, NextWithStripsLeftMarksTheFirstOfThem) {
  EXPECT_EQ(data_.UnsavedWork(), 0);
  ASSERT_NO_FATAL_FAILURE(SwipeStrips(0, 3));
  ClickItem(page_, TVxPrinterMeasuringPage::kFirstPart + 1);
  {
    wizard_test::BoxAnswerer answerer(IDOK);
    const int nexts = host_.Count(5000);
    page_->OnNext();
    EXPECT_EQ(page_->CurrentIndex(), 4);
    EXPECT_EQ(host_.Count(5000), nexts);
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{QsaGetString(90209)});
  }
  EXPECT_EQ(data_.UnsavedWork(), kVxUnsavedReadings);
  EXPECT_EQ(page_->CurrentIndex(), 4);
  data_.NoteMeasurementSaved();
  EXPECT_EQ(data_.UnsavedWork(), 0);
  ASSERT_NO_FATAL_FAILURE(SwipeStrips(4, 4));
  EXPECT_EQ(data_.UnsavedWork(), kVxUnsavedReadings);
}

// The whole chart, strip after strip, across the parts, after one strip
// swiped out of turn (which the page passes over): measured as the printer
// printed it, and the page lets the wizard go on.
TEST_F(HandHeldMeasuring, TheWholeChartAcrossThePartsMeasuresAsPrinted) {
  PlaceHandHeld(0, 12);
  ASSERT_TRUE(Swipe(page_));
  ClickPatch(0, 2);
  ASSERT_NO_FATAL_FAILURE(SwipeStrips(0, 16, 12));
  EXPECT_EQ(page_->CurrentPart(), 1);
  ASSERT_NO_FATAL_FAILURE(SwipeStrips(17, kPerRow - 1));
  EXPECT_EQ(page_->CurrentPart(), 2);
  EXPECT_EQ(page_->MeasureState(), kVxMeasureComplete);
  EXPECT_TRUE(data_.AllPatchesMeasured());
  EXPECT_EQ(page_->CanGoNext(), 1);
  EXPECT_EQ(page_->StatusText(), QsaGetString(90208));
  ExpectMeasuredLikeThePrinter(data_, chart_.source, 1.0, 2.5);
  Picture("printer_measuring_page_hand_held.jpg");
}

// The whole chart measured by hand.
class MeasuredByHand : public HandHeldMeasuring {
 protected:
  void SetUp() override {
    HandHeldMeasuring::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(SwipeStrips(0, kPerRow - 1));
    ASSERT_TRUE(data_.AllPatchesMeasured());
  }
};

// One swipe more (the instrument has gone on to the chart's first strip)
// with nothing chosen on the page: nothing stored is replaced, and the
// page says so and what to do.
TEST_F(MeasuredByHand, ASwipeMoreReplacesNothingAndSaysSo) {
  const QsaMeasData* samples = data_.sampleData;
  const std::vector<double> kept(samples->values, samples->values + samples->count * samples->channels);
  PlaceHandHeld(0, 0);
  ASSERT_TRUE(Swipe(page_));
  EXPECT_EQ(std::vector<double>(samples->values, samples->values + samples->count * samples->channels), kept);
  EXPECT_TRUE(data_.AllPatchesMeasured());
  EXPECT_TRUE(data_.NoPatchErrors());
  EXPECT_EQ(page_->CanGoNext(), 1);
  EXPECT_EQ(page_->MeasureState(), kVxMeasureComplete);
  EXPECT_EQ(page_->StatusText(), QsaGetString(90208));
  EXPECT_EQ(page_->ErrorText(), QsaGetString(90218));
  Picture("printer_measuring_page_reading_not_kept.jpg");
}

// The key pressed again re-measures the current strip when the
// calculation doubted a patch of it.
TEST_F(MeasuredByHand, TheKeyRemeasuresAStripWithADoubtedPatch) {
  data_.SetPatchError(2 * kPerRow + 50, 1);
  PlaceHandHeld(0, 50);
  {
    wizard_test::BoxAnswerer answerer(IDOK);
    ASSERT_TRUE(Swipe(page_));
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{QsaGetString(90217)});
  }
  EXPECT_EQ(page_->MeasureState(), kVxMeasureComplete);
  EXPECT_EQ(page_->CorrelatorStatus(), 0);
  EXPECT_TRUE(data_.NoPatchErrors());
}

// Coming back keeps every patch and shows it as stored, and measures
// patch by patch: a click on the chart chooses the patch (the strip header
// beside it the row of the same strip), the key measures it.
TEST_F(MeasuredByHand, ComingBackMeasuresPatchByPatch) {
  Leave();
  page_ = Show();
  EXPECT_FALSE(page_->StripMode());
  Picture("printer_measuring_page_patch_mode.jpg");
  EXPECT_TRUE(data_.AllPatchesMeasured());
  const double* shown = page_->DisplayCopy()->values + 5 * page_->DisplayCopy()->channels;
  double stored[3];
  ASSERT_EQ(QsaSpectrumToColor(data_.sampleData->values + 5 * data_.sampleData->channels, nullptr, nullptr, kQsaSigLab,
                               stored),
            kQsaOk);
  EXPECT_NEAR(shown[0], stored[0], 1e-6);
  ClickItem(page_, TVxPrinterMeasuringPage::kFirstPart + 1);
  ClickPatch(20, 3);
  EXPECT_EQ(page_->CurrentIndex(), 3 * kPerRow + 20);
  EXPECT_EQ(ItemText(page_, TVxPrinterMeasuringPage::kIndexCaption), QsaGetString(90691));  // "Patch"
  EXPECT_EQ(ItemText(page_, TVxPrinterMeasuringPage::kIndexText), "D21");
  const QsaRect row7 = page_->ChartView().PatchRect(20, 7);
  Click(page_,
        POINT{wizard_test::CentreOf(*page_, TVxPrinterMeasuringPage::kHeaderVert).x, (row7.top + row7.bottom) / 2});
  EXPECT_EQ(page_->CurrentIndex(), 7 * kPerRow + 20);
  ClickPatch(20, 3);
  PlaceHandHeld(20 * kRows + 3, 0);  // the printed chart lists strip after strip
  ASSERT_TRUE(Swipe(page_));
  EXPECT_EQ(page_->MeasureState(), kVxMeasureComplete);
}

// Three strips measured, then Back to the chart page and Next again, as
// the wizard goes: the chart page over the same data (the chart in the
// program folder, with the small chart beside it), then a new measuring
// page.  The readings stay unless the user agrees to leave them: another
// chart or a measurement file asks first, and No keeps the chart and the
// readings; coming back to the same chart asks nothing.
TEST_F(HandHeldMeasuring, ReadingsGoBackToTheChartPageAndOn) {
  using ModePage = TVxPrinterModeSelectionPage;
  const fs::path program = VxProgramFolder();
  printer_test::ChartFoldersSetAside aside(program);
  const fs::path references = program / "Reference Files" / "Printer";
  fs::copy_file(chart_.folder / "Reference Files" / "Printer" / "Vx CMYK 1.1.txt", references / "Vx CMYK 1.1.txt");
  printer_test::WriteText((references / "Vx Easy CMYK 1.2.txt").string(), printer_test::ReadText(FOGRA_CHART));
  data_.printerName = VxGenericPrinterName();  // CMYK, whatever printers the system has
  const struct {
    const char* what;
    int16_t item;  // clicked on the chart page (0: none)
    int answer;
    const char* asked;  // in the box (null: none)
    bool kept;
    const char* picture;
  } cases[] = {
      {"Back and Next", 0, IDNO, nullptr, true, "printer_measuring_page_back_again.jpg"},
      {"another chart, No", ModePage::kChartChooser, IDNO, "lost if you choose another chart",
       true, "printer_mode_page_another_chart.jpg"},
      {"a measurement file, No", ModePage::kLoadRadio, IDNO, "lost if you load a measurement file",
       true, "printer_mode_page_load_instead.jpg"},
      {"another chart, Yes", ModePage::kChartChooser, IDYES, "lost if you choose another chart", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(SwipeStrips(0, 2));
    const auto firstThree = [this] {
      const QsaMeasData* samples = data_.sampleData;
      return std::vector<double>(samples->values, samples->values + 3 * samples->channels);
    };
    const std::vector<double> taken = firstThree();
    Leave();
    ModePage* mode = PrintPageTest::Show(new ModePage(&host_, &data_));
    {
      // A box to picture is answered once it was shown a while.
      wizard_test::BoxAnswerer answerer({c.answer}, 1, c.picture && c.asked ? BoxPicture(c.picture) : nullptr);
      if (c.item == ModePage::kChartChooser) {
        wizard_test::Choose(mode, mode->ChartChooser(), c.item, 2);
        wizard_test::Pump();
      } else if (c.item) {
        PrintPageTest::ClickItem(mode, c.item);
      }
      const std::vector<std::string> asked = answerer.Texts();
      ASSERT_EQ(asked.size(), c.asked ? 1u : 0u);
      if (c.asked) EXPECT_NE(asked[0].find(c.asked), std::string::npos) << asked[0];
    }
    if (c.kept) {  // where the user was: the chart, measured
      EXPECT_EQ(wizard_test::EntryText(mode->ChartChooser(), mode->ChartChooser().GetSelection()), "Vx CMYK 1.1.txt");
      EXPECT_EQ(data_.chartSelection, 1);
      EXPECT_EQ(data_.doMeasureChart, 1);
    }
    Drop(mode);
    page_ = Show();
    if (c.kept) {
      ASSERT_TRUE(data_.HoldsReadings());
      EXPECT_EQ(firstThree(), taken);
      for (int32_t strip = 0; strip < 3; ++strip) EXPECT_TRUE(data_.ColumnMeasured(strip)) << strip;
      EXPECT_FALSE(data_.ColumnMeasured(3));
      EXPECT_EQ(page_->CurrentIndex(), 3);
      EXPECT_EQ(page_->StatusText(), Formatted(90203, 4));
      // The strips taken are shown in their measured colours.
      double stored[3];
      ASSERT_EQ(QsaSpectrumToColor(data_.sampleData->values, nullptr, nullptr, kQsaSigLab, stored), kQsaOk);
      EXPECT_NEAR(page_->DisplayCopy()->values[0], stored[0], 1e-6);
      if (c.picture && !c.item) Picture(c.picture);
    } else {
      EXPECT_FALSE(data_.HoldsReadings());
      EXPECT_EQ(data_.chartSelection, 3);
      EXPECT_EQ(page_->CurrentIndex(), 0);
    }
    // The next case measures the chart afresh.
    Leave();
    data_.chartSelection = 1;
    data_.DropSamples();
    ASSERT_EQ(VxLoadChartReference(&data_, chart_.folder.string()), kQsaOk);
    page_ = Show();
  }
}

// The default chart as it ships ("Vx CMYK 1.1": 33 strips of 49 patches)
// printed on the simulated press, and beside it what a hand may swipe
// instead of a strip: a grey wedge (strip 34 of the sheet), strip 11 with
// its first ten patches backwards (35) and strip 5 with ten patches in its
// middle backwards (36).  Strips of the sheet are counted from 0 below.
class DefaultChartByHand : public MeasuringPage {
 protected:
  static constexpr int32_t kWedge = 33, kElevenMisread = 34, kFiveMisread = 35, kSheetStrips = 36;
  void SetUp() override {
    PrintPageTest::SetUp();
    const fs::path folder = chart_.folder / "default";
    fs::create_directories(folder / "Reference Files" / "Printer");
    fs::copy_file(fs::path(PRINTER_REFERENCES) / "Vx CMYK 1.1.txt",
                  folder / "Reference Files" / "Printer" / "Vx CMYK 1.1.txt");
    data_.isCmyk = 1;
    data_.chartSelection = 1;
    ASSERT_EQ(VxLoadChartReference(&data_, folder.string()), kQsaOk);
    ASSERT_EQ(data_.referenceData->rowLength, 33);
    ChartFiles::Write(folder / "printed.txt", printer_test::PrintedChartText(Sheet(data_.referenceData).get()));
    printed_ = (folder / "printed.txt").string();
  }
  void TearDown() override {
    VxSetTickSource(nullptr);
    if (page_) Drop(page_);
    MeasuringPage::TearDown();
  }
  // The instrument reads strips of `length` patches of the sheet.
  void Start(int32_t length) {
    wizard_test::ConfigureSimulation(
        ("devices = handheld; noise = 0.15; seed = 7; strip = " + std::to_string(length) + "; chart = " + printed_)
            .c_str());
    ASSERT_NO_FATAL_FAILURE(CalibrateHandHeld());
    page_ = Show();
  }
  static QsaMeasDataPtr Sheet(const QsaMeasData* chart) {
    const int32_t perRow = chart->rowLength, rows = chart->count / perRow;
    QsaMeasDataPtr sheet(QsaMeasDataNew(kQsaSigCMYK, rows * kSheetStrips, kSheetStrips));
    for (int32_t row = 0; row < rows; ++row)
      for (int32_t strip = 0; strip < kSheetStrips; ++strip) {
        double* out = sheet->values + (row * kSheetStrips + strip) * sheet->channels;
        const auto copy = [&](int32_t from, int32_t fromRow) {
          std::copy_n(chart->values + (fromRow * perRow + from) * chart->channels, 4, out);
        };
        if (strip < perRow) copy(strip, row);
        else if (strip == kWedge) out[3] = 2.0 * row;
        else if (strip == kElevenMisread) copy(10, row < 10 ? 9 - row : row);
        else copy(4, row >= 10 && row < 20 ? 29 - row : row);
      }
    return sheet;
  }
  // The hand on the sheet's strip, the key pressed, the swipe taken in.
  void SwipeSheetStrip(int32_t strip) {
    PlaceHandHeld(0, strip);
    ASSERT_TRUE(Swipe(page_)) << strip;
  }
  void ExpectRefused(const std::string& text, const char* picture) {
    EXPECT_STREQ(page_->IndicatorName(), "PrinterMeasuringErrIndi") << picture;
    EXPECT_EQ(page_->ErrorText(), text) << picture;
    EXPECT_EQ(page_->CurrentIndex(), 10) << picture;  // strip 11 is still asked for
    EXPECT_EQ(data_.measuredFlags[10], 0) << picture;
    Picture(picture);
  }

  std::string printed_;
  TVxPrinterMeasuringPage* page_ = nullptr;
};

// Strips 1 to 11 of the default chart swiped in turn are taken as they
// come, strip 10 too (the colours of a plain conversion of its CMYK, one
// of them 30 lighter than printed, made every swipe of it fail).
TEST_F(DefaultChartByHand, ItsStripsAreTakenStripTenToo) {
  ASSERT_NO_FATAL_FAILURE(Start(49));
  for (int32_t strip = 0; strip < 11; ++strip) {
    ASSERT_EQ(page_->CurrentIndex(), strip);
    ASSERT_NO_FATAL_FAILURE(SwipeSheetStrip(strip));
    EXPECT_EQ(page_->CorrelatorStatus(), 0) << "strip " << strip + 1 << ": " << page_->ErrorText();
    EXPECT_EQ(data_.ColumnMeasured(strip), true) << "strip " << strip + 1;
  }
  EXPECT_STREQ(page_->IndicatorName(), "PrinterMeasuringOkIndi");
  EXPECT_EQ(page_->StatusText(), Formatted(90203, 12));
  Picture("printer_measuring_default_chart_taken.jpg");
}

// With strips 1 to 10 measured and strip 11 asked for, each wrong swipe
// is refused with what it was and what to do, and strip 11 stays to be
// measured.
TEST_F(DefaultChartByHand, AWrongSwipeIsToldWhatItWas) {
  ASSERT_NO_FATAL_FAILURE(Start(49));
  for (int32_t strip = 0; strip < 10; ++strip) ASSERT_NO_FATAL_FAILURE(SwipeSheetStrip(strip));
  ASSERT_EQ(page_->CurrentIndex(), 10);
  const struct {
    int32_t sheetStrip;
    std::string text;
    const char* picture;
  } swipes[] = {
      {kWedge, Formatted(95402, 11), "printer_measuring_default_chart_no_strip.jpg"},
      {kFiveMisread, Formatted(95401, 5, 11), "printer_measuring_default_chart_like_five.jpg"},
      {kElevenMisread, Formatted(95400, 11), "printer_measuring_default_chart_misread.jpg"},
      {4, Formatted(90206, 5, 11), "printer_measuring_default_chart_strip_five.jpg"},
  };
  for (const auto& swipe : swipes) {
    ASSERT_NO_FATAL_FAILURE(SwipeSheetStrip(swipe.sheetStrip));
    ExpectRefused(swipe.text, swipe.picture);
  }
}

// The instrument reading half of each strip's patches: in a moment that
// is a swipe too fast, slowly it is patches lost; both say how many.
TEST_F(DefaultChartByHand, AHalfReadSwipeIsTooFastOrLost) {
  ASSERT_NO_FATAL_FAILURE(Start(24));
  static uint32_t now = 1000;
  VxSetTickSource([] { return now; });
  ASSERT_NO_FATAL_FAILURE(SwipeSheetStrip(0));
  EXPECT_EQ(page_->ErrorText(), Formatted(90202, 24, 49));
  Picture("printer_measuring_default_chart_too_fast.jpg");
  PlaceHandHeld(0, 0);
  PressInstrumentKey();
  TQsaEvent key;
  page_->HandleCommand(&key, kVxCmdInstrumentKey);
  now += 2500;
  const int32_t before = page_->Measurements();
  ASSERT_TRUE(PumpUntil([&] { return page_->Measurements() > before; })) << "the slow swipe's reading";
  EXPECT_EQ(page_->ErrorText(), Formatted(95403, 24, 49));
  Picture("printer_measuring_default_chart_patches_lost.jpg");
  EXPECT_EQ(data_.ColumnMeasured(0), false);
}

// sRGB bytes of a D50 Lab colour, computed here from the published sRGB
// matrix adapted to D50 (Bradford) and the sRGB tone curve.
QsaRGB SrgbOfLab(const double* lab) {
  const double fy = (lab[0] + 16) / 116, fx = fy + lab[1] / 500, fz = fy - lab[2] / 200;
  const auto f = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29); };
  const double xyz[3] = {0.9642 * f(fx), f(fy), 0.8249 * f(fz)};
  const double m[3][3] = {
      {3.1338561, -1.6168667, -0.4906146}, {-0.9787684, 1.9161415, 0.0334540}, {0.0719453, -0.2289914, 1.4052427}};
  uint8_t out[3];
  for (int k = 0; k < 3; ++k) {
    double v = std::clamp(m[k][0] * xyz[0] + m[k][1] * xyz[1] + m[k][2] * xyz[2], 0.0, 1.0);
    v = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    out[k] = uint8_t(std::lround(v * 255));
  }
  return QsaRGB{out[0], out[1], out[2]};
}

// Wine's sRGB profile associated with the first screen for as long as the
// object lives (the Wine prefix keeps associations from one run to the next).
class SrgbForTheScreen {
 public:
  static constexpr const char* kProfile = "sRGB Color Space Profile.icm";
  SrgbForTheScreen() { associated = QsaAssociateProfileWithScreen(kProfile, 0); }
  ~SrgbForTheScreen() {
    if (associated) wizard_test::DisassociateFromScreen({kProfile});
  }
  int32_t associated = 0;
};

// With Wine's sRGB profile for the screen the chart is painted through it.
// The instrument goes on to the next strip after every swipe, as a user
// going down the chart does: a strip passed over (the first one here) does
// not stop the page, which takes each strip as it comes and the skipped one
// when the instrument comes round to it.
TEST_F(MeasuringPage, AStripPassedOverIsMeasuredWhenTheInstrumentComesRound) {
  Simulate("handheld");
  ASSERT_NO_FATAL_FAILURE(CalibrateHandHeld());
  TVxPrinterMeasuringPage* page = Show();
  ASSERT_EQ(page->CurrentIndex(), 0);
  PlaceHandHeld(0, 1);
  for (int32_t swipe = 0; swipe < kPerRow && !data_.AllPatchesMeasured(); ++swipe) {
    ASSERT_TRUE(Swipe(page)) << swipe;
    EXPECT_STREQ(page->IndicatorName(), "PrinterMeasuringOkIndi") << swipe << ": " << page->ErrorText();
  }
  EXPECT_TRUE(data_.AllPatchesMeasured());
  EXPECT_EQ(page->MeasureState(), kVxMeasureComplete);
  ExpectMeasuredLikeThePrinter(data_, chart_.source, 1.0, 2.5);
  Drop(page);
}

TEST_F(MeasuringPage, PatchesAreShownThroughTheDisplayProfile) {
  Simulate("handheld");
  VxSetSdkOption("DeviceType", "Orvix0");
  SrgbForTheScreen srgb;
  ASSERT_EQ(srgb.associated, 1);
  TVxPrinterMeasuringPage* page = Show();
  char path[1024];
  ASSERT_EQ(QsaGetDisplayProfilePath(path, -1), kQsaOk);
  EXPECT_NE(std::string(path).find("sRGB"), std::string::npos) << path;
  ASSERT_TRUE(page->HasScreenTransform());
  const QsaMeasData* shown = page->DisplayCopy();
  int worst = 0;
  for (int32_t i = 0; i < kPatches; ++i) {
    const QsaRGB want = SrgbOfLab(shown->values + i * shown->channels), got = page->PatchColour(i);
    worst = std::max(
        {worst, std::abs(got.red - want.red), std::abs(got.green - want.green), std::abs(got.blue - want.blue)});
  }
  EXPECT_LE(worst, 2);
  Drop(page);
}

TEST_F(MeasuringPage, AnUnpluggedInstrumentLeavesForTheStartPage) {
  Simulate("handheld");
  VxSetSdkOption("DeviceType", "Orvix0");
  TVxPrinterMeasuringPage* page = Show();
  ASSERT_FALSE(page->TableMode());
  ASSERT_EQ(page->IsBusy(), 1);
  wizard_test::BoxAnswerer answerer(IDOK);
  wizard_test::ConfigureSimulation("devices = none");
  ASSERT_TRUE(PumpUntil([&] { return page->IsBusy() == 0; }));
  EXPECT_EQ(host_.Count(kVxCmdReturnToStart), 1);
  EXPECT_EQ(host_.Count(5001), 1);  // back
  Drop(page);
}

TEST_F(MeasuringPage, TheTableScansThePartAfterItsReferencePatches) {
  Simulate("handheld, table");
  VxSetSdkOption("DeviceType", "Orvix1");  // the table's instrument, as the start page chooses it
  TVxPrinterMeasuringPage* page = Show();
  ASSERT_TRUE(page->TableMode());
  EXPECT_EQ(page->HelpState(), "Table") << "the table's help, not the hand-held's strips and patches";
  EXPECT_EQ(page->ReferenceCount(), 3);
  EXPECT_EQ(page->TableState(), kVxTableIdle);
  EXPECT_EQ(page->StatusText(), QsaGetString(90993));
  EXPECT_EQ(page->StartButtonText(), QsaGetString(90996));
  EXPECT_STREQ(QsaMeasDataGetKeyword(data_.sampleData, "INSTRUMENTATION", ""), "orvix io");
  // The table goes its own way: no counter to step through.
  EXPECT_FALSE(page->IndexCaption().IsVisible());
  EXPECT_FALSE(page->IndexCounter().IsVisible());

  // The user places the instrument on each reference patch and presses its key:
  // row r of strip k lies at x = 40 + 10 k, y = 30 + 10 r on the table.
  for (int32_t part = 0; part < 3; ++part) {
    if (part == 0) Picture("printer_measuring_page_table_idle.jpg");
    ClickItem(page, TVxPrinterMeasuringPage::kStartButton);
    ASSERT_EQ(page->TableState(), kVxTableReferencing) << part;
    EXPECT_EQ(page->StartButtonText(), QsaGetString(90995));
    if (part == 0) {
      // The part as the sheet lies on the table and on the other pages:
      // row A runs across at the bottom, a strip runs up; the patch asked
      // for is marked, not named (the sheet carries no names).
      EXPECT_EQ(page->StatusText(), Formatted(90994, 1, 3));
      const int32_t strips = page->Walk().StripsIn(0);
      const QsaRect a1 = page->ChartView().PatchRect(0, 0), rowAEnd = page->ChartView().PatchRect(strips - 1, 0),
                    stripTop = page->ChartView().PatchRect(0, kRows - 1);
      EXPECT_EQ(a1.top, rowAEnd.top);
      EXPECT_LT(a1.left, rowAEnd.left);
      EXPECT_EQ(a1.left, stripTop.left);
      EXPECT_GT(a1.top, stripTop.top);
      EXPECT_EQ(page->ChartView().Highlight(), 0) << "A1 first";
      Picture("printer_measuring_page_table_referencing.jpg");
    }
    const double places[3][2] = {
        {40.0 + 170 * part, 30}, {40.0 + 170 * part + 160, 30}, {40.0 + 170 * part + 160, 30.0 + 10 * (kRows - 1)}};
    ShowTheReferences(page, places);
    if (HasFatalFailure()) return;
    EXPECT_EQ(page->StatusText(), QsaGetString(90998));
    ClickItem(page, TVxPrinterMeasuringPage::kStartButton);
    ASSERT_EQ(page->TableState(), kVxTableScanning);
    if (part == 0) Picture("printer_measuring_page_table_scanning.jpg");
    ASSERT_TRUE(PumpUntil([&] { return page->TableState() != kVxTableScanning; })) << page->ErrorText();
    EXPECT_EQ(page->ErrorText(), "") << part;
    if (part < 2) {
      EXPECT_EQ(page->CurrentPart(), part + 1);
    }
  }
  EXPECT_TRUE(data_.AllPatchesMeasured());
  EXPECT_EQ(page->CanGoNext(), 1);
  EXPECT_EQ(page->StatusText(), QsaGetString(90208));
  ExpectMeasuredLikeThePrinter(data_, chart_.source, 1.0, 2.5);
  Picture("printer_measuring_page_table.jpg");
  Drop(page);
}

// The widest charts the chart page offers, 33 strips in one part: the
// offset chart FOGRA39L itself in rows of 33 (33 strips of 49 patches, as
// "Vx CMYK 1.1" prints them 5.04 mm apart) and its first 1485 patches (33
// strips of 45, 5.45 mm apart, as "ECI2002 CMYK" prints them), scanned by
// the table after it was shown the part's corners: the page marks the
// sheet's first patch, the last strip's first and its last patch, and the
// user puts the head on them as the table finds them, also with the sheet
// turned a little and the hand a fraction of a millimetre off.  The stored
// spectra against the chart's own data.
TEST_F(MeasuringPage, TheWidestChartsOnTheTable) {
  QsaMeasData* fogra = nullptr;
  ASSERT_EQ(QsaMeasDataLoadText(FOGRA_CHART, kQsaSigCMYK, false, false, &fogra), kQsaOk);
  QsaMeasDataPtr fograOwner(fogra);
  constexpr int32_t kStrips = 33;
  const struct {
    const char* what;
    int32_t rows;
    double origin[2], pitch, angle;
    double off[3][2];  // where the hand puts the head, from each corner's centre (mm)
  } cases[] = {
      {"33 strips of 49, 5.04 mm apart", 49, {24.30, 32.42}, 5.04, 0, {}},
      {"33 strips of 45, 5.45 mm apart", 45, {17.63, 32.63}, 5.45, 0, {}},
      {"33 strips of 49, turned 1.5 degrees, the hand off", 49, {40, 30}, 5.04, 1.5,
       {{0.4, -0.3}, {-0.4, 0.4}, {0.3, 0.4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = chart_.folder / std::to_string(c.rows);
    fs::create_directories(dir / "Reference Files" / "Printer");
    const int32_t patches = kStrips * c.rows;
    std::string reference = "CGATS.17\nQSAROWLENGTH " + std::to_string(kStrips) +
                            "\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\n"
                            "END_DATA_FORMAT\nNUMBER_OF_SETS " +
                            std::to_string(patches) + "\nBEGIN_DATA\n";
    for (int32_t i = 0; i < patches; ++i) reference += ChartFiles::Line(fogra, i, i);
    ChartFiles::Write(dir / "Reference Files" / "Printer" / "Vx CMYK 1.1.txt", reference + "END_DATA\n");
    TVxPrinterWizardData data;
    ASSERT_EQ(VxLoadChartReference(&data, dir.string()), kQsaOk);
    ASSERT_EQ(data.referenceData->count, patches);
    ChartFiles::Write(dir / "printed.txt", printer_test::PrintedChartText(data.referenceData));
    char layout[160];
    std::snprintf(layout, sizeof layout, "table_origin = %.2f, %.2f; table_pitch = %.2f, %.2f; table_angle = %.1f; ",
                  c.origin[0], c.origin[1], c.pitch, c.pitch, c.angle);
    const std::string settings = "devices = handheld, table; strip = " + std::to_string(c.rows) + "; " + layout +
                                 "noise = 0.15; seed = 3; chart = " + (dir / "printed.txt").string();
    wizard_test::ConfigureSimulation(settings.c_str());
    VxSetSdkOption("DeviceType", "Orvix1");
    auto* page = dynamic_cast<TVxPrinterMeasuringPage*>(VxNewPrinterMeasuringPage(&data, &host_));
    ASSERT_EQ(page->OnEnterPage(0, &host_), kQsaOk);
    PrintPageTest::Show(page);
    ASSERT_TRUE(page->TableMode());
    EXPECT_EQ(page->Walk().Parts().parts, 1);
    EXPECT_EQ(page->Walk().StripsIn(0), kStrips);
    ClickItem(page, TVxPrinterMeasuringPage::kStartButton);
    // The corners A1, A33 and the last row's patch of strip 33, each
    // marked in turn: the head goes onto it where the turned sheet has it.
    const int32_t corners[3][2] = {{0, 0}, {0, kStrips - 1}, {c.rows - 1, kStrips - 1}};
    TOrvixIODevice* table = VxGetCurrentTableDevice(false);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(page->ReferenceCount(), 3);
    const double turn = c.angle * 3.14159265358979323846 / 180;
    for (int32_t i = 0; i < 3; ++i) {
      const int32_t row = corners[i][0], strip = corners[i][1];
      const int32_t marked = page->ChartView().Highlight();
      EXPECT_EQ(marked, row * kStrips + strip) << "reference patch " << i + 1;
      if (i == 1 && c.angle == 0 && c.rows == 49) Picture("printer_measuring_page_widest_chart_corner.jpg");
      const double u = strip * c.pitch, v = row * c.pitch;
      const double place[2] = {c.origin[0] + u * std::cos(turn) - v * std::sin(turn) + c.off[i][0],
                               c.origin[1] + u * std::sin(turn) + v * std::cos(turn) + c.off[i][1]};
      ASSERT_EQ(table->MoveTo(place, 1), kQsaOk);
      PressInstrumentKey();
      ASSERT_TRUE(PumpUntil(
          [&] { return page->TableState() == kVxTableReferenced || page->ChartView().Highlight() != marked; }));
    }
    ASSERT_EQ(page->TableState(), kVxTableReferenced);
    ClickItem(page, TVxPrinterMeasuringPage::kStartButton);
    ASSERT_TRUE(PumpUntil([&] { return page->TableState() != kVxTableScanning; })) << page->ErrorText();
    EXPECT_EQ(page->ErrorText(), "");
    EXPECT_TRUE(data.AllPatchesMeasured());
    ExpectMeasuredLikeThePrinter(data, {}, 1.0, 3.0);  // mean 0.18, max 0.54
    if (c.angle != 0) Picture("printer_measuring_page_offset_chart_table.jpg");
    Drop(page);
    VxReleaseCurrentDevices();
  }
}

// The start page's table switch off: the hand-held instrument measures,
// although the table answers beside it.
TEST_F(MeasuringPage, TheHandHeldInstrumentChosenBesideTheTableMeasuresByHand) {
  Simulate("handheld, table");
  ASSERT_NO_FATAL_FAILURE(CalibrateHandHeld());
  ASSERT_NE(VxGetDeviceSerialNumber(), VxGetTableSerialNumber());
  TVxPrinterMeasuringPage* page = Show();
  EXPECT_FALSE(page->TableMode());
  EXPECT_STREQ(QsaMeasDataGetKeyword(data_.sampleData, "INSTRUMENTATION", ""), "orvix");
  EXPECT_TRUE(page->StripMode());
  ASSERT_TRUE(Swipe(page));
  EXPECT_EQ(page->CorrelatorStatus(), 0);
  EXPECT_EQ(page->CurrentIndex(), 1);
  EXPECT_EQ(data_.measuredFlags[0], 1);
  Drop(page);
}

// Another instrument made current drops the table object the page was
// given: the page lets go of it and leaves for the start page.
TEST_F(MeasuringPage, ATableDroppedUnderThePageIsLetGo) {
  Simulate("handheld, table");
  VxSetSdkOption("DeviceType", "Orvix1");
  TVxPrinterMeasuringPage* page = Show();
  ASSERT_TRUE(page->TableMode());
  ClickItem(page, TVxPrinterMeasuringPage::kStartButton);
  ASSERT_EQ(page->TableState(), kVxTableReferencing);
  wizard_test::BoxAnswerer answerer(IDOK);
  VxSetSdkOption("DeviceType", "Orvix0");
  ASSERT_TRUE(PumpUntil([&] { return page->IsBusy() == 0; }));
  EXPECT_FALSE(page->TableMode());
  EXPECT_EQ(host_.Count(kVxCmdReturnToStart), 1);
  PressInstrumentKey();  // the table's key no longer reaches the page
  wizard_test::Pump();
  Drop(page);
}

// A reference patch shown one patch off: the check's scan of the part's
// last strip, from the second reference patch to the third, reads the
// paper beyond its end, five times in a row; the table stops before it
// takes any strip and names the third as off; Start records them again,
// and with them shown where they are the part is scanned.
TEST_F(MeasuringPage, FiveOverCountingScansStopTheTableAndDoubtTheReferences) {
  Simulate("handheld, table", true);
  VxSetSdkOption("DeviceType", "Orvix1");
  TVxPrinterMeasuringPage* page = Show();
  ASSERT_TRUE(page->TableMode());
  TOrvixIODevice* table = VxGetCurrentTableDevice(false);
  ASSERT_NE(table, nullptr);
  ClickItem(page, TVxPrinterMeasuringPage::kStartButton);
  // The last row shown one patch too far on: every scan passes the paper
  // patch after the strip's patches.
  const double places[3][2] = {{40, 30}, {200, 30}, {200, 30.0 + 10 * kRows}};
  ShowTheReferences(page, places);
  if (HasFatalFailure()) return;
  ClickItem(page, TVxPrinterMeasuringPage::kStartButton);
  ASSERT_TRUE(PumpUntil([&] { return page->TableState() != kVxTableScanning; }));
  EXPECT_EQ(page->TableState(), kVxTableIdle);
  EXPECT_EQ(page->ErrorText(), Formatted(95405, 3));
  EXPECT_EQ(page->StatusText(), "");
  EXPECT_EQ(data_.measuredFlags[0], 0);
  double head[2] = {-1, -1};
  ASSERT_EQ(table->GetPosition(head, 0), kQsaOk);
  EXPECT_EQ(head[0], 0.0);  // parked
  EXPECT_EQ(head[1], 0.0);
  Picture("printer_measuring_page_table_stopped.jpg");

  ClickItem(page, TVxPrinterMeasuringPage::kStartButton);
  ASSERT_EQ(page->TableState(), kVxTableReferencing);
  EXPECT_EQ(page->StatusText(), Formatted(90994, 1, 3));
  EXPECT_EQ(page->ErrorText(), "");
  const double shown[3][2] = {{40, 30}, {200, 30}, {200, 30.0 + 10 * (kRows - 1)}};
  ShowTheReferences(page, shown);
  if (HasFatalFailure()) return;
  ClickItem(page, TVxPrinterMeasuringPage::kStartButton);
  ASSERT_TRUE(PumpUntil([&] { return page->TableState() != kVxTableScanning; }));
  EXPECT_EQ(page->ErrorText(), "");
  EXPECT_EQ(page->CurrentPart(), 1) << "the first part scanned";
  EXPECT_TRUE(data_.ColumnMeasured(0));
  Drop(page);
}

// CIE94 difference of every patch's stored spectrum from the colour the
// simulated press printed there (its model of the patch's inks); -1 for a
// patch not measured.
std::vector<double> FromThePress(const TVxPrinterWizardData& data, const QsaMeasData* inks) {
  const QsaMeasData* samples = data.sampleData;
  std::vector<double> differences(samples->count, -1.0);
  for (int32_t i = 0; i < samples->count; ++i) {
    if (!data.measuredFlags[i]) continue;
    double lab[3], printed[3], xyz[3];
    if (QsaSpectrumToColor(samples->values + i * samples->channels, nullptr, nullptr, kQsaSigLab, lab) != kQsaOk)
      continue;
    PressXyz(PressModel::Fogra39L().Reflectance(inks->values + i * inks->channels), xyz);
    PressLab(xyz, printed);
    differences[i] = QsaColorDeltaE94(kQsaSigLab, lab, printed);
  }
  return differences;
}

// Every chart the chart page offers (its reference files as they ship),
// and the scanner's target measured on the same page (laid out here as the
// easy RGB chart), printed on the simulated press and laid on the table
// with patches 6 mm apart.  The user shows the table its reference
// patches with one of them off its mark, one strip or one patch towards
// the chart's middle, each reference in turn, and then two of them.  The
// table takes no strip: it stops, names the reference patches that are
// off and says what to do, and the page does not say that every patch is
// measured.  (Every pair of references off is crossed on the simulated
// table itself, in table_references_test.cpp.)  Shown the reference patches where they lie, the table scans
// the part and every patch holds the colour printed there, judged against
// the press's colours of the chart's inks, not the page's.  Then every
// patch's reading is spoilt and one strip doubted, as by the profile's
// check: a new scan replaces every strip of the part, not only the
// doubted one.
TEST_F(MeasuringPage, AReferencePatchOffItsMarkIsNamedAndNoStripIsTakenForAnother) {
  constexpr double kPitch = 6, kOrigin[2] = {40, 30};
  const struct {
    const char* what;
    uint32_t references;  // those placed off their marks (bit i: reference i) by strips and rows
    int32_t strips, rows;
  } offs[] = {
      {"reference 1 a strip on", 1, 1, 0},    {"reference 1 a patch up", 1, 0, 1},
      {"reference 2 a strip back", 2, -1, 0}, {"reference 2 a patch up", 2, 0, 1},
      {"reference 3 a strip back", 4, -1, 0}, {"reference 3 a patch down", 4, 0, -1},
      {"references 2 and 3 a strip back", 6, -1, 0},
  };
  // The error line naming the references off (bit i: reference i).
  const auto Named = [](uint32_t references) {
    int32_t numbers[2] = {}, n = 0;
    for (int32_t i = 0; i < 3; ++i)
      if (references & (1u << i)) numbers[n++] = i + 1;
    return n == 1 ? Formatted(95405, numbers[0]) : Formatted(95410, numbers[0], numbers[1]);
  };
  const auto measure = [&](const std::string& name, TVxPrinterWizardData* data, const fs::path& dir) {
    SCOPED_TRACE(name);
    const QsaMeasDataPtr inks = printer_test::PrintedInks(data->referenceData);
    ChartFiles::Write(dir / "printed.txt", printer_test::PrintedChartText(inks.get()));
    char layout[96];
    std::snprintf(layout, sizeof layout, "table_origin = %g, %g; table_pitch = %g, %g; ", kOrigin[0], kOrigin[1],
                  kPitch, kPitch);
    const std::string settings = "devices = handheld, table; " + std::string(layout) +
                                 "noise = 0.15; seed = 5; strip = " +
                                 std::to_string(printer_test::PrintedStripLength(inks.get(), false)) +
                                 "; chart = " + (dir / "printed.txt").string();
    wizard_test::ConfigureSimulation(settings.c_str());
    VxSetSdkOption("DeviceType", "Orvix1");
    auto* page = dynamic_cast<TVxPrinterMeasuringPage*>(VxNewPrinterMeasuringPage(data, &host_));
    ASSERT_EQ(page->OnEnterPage(0, &host_), kQsaOk);
    PrintPageTest::Show(page);
    ASSERT_TRUE(page->TableMode());
    ASSERT_EQ(page->Walk().Parts().parts, 1);
    int16_t corners[4][2];
    ASSERT_EQ(VxTableReferencePatches(page->Walk().Rows(), page->Walk().StripsIn(0), corners), page->ReferenceCount());
    // Start, the reference patches shown (one of them moved), Start again
    // and the table left to scan.
    const auto scan = [&](uint32_t moved, int32_t strips, int32_t rows) {
      double places[4][2];
      for (int32_t i = 0; i < page->ReferenceCount(); ++i) {
        const bool off = moved & (1u << i);
        places[i][0] = kOrigin[0] + kPitch * (corners[i][1] + (off ? strips : 0));
        places[i][1] = kOrigin[1] + kPitch * (corners[i][0] + (off ? rows : 0));
      }
      ClickItem(page, TVxPrinterMeasuringPage::kStartButton);
      ASSERT_EQ(page->TableState(), kVxTableReferencing);
      ShowTheReferences(page, places);
      ClickItem(page, TVxPrinterMeasuringPage::kStartButton);
      ASSERT_TRUE(PumpUntil([&] { return page->TableState() != kVxTableScanning; })) << page->ErrorText();
    };
    // Every patch measured as printed, and told so.
    const auto expectEveryPatchAsPrinted = [&](const char* when) {
      EXPECT_EQ(page->ErrorText(), "") << when;
      EXPECT_TRUE(data->AllPatchesMeasured()) << when;
      EXPECT_TRUE(data->NoPatchErrors()) << when;
      EXPECT_EQ(page->StatusText(), QsaGetString(90208)) << when;
      const std::vector<double> after = FromThePress(*data, inks.get());
      EXPECT_EQ(std::count(after.begin(), after.end(), -1.0), 0) << when;
      const double mean = std::accumulate(after.begin(), after.end(), 0.0) / after.size();
      const double worst = *std::max_element(after.begin(), after.end());
      std::printf("%s, %s: mean dE94 %.2f, max %.2f against the press\n", name.c_str(), when, mean, worst);
      EXPECT_LT(mean, 1.0) << when;
      EXPECT_LT(worst, 3.0) << when;
    };
    for (const auto& off : offs) {
      SCOPED_TRACE(off.what);
      ASSERT_NO_FATAL_FAILURE(scan(off.references, off.strips, off.rows));
      const int32_t taken = int32_t(std::count(data->measuredFlags.begin(), data->measuredFlags.end(), 1));
      std::printf("%s, %s: %d patches taken\n", name.c_str(), off.what, taken);
      EXPECT_EQ(taken, 0);
      EXPECT_EQ(page->TableState(), kVxTableIdle);
      EXPECT_EQ(page->ErrorText(), Named(off.references));
      EXPECT_NE(page->StatusText(), QsaGetString(90208));
      if (name == "Vx CMYK 1.1.txt" && off.strips && (off.references == 1 || off.references == 6))
        Picture(off.references == 1 ? "printer_measuring_page_table_reference_off.jpg"
                                    : "printer_measuring_page_table_references_off.jpg");
    }
    ASSERT_NO_FATAL_FAILURE(scan(0, 0, 0));
    expectEveryPatchAsPrinted("the reference patches shown where they lie");

    QsaMeasData* samples = data->sampleData;
    std::fill_n(samples->values, samples->count * samples->channels, 0.5);  // a grey reading everywhere
    data->SetPatchError(4, 1);                                                // strip 5 doubted
    ASSERT_NO_FATAL_FAILURE(scan(0, 0, 0));
    expectEveryPatchAsPrinted("the readings spoilt, strip 5 doubted, scanned again");
    Drop(page);
    VxReleaseCurrentDevices();
  };
  for (const bool cmyk : {true, false})
    for (int16_t number = 1; number <= 3; ++number) {
      const std::string reference = VxPrinterChartOf(cmyk, number).reference;
      const std::string name = reference.substr(reference.rfind('\\') + 1);
      if (!fs::exists(fs::path(PRINTER_REFERENCES) / name)) continue;  // not offered
      const fs::path dir = chart_.folder / (std::to_string(cmyk) + std::to_string(number));
      fs::create_directories(dir / "Reference Files" / "Printer");
      fs::copy_file(fs::path(PRINTER_REFERENCES) / name, dir / "Reference Files" / "Printer" / name);
      TVxPrinterWizardData data;
      data.isCmyk = cmyk;
      data.chartSelection = number;
      ASSERT_EQ(VxLoadChartReference(&data, dir.string()), kQsaOk);
      measure(name, &data, dir);
      if (HasFatalFailure()) return;
    }
  const fs::path scanner = chart_.folder / "scanner", target = scanner / kVxScannerTargetLayout;
  fs::create_directories(target.parent_path());
  fs::copy_file(fs::path(PRINTER_REFERENCES) / "Vx Easy RGB 1.2.txt", target);
  TVxScannerWizardData data;
  data.measureReference = 1;
  data.referenceData = VxLoadScannerTargetLayout({scanner.string(), scanner.string()});
  ASSERT_NE(data.referenceData, nullptr);
  measure("the scanner's target", &data, scanner);
}

}  // namespace
