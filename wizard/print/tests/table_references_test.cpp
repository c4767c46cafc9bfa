// The scanning table's check of the reference patches the user showed it,
// on the simulated table (outside/orvixio) bound as the device SDK: every
// chart the chart page offers, printed on the simulated press, lies on the
// table with patches 5.04 mm apart, as the default chart's sheet, and its
// part is scanned as the measuring page scans it.  Each reference patch is
// shown one strip or one patch off its mark, towards the chart's middle
// and away from it, alone and with every other one, by a hand that puts
// the instrument up to 0.5 mm beside a patch's middle (its aperture still
// on the patch).  The table never names a reference patch on its mark and
// takes no strip wrongly; moved towards the middle, it names exactly
// those moved and takes no strip.  Shown where they lie, it takes every
// strip.  What was taken is judged by the simulation's own sheet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_loaders.h"
#include "colorlib/spaces/color_difference.h"
#include "colorlib/spaces/spectral.h"
#include "wizard/core/vx_orvixio_device.h"
#include "wizard/print/tests/bound_simulation.h"
#include "wizard/print/tests/printed_chart_text.h"
#include "wizard/print/vx_measuring_walk.h"
#include "wizard/print/vx_print_prediction.h"
#include "wizard/print/vx_table_measuring.h"

namespace fs = std::filesystem;

namespace {

constexpr double kOrigin[2] = {40, 30}, kPitch = 5.04;  // mm; strips across x, patches along y

// A chart the chart page offers, as it ships.
QsaMeasDataPtr ShippedChart(const std::string& name) {
  QsaMeasData* chart = nullptr;
  const std::string path = std::string(PRINTER_REFERENCES) + "/" + name;
  if (QsaMeasDataLoad(path.c_str(), kQsaSigCMYK, false, false, &chart) == kQsaOk) return QsaMeasDataPtr(chart);
  EXPECT_EQ(QsaMeasDataLoad(path.c_str(), kQsaSigRGB, false, false, &chart), kQsaOk) << name;
  return QsaMeasDataPtr(chart);
}

// Where the user shows a reference patch: its patch moved by strips and
// patches.
struct Shown {
  int32_t strips = 0, patches = 0;
};

// One shipped chart on the table: the wizard's data, the colours the
// measuring page expects and the table measuring it.
class ChartOnTheTable {
 public:
  explicit ChartOnTheTable(const std::string& name)
      : walk_(0, 1), printed_(fs::temp_directory_path() / ("table_refs_" + std::to_string(::getpid()))) {
    data_.referenceData = ShippedChart(name).release();
    if (!data_.referenceData) return;
    EXPECT_EQ(data_.CreateSampleData(kQsaSigSpectrum), kQsaOk);
    data_.patchCount = data_.referenceData->count, data_.patchesPerRow = data_.referenceData->rowLength;
    data_.rowCount = data_.patchCount / data_.patchesPerRow;
    walk_ = VxChartWalk(data_.patchCount, data_.patchesPerRow);
    expected_.reset(VxNewPrintedColours(data_.referenceData));
    const QsaMeasDataPtr inks = printer_test::PrintedInks(data_.referenceData);
    std::ofstream(printed_) << printer_test::PrintedChartText(inks.get());
    char settings[512];
    std::snprintf(settings, sizeof settings,
                  "devices = handheld, table; table_origin = %g, %g; table_pitch = %g, %g; noise = 0.15; seed = 9; "
                  "strip = %d; chart = %s",
                  kOrigin[0], kOrigin[1], kPitch, kPitch, walk_.Rows(), printed_.c_str());
    simulation_ = std::make_unique<printer_test::BoundSimulation>(settings);
    VxSetSdkOption("DeviceType", "Orvix1");
    EXPECT_EQ(table_.SelectKindQuiet(kDeviceReflective), kQsaOk);
    EXPECT_EQ(measuring_.CalibrateTable(walk_.Rows()), kQsaOk);
  }
  ~ChartOnTheTable() { fs::remove(printed_); }

  bool Ready() const { return simulation_ && expected_ && measuring_.calibrated; }
  int32_t Strips() const { return walk_.StripsIn(0); }
  int32_t References() const {
    int16_t corners[4][2];
    return VxTableReferencePatches(walk_.Rows(), Strips(), corners);
  }

  // The user shows the reference patches (jitter: how far beside each
  // patch's middle the hand puts the instrument, mm, each reference to
  // another side) and presses Start: the check, then strip after strip
  // until the part's first strips (all of them when not given) are
  // scanned or the table stops.  The table's last status.
  QsaStatus Scan(const Shown (&shown)[3], double jitter, int32_t strips = 0) {
    int16_t corners[4][2];
    const int32_t n = VxTableReferencePatches(walk_.Rows(), Strips(), corners);
    double places[3][2];
    for (int32_t i = 0; i < n; ++i) {
      const double beside[2] = {jitter * (i == 1 ? -1 : 1), jitter * (i == 2 ? -1 : 1)};
      places[i][0] = kOrigin[0] + kPitch * (corners[i][1] + shown[i].strips) + beside[0];
      places[i][1] = kOrigin[1] + kPitch * (corners[i][0] + shown[i].patches) + beside[1];
    }
    const int32_t c = n > 2 ? 2 : n - 1;
    EXPECT_EQ(table_.SetChartGeometry(corners[0], corners[1], corners[c], places[0], places[1], places[c], 0), kQsaOk);
    data_.ResetPatchFlags();
    measuring_.StartCheck();
    measuring_.state = kVxTableScanning;
    measuring_.errorsInARow = 0;
    measuring_.stripsScanned = 0;
    QsaStatus status = kQsaOk;
    while (status == kQsaOk && !measuring_.referencesChecked)
      status = measuring_.CheckReferences(expected_.get(), walk_.Parts(), 0, Strips());
    for (int32_t strip = 0; status == kQsaOk && strip < (strips > 0 ? strips : Strips());) {
      const int32_t before = measuring_.stripsScanned;
      status = measuring_.ScanStrip(&data_, expected_.get(), walk_.Parts(), 0, strip);
      strip += measuring_.stripsScanned - before;
    }
    return status;
  }

  // The strips taken, and those with a patch that holds another colour
  // than the sheet's there (CIE94 above 1.5: the instrument's scatter
  // stays below 0.7).
  int32_t StripsTaken() const {
    int32_t taken = 0;
    for (int32_t strip = 0; strip < data_.patchesPerRow; ++strip) taken += data_.ColumnMeasured(strip);
    return taken;
  }
  int32_t StripsTakenWrongly() {
    const QsaMeasData* samples = data_.sampleData;
    int32_t wrong = 0;
    for (int32_t strip = 0; strip < data_.patchesPerRow; ++strip) {
      if (!data_.ColumnMeasured(strip)) continue;
      double worst = 0;
      for (int32_t row = 0; row < walk_.Rows(); ++row) {
        const int32_t index = row * data_.patchesPerRow + strip;
        double lab[3], sheet[3];
        QsaSpectrumToColor(samples->values + index * samples->channels, nullptr, nullptr, kQsaSigLab, lab);
        simulation_->Sdk().Chart().PatchLab(strip * walk_.Rows() + row, sheet);
        worst = std::max(worst, QsaColorDeltaE94(kQsaSigLab, lab, sheet));
      }
      wrong += worst > 1.5;
    }
    return wrong;
  }

  TVxTableMeasuring& Measuring() { return measuring_; }

 private:
  TVxPrinterWizardData data_;
  VxChartWalk walk_;
  QsaMeasDataPtr expected_;
  fs::path printed_;
  std::unique_ptr<printer_test::BoundSimulation> simulation_;
  TOrvixIODevice table_;
  TVxTableMeasuring measuring_{&table_, TVxConfigFile(""), 5};
};

// The shipped charts, the scanner's target among them (it is laid out as
// the easy RGB chart).
const char* const kCharts[] = {"Vx CMYK 1.1.txt", "ECI2002 CMYK Vx Ref.txt", "Vx Easy CMYK 1.2.txt",
                               "Vx Easy RGB 1.2.txt"};

// A reference patch moved off its mark: sideways by a strip or along by
// a patch, towards the part's middle or away from it.  The corners are
// (row 0, strip 0), (row 0, last strip), (last row, last strip).
Shown Moved(int32_t reference, bool sideways, bool inward) {
  const int32_t towardsMiddle[3][2] = {{1, 1}, {-1, 1}, {-1, -1}};  // strips, patches
  const int32_t sign = inward ? 1 : -1;
  Shown s;
  (sideways ? s.strips : s.patches) = sign * towardsMiddle[reference][sideways ? 0 : 1];
  return s;
}

std::string Named(uint32_t references) {
  std::string text;
  for (int32_t i = 0; i < 3; ++i)
    if (references & (1u << i)) text += (text.empty() ? "" : " ") + std::to_string(i + 1);
  return text.empty() ? "none" : text;
}

TEST(TableReferences, EveryReferenceOffAloneOrWithAnotherIsNamedAndNothingIsTaken) {
  for (const char* name : kCharts) {
    ChartOnTheTable chart(name);
    ASSERT_TRUE(chart.Ready()) << name;
    ASSERT_EQ(chart.References(), 3) << name;
    int32_t cases = 0;
    for (uint32_t off = 1; off < 7; ++off)  // one or two references off
      for (int32_t kinds = 0; kinds < 16; ++kinds) {
        Shown shown[3];
        int32_t k = 0;
        for (int32_t i = 0; i < 3; ++i)
          if (off & (1u << i)) shown[i] = Moved(i, kinds >> (2 * k) & 1, kinds >> (2 * k + 1) & 1), ++k;
        if (kinds >= (1 << (2 * k))) continue;  // the same moves again
        ++cases;
        const bool inward = (kinds & 2) && (k < 2 || (kinds & 8));
        // Past the check the first strip shows what the table goes on with.
        const QsaStatus status = chart.Scan(shown, 0.5 * (cases % 3 - 1), 1);
        const uint32_t named = status == kVxTableReferencesOff ? chart.Measuring().misplaced : 0;
        char what[160];
        std::snprintf(what, sizeof what, "%s, moved %d,%d %d,%d %d,%d: status %d, named %s", name, shown[0].strips,
                      shown[0].patches, shown[1].strips, shown[1].patches, shown[2].strips, shown[2].patches, status,
                      Named(named).c_str());
        SCOPED_TRACE(what);
        EXPECT_EQ(named & ~off, 0u) << "a reference on its mark named";
        EXPECT_EQ(chart.StripsTakenWrongly(), 0);
        if (inward) {
          EXPECT_EQ(named, off);
          EXPECT_EQ(chart.StripsTaken(), 0);
        } else if (status == kQsaOk) {
          // Shown beyond the chart's end along a strip, the scans pass the
          // same patches: the table goes on and finds its strips.
          EXPECT_EQ(chart.StripsTaken(), 1);
        }
      }
    EXPECT_EQ(cases, 60) << name;
    const Shown asMarked[3];
    EXPECT_EQ(chart.Scan(asMarked, 0.5), kQsaOk) << name;
    EXPECT_EQ(chart.StripsTaken(), chart.Strips()) << name;
    EXPECT_EQ(chart.StripsTakenWrongly(), 0) << name;
  }
}

}  // namespace
