/*
 * Judges a photographed chart by setting its camera RGB values against the reference Lab values.
 * CheckChartData refuses unusable colour spaces, turns a spectral reference into Lab, loads the
 * thresholds and calls RunChecks, which puts both sets into a Chart and runs the exposure,
 * lighting and grey-balance checks in that order. Each check yields a message id or 0, and Record
 * turns the result into a report entry and a status. The thresholds sit in one static object
 * shared by all runs, so a value read from the preferences stays in force for later runs.
 */
#include "wizard/print/vx_chart_checks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "colorlib/measure/chart_layout.h"
#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_settings.h"
#include "colorlib/spaces/color_difference.h"
#include "colorlib/spaces/spectral_tables.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "wizard/print/vx_dc_options.h"

namespace {

constexpr const char* kPrefs = "DCMeasureDataCheckPrefs";

struct ThresholdKey {
  const char* name;
  double VxChartCheckThresholds::*field;
};
// Reading and writing both go through this table, so a threshold added to the struct but not here
// would be neither loaded nor saved.
constexpr ThresholdKey kKeys[] = {
    {"WhiteRGBminValue", &VxChartCheckThresholds::whiteRGBmin},
    {"WhiteRGBmaxValue", &VxChartCheckThresholds::whiteRGBmax},
    {"LabPatchIsGrayabMax", &VxChartCheckThresholds::grayAbMax},
    {"LabPatchIsWhiteLmin", &VxChartCheckThresholds::whiteLmin},
    {"LabPatchIsBlackLmax", &VxChartCheckThresholds::blackLmax},
    {"RelativLightCheckMax", &VxChartCheckThresholds::relativeLightMax},
    {"AbsolutLightCheckMax", &VxChartCheckThresholds::absoluteLightMax},
    {"LabPatchIsWhiteLminGrBal", &VxChartCheckThresholds::whiteLminGrayBalance},
    {"GrayBalanceMaxDiff", &VxChartCheckThresholds::grayBalanceMaxDiff},
    {"MaxDiffOuterToInner", &VxChartCheckThresholds::maxDiffOuterToInner},
    {"MaxDeltaEOuterToInner", &VxChartCheckThresholds::maxDeltaEOuterToInner},
};

void ReadThresholds(const QsaPropertyTree* preferences, VxChartCheckThresholds* t) {
  const QsaPropertyTree* tree = preferences ? QsaGetSubTree(preferences, kPrefs) : nullptr;
  if (!tree) return;
  // The present value is passed as the default, so a name the subtree lacks leaves its threshold
  // as it was.
  for (const ThresholdKey& key : kKeys) t->*key.field = QsaGetDoubleProperty(tree, key.name, t->*key.field);
}

void WriteThresholds(QsaPropertyTree* preferences, const VxChartCheckThresholds& t) {
  // Unlike reading, this adds the subtree when it is absent, so the first run leaves a full set of
  // values there to edit.
  QsaPropertyTree* tree = preferences ? QsaGetOrAddSubTree(preferences, kPrefs) : nullptr;
  if (!tree) return;
  for (const ThresholdKey& key : kKeys) QsaSetDoubleProperty(tree, key.name, t.*key.field);
}

void ClearReport(DCCheckReport* report) {
  report->count = 0;
  // Zeroing the first character is enough to make each text an empty string; the rest of the
  // buffers keeps its old bytes.
  for (DCCheckReport::Entry& entry : report->entries) entry.title[0] = entry.text[0] = 0;
}

// The title (id) and text (id + 1) of the string tables, the values filled
// into the text's %1, %2, ...
void AddMessage(DCCheckReport* report, int32_t titleId, const std::vector<std::string>& values = {}) {
  // A message that finds the report full is dropped. RunChecks adds at most three (exposure,
  // lighting, grey balance), which leaves room in the four entries.
  if (!report || report->count >= kVxCheckReportEntries) return;
  DCCheckReport::Entry& entry = report->entries[report->count++];
  const char* title = QsaGetString(titleId);  // each text is copied before the next lookup
  std::snprintf(entry.title, sizeof entry.title, "%s", title ? title : "");
  const char* text = QsaGetString(titleId + 1);
  // snprintf cuts a filled text longer than 511 characters and still ends it with a zero.
  std::snprintf(entry.text, sizeof entry.text, "%s", text ? QsaFillInString(text, values).c_str() : "");
}

using Triple = std::array<double, 3>;

// The reference Lab and camera RGB values of the chart's patches on its
// grid of rows and columns.
class Chart {
 public:
  // Both sets are read with the reference's patch count, so the caller must have made sure that
  // the counts are equal. The thresholds are held by reference and have to outlive the chart.
  Chart(const QsaMeasData* lab, const QsaMeasData* rgb, const VxChartCheckThresholds& t)
      : t_(t), count_(QsaMeasDataGetCount(lab)), columns_(QsaMeasDataGetRowLength(lab)) {
    // A set without a row length is taken as one single row: 24 patches become 24 columns and 1
    // row. An empty set ends up with 0 rows and 0 columns.
    if (columns_ <= 0) columns_ = count_;
    rows_ = columns_ > 0 ? count_ / columns_ : 0;
    for (int i = 0; i < count_; ++i) {
      lab_.push_back(Values(lab, i));
      rgb_.push_back(Values(rgb, i));
    }
  }
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  int Count() const { return count_; }
  // -1 when no patch lies there (the layout takes the row first).
  int Index(int row, int column) const {
    // The lookup's status is not used: the start value -1 stands for no patch, and the range test
    // below protects Lab and Rgb, which do not check their index.
    int index = -1;
    QsaChartPatchIndex(count_, columns_, QsaChartPosition{int16_t(row), int16_t(column)}, &index);
    return index >= 0 && index < count_ ? index : -1;
  }
  const Triple& Lab(int i) const { return lab_[size_t(i)]; }
  const Triple& Rgb(int i) const { return rgb_[size_t(i)]; }
  // Neutral by the magnitudes of a* and b*.
  bool Neutral(int i) const { return std::fabs(Lab(i)[1]) <= t_.grayAbMax && std::fabs(Lab(i)[2]) <= t_.grayAbMax; }
  const VxChartCheckThresholds& Limits() const { return t_; }

 private:
  static Triple Values(const QsaMeasData* set, int i) {
    double v[10] = {};
    QsaMeasDataGetPatch(set, i, v);
    return {v[0], v[1], v[2]};
  }
  const VxChartCheckThresholds& t_;
  int count_, columns_, rows_ = 0;
  std::vector<Triple> lab_, rgb_;
};

// The border positions: first and last row column by column, then first
// and last column of the rows between.
std::vector<int> BorderWalk(const Chart& chart) {
  // A chart of 4 rows and 6 columns gives 12 entries from the first loop and 4 from the second,
  // with no corner taken twice. With a single row, first and last row coincide and each patch is
  // listed twice, which does no harm because a patch differs from itself by 0.
  std::vector<int> walk;
  const int last = chart.Rows() - 1, lastColumn = chart.Columns() - 1;
  for (int c = 0; c <= lastColumn; ++c) {
    walk.push_back(chart.Index(0, c));
    walk.push_back(chart.Index(last, c));
  }
  for (int r = 1; r < last; ++r) {
    walk.push_back(chart.Index(r, 0));
    walk.push_back(chart.Index(r, lastColumn));
  }
  return walk;
}

Triple Difference(const Triple& a, const Triple& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

bool WithinAbsolute(const Triple& d, double limit) {
  return std::fabs(d[0]) <= limit && std::fabs(d[1]) <= limit && std::fabs(d[2]) <= limit;
}

// The channel differences agree: no light of another colour.
bool WithinRelative(const Triple& d, double limit) {
  // With the limit 7, the difference (10, 9, 11) passes, as the light is only weaker by about the
  // same amount in all channels. (10, 1, 9) fails because 10 - 1 = 9, although each value is
  // within the absolute limit of 15.
  return std::fabs(d[0] - d[1]) <= limit && std::fabs(d[0] - d[2]) <= limit && std::fabs(d[1] - d[2]) <= limit;
}

struct BorderLists {
  std::vector<int> white, black, grey;
};

// False when a border position holds no patch or a coloured one.
bool ClassifyBorder(const Chart& chart, const std::vector<int>& walk, BorderLists* lists) {
  for (int index : walk) {
    // Stops at the first unusable position and leaves the lists partly filled, so they may be used
    // only after a true result.
    if (index < 0 || !chart.Neutral(index)) return false;
    const double l = chart.Lab(index)[0];
    // Both comparisons are strict: with the defaults, L* of exactly 90 or exactly 23 still counts
    // as grey.
    if (l > chart.Limits().whiteLmin)
      lists->white.push_back(index);
    else if (l < chart.Limits().blackLmax)
      lists->black.push_back(index);
    else
      lists->grey.push_back(index);
  }
  return true;
}

// Whether every pair of the list passes the test.
template <typename Test>
bool EveryPair(const Chart& chart, const std::vector<int>& list, Test test) {
  // Each pair is tested once, which suffices because the tests look at magnitudes and the sign of
  // the difference does not matter. Lists with no patch or one patch pass.
  for (size_t i = 0; i < list.size(); ++i)
    for (size_t j = i + 1; j < list.size(); ++j)
      if (!test(Difference(chart.Rgb(list[i]), chart.Rgb(list[j])))) return false;
  return true;
}

int32_t CheckBorderPairs(const Chart& chart, const BorderLists& lists) {
  const VxChartCheckThresholds& t = chart.Limits();
  auto absolute = [&t](const Triple& d) { return WithinAbsolute(d, t.absoluteLightMax); };
  auto relative = [&t](const Triple& d) { return WithinRelative(d, t.relativeLightMax); };
  // Only the first failure is returned. The absolute tests come first, so a large difference is
  // reported as uneven brightness even if its colour shifts too; the colour message is left for
  // patches that are close in level.
  if (!EveryPair(chart, lists.white, absolute)) return kVxCheckWhiteOrGreyUneven;
  if (!EveryPair(chart, lists.black, absolute)) return kVxCheckBlackUneven;
  if (!EveryPair(chart, lists.grey, absolute)) return kVxCheckWhiteOrGreyUneven;
  for (const std::vector<int>* list : {&lists.white, &lists.black, &lists.grey})
    if (!EveryPair(chart, *list, relative)) return kVxCheckLightColourUneven;
  return 0;
}

// Each neutral patch inside against the border patches of like reference.
int32_t CheckOuterToInner(const Chart& chart, const std::vector<int>& walk) {
  const VxChartCheckThresholds& t = chart.Limits();
  // The loops leave out the border, so a chart with fewer than three rows or columns has no inner
  // patch and passes.
  for (int c = 1; c < chart.Columns() - 1; ++c) {
    for (int r = 1; r < chart.Rows() - 1; ++r) {
      const int inner = chart.Index(r, c);
      if (inner < 0 || !chart.Neutral(inner)) continue;
      for (int border : walk) {
        // Only border patches whose reference is closer than maxDeltaEOuterToInner can be expected
        // to photograph alike. The walk's indexes need no test here, because CheckLighting comes
        // this far only after ClassifyBorder found a patch at each position.
        if (QsaColorDistance(kQsaSigLab, chart.Lab(inner).data(), chart.Lab(border).data(), kQsaSigLab) >=
            t.maxDeltaEOuterToInner)
          continue;
        const Triple d = Difference(chart.Rgb(inner), chart.Rgb(border));
        if (!WithinAbsolute(d, t.maxDiffOuterToInner) || !WithinRelative(d, t.relativeLightMax))
          return kVxCheckInnerDiffers;
      }
    }
  }
  return 0;
}

// 0 when the lighting is even or the border is not all neutral.
int32_t CheckLighting(const Chart& chart) {
  const std::vector<int> walk = BorderWalk(chart);
  BorderLists lists;
  // Coloured or absent border patches give no basis for comparing the light, so such a chart
  // passes without a message.
  if (!ClassifyBorder(chart, walk, &lists)) return 0;
  const int32_t message = CheckBorderPairs(chart, lists);
  return message ? message : CheckOuterToInner(chart, walk);
}

// A neutral's channels as the grey balance wants them: none farther than
// the limit from their mean.
bool Balanced(const Triple& rgb, double limit) {
  // With the limit 7, (200, 205, 210) has the mean 205 and deviations of 5, 0 and 5, so it passes.
  // (190, 205, 210) has the mean 201.67, and its first channel is 11.67 away, so it fails.
  const double mean = (rgb[0] + rgb[1] + rgb[2]) / 3;
  return std::fabs(rgb[0] - mean) <= limit && std::fabs(rgb[1] - mean) <= limit && std::fabs(rgb[2] - mean) <= limit;
}

int32_t CheckGreyBalance(const Chart& chart) {
  const VxChartCheckThresholds& t = chart.Limits();
  for (int i = chart.Count() - 1; i >= 0; --i) {
    const Triple& lab = chart.Lab(i);
    // The limits themselves are excluded here, while Neutral includes them: a patch with a* of
    // exactly 3 is skipped by default. There is no lower bound for L*, so dark neutrals are judged
    // too.
    if (lab[0] >= t.whiteLminGrayBalance || std::fabs(lab[1]) >= t.grayAbMax || std::fabs(lab[2]) >= t.grayAbMax)
      continue;
    if (!Balanced(chart.Rgb(i), t.grayBalanceMaxDiff)) return kVxCheckGreyBalance;
  }
  // A chart without a suitable neutral patch also gets here and counts as balanced.
  return 0;
}

// The test is a plain function pointer, so the lambdas passed in cannot capture anything; that is
// why the limit travels as its own argument.
bool AnyChannel(const Triple& rgb, bool (*test)(double value, double limit), double limit) {
  return test(rgb[0], limit) || test(rgb[1], limit) || test(rgb[2], limit);
}

// A white too dark in some channel while its brightest is exposed well
// enough and its channels are out of balance: the light's colour darkens
// the others, not the exposure.  Its channels as shares of the brightest.
bool ColourCast(const Triple& white, const VxChartCheckThresholds& t, std::vector<std::string>* shares) {
  const double brightest = std::max({white[0], white[1], white[2]});
  // A white of (230, 220, 150) goes on: 230 reaches 210, and the mean 200 is up to 50 away from a
  // channel. Its shares become 1.00, 0.96 and 0.65. The first test also keeps the division below
  // from dividing by 0 as long as whiteRGBmin is positive.
  if (brightest < t.whiteRGBmin || Balanced(white, t.grayBalanceMaxDiff)) return false;
  for (double channel : white) {
    char share[16];
    std::snprintf(share, sizeof share, "%.2f", channel / brightest);
    shares->push_back(share);
  }
  return true;
}

// The white and black patches of the camera data (-1: none found); the
// message, 0, or -1 when the corners cannot be found.  A colour cast's
// text gets the white's channel shares.
int32_t CheckWhiteAndBlack(const Chart& chart, QsaMeasData* camera, std::vector<std::string>* values) {
  // The search has to come before the two index lookups, which ask the same set for its corners.
  if (QsaMeasDataFindCornerPatches(camera) != kQsaOk) return -1;
  const int white = QsaMeasDataGetCornerIndex(camera, kQsaCornerWhite);
  const int black = QsaMeasDataGetCornerIndex(camera, kQsaCornerBlack);
  const VxChartCheckThresholds& t = chart.Limits();
  if (white >= 0) {
    // Too bright is tested before too dark, so a white of (250, 240, 180) is reported as too
    // bright and not as a colour cast. Any white message also ends the function before the black
    // patch is looked at.
    if (AnyChannel(chart.Rgb(white), [](double v, double l) { return v > l; }, t.whiteRGBmax))
      return kVxCheckWhiteTooBright;
    if (AnyChannel(chart.Rgb(white), [](double v, double l) { return v < l; }, t.whiteRGBmin))
      return ColourCast(chart.Rgb(white), t, values) ? kVxCheckColourCast : kVxCheckWhiteTooDark;
  }
  // A single channel at exactly 0 is enough; the limit argument is unused in this test.
  if (black >= 0 && AnyChannel(chart.Rgb(black), [](double v, double) { return v == 0; }, 0))
    return kVxCheckBlackClipped;
  return 0;
}

// 20002 (the user may go on) when the check failed.
QsaStatus Record(int32_t message, DCCheckReport* report, const std::vector<std::string>& values = {}) {
  // A result of -1 adds no message but still counts as a failure.
  if (message > 0) AddMessage(report, message, values);
  return message ? kQsaCancelled : kQsaOk;
}

QsaStatus RunChecks(const QsaMeasData* lab, QsaMeasData* camera, DCCheckReport* report, DCOptions* options,
                    const VxChartCheckThresholds& t) {
  // This has to come before the Chart is built, since its constructor reads both sets by the same
  // index. The options are left untouched in this case.
  if (QsaMeasDataGetCount(lab) != QsaMeasDataGetCount(camera)) {
    AddMessage(report, kVxCheckCountsDiffer);
    return kQsaNoConversion;
  }
  const Chart chart(lab, camera, t);
  std::vector<std::string> values;
  const int32_t exposure = CheckWhiteAndBlack(chart, camera, &values);
  // A failed check does not stop the later ones, so one run can report several faults; a later
  // success never resets the status.
  QsaStatus status = Record(exposure, report, values);
  if (Record(CheckLighting(chart), report) != kQsaOk) status = kQsaCancelled;
  const bool greyBalanced = Record(CheckGreyBalance(chart), report) == kQsaOk;
  if (!greyBalanced) status = kQsaCancelled;
  if (options) {
    options->SetNeutralGray(greyBalanced);
    options->SetSuggestNeutralGray(greyBalanced);
  }
  return status;
}

}  // namespace

VxChartCheckThresholds& VxCurrentChartCheckThresholds() {
  static VxChartCheckThresholds thresholds;
  return thresholds;
}

QsaStatus CheckChartData(const QsaMeasData* reference, QsaMeasData* camera, DCCheckReport* report,
                         DCOptions* options, QsaPropertyTree* preferences) {
  // Cleared before the arguments are tested, so a refused call does not leave the messages of an
  // earlier run behind.
  if (report) ClearReport(report);
  if (!reference || !camera) return kQsaBadArgument;
  if (QsaMeasDataGetColorSpace(camera) != kQsaSigRGB) return kQsaNoConversion;
  // Owns the converted set, and lab may point into it, so it has to live until RunChecks has
  // returned.
  QsaMeasDataPtr converted;
  if (QsaMeasDataGetColorSpace(reference) == kQsaSigSpectrum)
    converted.reset(QsaMeasDataFromSpectra(reference, QsaIlluminantD50Spectrum, nullptr, kQsaSigLab));
  // If the conversion yields nothing, lab falls back to the spectral reference, which the next
  // test then refuses.
  const QsaMeasData* lab = converted ? converted.get() : reference;
  if (QsaMeasDataGetColorSpace(lab) != kQsaSigLab) return kQsaNoConversion;
  VxChartCheckThresholds& t = VxCurrentChartCheckThresholds();
  ReadThresholds(preferences, &t);
  const QsaStatus status = RunChecks(lab, camera, report, options, t);
  // Written back whatever the checks found; only the early returns above leave the preferences
  // alone.
  WriteThresholds(preferences, t);
  return status;
}
