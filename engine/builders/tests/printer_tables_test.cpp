// The printer tables: the order and encoding of the three fills, the masked
// smoothing, the mapping parameters each intent receives, the grid sizes,
// and the builder's refusal of device spaces without printer tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "colorlib/icc/profile.h"
#include "colorlib/separation/separation_param.h"
#include "engine/api/option_store.h"
#include "engine/api/tsm_handle.h"
#include "engine/api/tsm_session.h"
#include "engine/api/tsmcore.h"
#include "engine/builders/grey_axis_refinement.h"
#include "engine/builders/printer_build_steps.h"
#include "engine/builders/printer_builder.h"
#include "engine/builders/printer_mapping_parameters.h"
#include "engine/builders/printer_preparation.h"
#include "engine/builders/printer_table_fill.h"
#include "engine/builders/reduced_chart_tables.h"
#include "engine/gamut/ciecam_mapping.h"
#include "engine/gamut/gamut_mapping.h"
#include "engine/gamut/mapping_methods.h"
#include "engine/models/channel_curve_setup.h"
#include "engine/printer/printer_model_evaluation.h"
#include "engine/printer/tests/printer_test_sets.h"

namespace {

// Records the inputs a fill asks about; the output is set by the test.
struct Recorder {
  // One entry per evaluated node, in the order of the calls, so both the count and the order of a
  // fill can be read from it.
  std::vector<std::vector<double>> inputs;
  double output[10] = {};
};

// Stands where a fill expects its model. It keeps as many input values as the input space has
// channels and answers the same ten values for every node, so differences in a filled table can
// only come from the fill itself.
QsaStatus Record(icColorSpaceSignature space, const double* in, icColorSpaceSignature, double* out, void* context) {
  auto* r = static_cast<Recorder*>(context);
  r->inputs.emplace_back(in, in + QsaColorSpaceChannels(space));
  std::copy(r->output, r->output + 10, out);
  return kQsaOk;
}

// Both fills walk their grid with the last channel fastest. Table readers depend on that order, so
// it is checked on the inputs asked for and not only on the words stored.
TEST(PrinterTableFill, ForwardAndInverseNodeOrder) {
  Recorder forward;
  std::vector<uint16_t> table(16 * 3);
  ASSERT_EQ(TsmFillForwardTable(table.data(), 2, kQsaSigCMYK, kQsaSigLab, {Record, &forward}, nullptr, nullptr, {}),
            kQsaOk);
  // Four channels with two nodes each make 2^4 = 16 evaluations, one per node. Node 1 moves only
  // the last channel, black.
  ASSERT_EQ(forward.inputs.size(), 16u);
  EXPECT_EQ(forward.inputs[1], (std::vector<double>{0, 0, 0, 100}));
  EXPECT_EQ(forward.inputs[15], (std::vector<double>{100, 100, 100, 100}));

  Recorder inverse;
  inverse.output[0] = 50;
  std::vector<uint16_t> cmyk(27 * 4);
  ASSERT_EQ(TsmFillInverseTablePlain(cmyk.data(), 3, kQsaSigLab, kQsaSigCMYK, {Record, &inverse}, nullptr, nullptr,
                                     {}),
            kQsaOk);
  ASSERT_EQ(inverse.inputs.size(), 27u);
  // With three nodes a and b fall on -128, 0 and 128, so the neutral axis lies exactly on a node.
  // b moves first; a takes its first step at the fourth node, when b starts again.
  const std::vector<std::vector<double>> first = {{0, -128, -128}, {0, -128, 0}, {0, -128, 128}, {0, 0, -128}};
  EXPECT_EQ(std::vector<std::vector<double>>(inverse.inputs.begin(), inverse.inputs.begin() + 4), first);
  // 0.5 * 65535 = 32767.5, which is rounded up and not cut.
  EXPECT_EQ(cmyk[0], 32768);  // 50 % of the channel's range
  EXPECT_EQ(TsmFillForwardTable(nullptr, 2, kQsaSigCMYK, kQsaSigLab, {Record, &forward}, nullptr, nullptr, {}),
            kQsaMissingData);
  // The inverse fill refuses RGB as its input space; a connection space is expected there.
  EXPECT_EQ(TsmFillInverseTablePlain(cmyk.data(), 3, kQsaSigRGB, kQsaSigCMYK, {Record, &inverse}, nullptr, nullptr,
                                     {}),
            kQsaNoConversion);
}

// A value other than 0 from the progress callback asks for a stop.
int16_t StopAtOnce(void*, uint16_t) { return 1; }

// Device curves shape the inverse table only while their flag word is 0.
TEST(PrinterTableFill, InverseFillAppliesDeviceCurvesOnlyWithFlagWordZero) {
  QsaChannelCurveRec curves{};
  const double halves[4] = {0.5, 0.5, 0.5, 0.5};
  QsaSetGammaChannelCurves(&curves, 4, halves, 0);
  for (const int16_t flag : {0, 1}) {
    // The same curves are used in both rounds, so the flag word is the only difference between
    // them.
    curves.flagWord = flag;
    Recorder inverse;
    inverse.output[0] = 25;
    std::vector<uint16_t> cmyk(8 * 4);
    ASSERT_EQ(TsmFillInverseTablePlain(cmyk.data(), 2, kQsaSigLab, kQsaSigCMYK, {Record, &inverse}, nullptr, &curves,
                                       {}),
              kQsaOk);
    // With the flag set the curve is skipped and 25 % is stored as it is: 0.25 * 65535 = 16383.75,
    // rounded to 16384.
    EXPECT_EQ(cmyk[0], flag == 0 ? 32768 : 16384) << flag;  // 25 % through the square root: 50 %
  }
}

TEST(PrinterTableFill, GamutDistancesAreScaledAndAStopEndsTheFill) {
  struct Case {
    double distance;
    uint16_t word;
  };
  // A distance of 255 fills the word and larger ones are clamped to it; negative ones become 0.
  // Between them the scale is linear: 127.5 / 255 * 65535 = 32767.5, rounded to 32768.
  for (const Case c : {Case{300, 65535}, Case{255, 65535}, Case{0, 0}, Case{-4, 0}, Case{127.5, 32768}}) {
    Recorder r;
    r.output[0] = c.distance;
    std::vector<uint16_t> table(8);
    ASSERT_EQ(TsmFillGamutTable(table.data(), 2, kQsaSigLab, {Record, &r}, nullptr, {}), kQsaOk);
    // The recorder answers the same distance everywhere, so looking at the last of the eight nodes
    // also shows that the fill got to its end.
    EXPECT_EQ(table[7], c.word) << c.distance;
  }
  TsmHandle handle{};
  handle.progress = StopAtOnce;
  Recorder r;
  std::vector<uint16_t> table(8 * 4);
  EXPECT_EQ(TsmFillGamutTable(table.data(), 2, kQsaSigLab, {Record, &r}, nullptr, {&handle, 0, 1}), kQsaCancelled);
  // Progress is reported before the first row is evaluated, so a stop there costs no model call.
  EXPECT_TRUE(r.inputs.empty());
}

TEST(PrinterTableFill, MaskedSmoothingFollowsWeightsAndMask) {
  const int g = 3;
  std::vector<uint16_t> table(27 * 4);
  // The pattern makes neighbours very different: the next node's word in the same channel is 4 *
  // 7919 = 31676 away, modulo 65536. Smoothing therefore has to show.
  for (size_t i = 0; i < table.size(); ++i) table[i] = uint16_t((i * 7919) % 65536);
  const std::vector<uint16_t> before = table;
  std::vector<double> weights(27, 0.0);
  // Three inputs, four outputs and three nodes per input. The descriptor points at the table and
  // the weights without copying them, so the changes to weights further down reach the second
  // call.
  TsmSmoothingDescriptor d{table.data(), weights.data(), 3, 4, g, {}};
  std::fill(d.maxima, d.maxima + 10, 65535.0);
  const int16_t all[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  // Weights of 0 leave each node at its own value, even with the whole mask switched on.
  EXPECT_EQ(TsmSmoothTableMasked(d, 15, all), kQsaOk);
  EXPECT_EQ(table, before);

  std::fill(weights.begin(), weights.end(), 1.0);
  // The mask is indexed by output channel: the 0 at index 2 takes the third channel out of the
  // smoothing.
  const int16_t keepThird[9] = {1, 1, 0, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(TsmSmoothTableMasked(d, 15, keepThird), kQsaOk);
  // Node 13 = 1 * 9 + 1 * 3 + 1 is the only inner node of a 3 x 3 x 3 grid; with four words per
  // node it starts at word 52.
  const size_t centre = 13 * 4;
  EXPECT_NE(table[centre], before[centre]);
  for (size_t node = 0; node < 27; ++node) EXPECT_EQ(table[node * 4 + 2], before[node * 4 + 2]);
}

// A mapping that only keeps what it is given.
class RecordingMapping : public TGamutMapping {
 public:
  // The call is recorded before the status is chosen, so a refused parameter appears in the list
  // too. failAt is empty by default, which makes every named parameter succeed.
  QsaStatus SetParameter(const char* name, const char* value) override {
    calls.emplace_back(name, value);
    last[name] = value;
    return name == failAt ? QsaStatus(kQsaBadArgument) : QsaStatus(kQsaOk);
  }
  QsaStatus SetDeviceBlack(const QsaColorRec& colour) override {
    black = colour;
    return kQsaOk;
  }
  QsaStatus Prepare() override { return kQsaOk; }
  // Version 3 puts this mapping before those of version 4, from which on requested colours are
  // pre-corrected.
  double GetMethodVersion() const override { return 3.0; }
  // Keeps order and repetitions, while the map below keeps only the latest value of each name.
  // Order and count checks need the first, value checks the second.
  std::vector<std::pair<std::string, std::string>> calls;
  std::map<std::string, std::string> last;
  std::string failAt;
  QsaColorRec black{};
};

struct HandleDeleter {
  void operator()(TsmHandle* handle) const { TSMExit(handle); }
};
using Handle = std::unique_ptr<TsmHandle, HandleDeleter>;

// The session needs its way back to the handle, and the device space decides which options,
// parameters and tables apply, so both are set before anything else is called.
Handle PrinterHandle(icColorSpaceSignature space) {
  Handle handle(TSMInit(kTsmPrinter));
  handle->session->handle = handle.get();
  handle->session->deviceColorSpace = space;
  return handle;
}

TEST(PrinterMappingParameters, PerceptualDefaultsAndDeviceBlack) {
  Handle handle = PrinterHandle(kQsaSigCMYK);
  // 90, 85, 80 and 95 are the inks of the separation's black; the first and the last come back
  // below as the device black given to the mapping.
  ASSERT_EQ(QsaSeparationParamSetup(handle->separation, 0, 35, 1.0, 90, 85, 80, 95, 0, nullptr, nullptr), kQsaOk);
  RecordingMapping m;
  ASSERT_EQ(TsmSetPerceptualMappingParameters(handle->session, &m, false), kQsaOk);
  // The number of calls is fixed, so a parameter added to or dropped from the setter has to be
  // matched here. The indices 27 and 28 are the last two of the 29.
  ASSERT_EQ(m.calls.size(), 29u);
  EXPECT_EQ(m.calls[0], (std::pair<std::string, std::string>("canChangeAnyColor", "1.0")));
  EXPECT_EQ(m.calls[27], (std::pair<std::string, std::string>("ForceDeviceBlackUse", "1.0")));
  EXPECT_EQ(m.calls[28], (std::pair<std::string, std::string>("PrintDebugOutput", "1.0")));
  EXPECT_EQ(m.last["MaxLightnessCorrectionRate"], "0.7");
  EXPECT_EQ(m.black.space, kQsaSigCMYK);
  EXPECT_DOUBLE_EQ(m.black.value[0], 90);
  EXPECT_DOUBLE_EQ(m.black.value[3], 95);

  RecordingMapping multicolor;
  // The last argument selects the multicolour values. Among other changes the correction rate is
  // half the usual one, 0.35 instead of 0.7.
  ASSERT_EQ(TsmSetPerceptualMappingParameters(handle->session, &multicolor, true), kQsaOk);
  EXPECT_EQ(multicolor.last["MaxLightnessCorrection"], "20.0");
  EXPECT_EQ(multicolor.last["MinLightnessCorrection"], "-20.0");
  EXPECT_EQ(multicolor.last["MaxLightnessCorrectionRate"], "0.35");
  EXPECT_EQ(multicolor.last["ApplyHueShift"], "0.0");
}

TEST(PrinterMappingParameters, DeviceBlackForcingByOptionAndSpace) {
  struct Case {
    icColorSpaceSignature space;
    const char* forceBlack;
    const char* expected;
  };
  // The option is read as a number and switches at a threshold: 0.5 still means off, 0.6 means on.
  // RGB gets no forced black without the option, whereas CMYK without it gets 1.0, as the test
  // before shows.
  for (const Case c : {Case{kQsaSigCMYK, "0.5", "0.0"}, Case{kQsaSigCMYK, "0.6", "1.0"}, Case{kQsaSigRGB, nullptr, "0.0"}}) {
    Handle handle = PrinterHandle(c.space);
    // Null leaves the option unset, which is a case of its own and not the same as setting 0.
    if (c.forceBlack) {
      ASSERT_EQ(TsmSetOption(handle->session, ".ForceBlackCMYK", c.forceBlack), kQsaOk);
    }
    RecordingMapping perceptual, saturation;
    EXPECT_EQ(TsmSetPerceptualMappingParameters(handle->session, &perceptual, false), kQsaOk);
    EXPECT_EQ(TsmSetSaturationMappingParameters(handle->session, &saturation), kQsaOk);
    EXPECT_EQ(perceptual.last["ForceDeviceBlackUse"], c.expected);
    EXPECT_EQ(saturation.last["ForceDeviceBlackUse"], c.expected);
    // The two setters differ here: the perceptual one passes 1.0 for the same parameter.
    EXPECT_EQ(saturation.last["PrintDebugOutput"], "0.0");
  }
}

TEST(PrinterMappingParameters, CommonAndColorimetricSets) {
  Handle handle = PrinterHandle(kQsaSigCMYK);
  // Only the major version reaches the mapping: 4.2 becomes 4.0 and 2.4 becomes 2.0. It is taken
  // from the handle; this session has no profile whose header could give it.
  for (const auto& [word, text] : {std::pair<uint32_t, const char*>{0x04200000u, "4.0"}, {0x02400000u, "2.0"}}) {
    handle->version = word;
    RecordingMapping m;
    EXPECT_EQ(TsmSetMappingParameters(handle->session, &m), kQsaOk);
    EXPECT_EQ(m.calls.back(), (std::pair<std::string, std::string>("ICCProfileVersion", text)));
    EXPECT_EQ(m.last["ReferenceGamut"], "");
  }
  RecordingMapping failing;
  failing.failAt = "TetraSideUpperLimit";
  // The failure is not lost when later parameters succeed: the status of the refused one is
  // returned at the end.
  EXPECT_EQ(TsmSetMappingParameters(handle->session, &failing), kQsaBadArgument);
  EXPECT_EQ(failing.calls.back().first, "ICCProfileVersion");  // set even after the failure

  RecordingMapping colorimetric;
  // The option's text replaces the default of LightnessStrictness, as the value recorded below
  // shows.
  ASSERT_EQ(TsmSetOption(handle->session, "StrictnessLColorimetric", "0.25"), kQsaOk);
  EXPECT_EQ(TsmSetColorimetricMappingParameters(handle->session, &colorimetric), kQsaOk);
  std::vector<std::string> order;
  for (const auto& call : colorimetric.calls) order.push_back(call.first);
  // The whole sequence is compared, so a parameter that is added, dropped or moved fails the test.
  EXPECT_EQ(order, (std::vector<std::string>{"MappingMethod", "LightnessStrictness", "ColorfOflightCorrectionThreshold",
                                             "CuspPivot", "MinGamutBorderSlope", "ClippingMethod", "canChangeAnyColor",
                                             "InterpolateSmooth", "PrintDebugOutput", "ForceDeviceBlackUse"}));
  EXPECT_EQ(colorimetric.last["LightnessStrictness"], "0.25");
  EXPECT_EQ(colorimetric.last["canChangeAnyColor"], "0.0");
}

TEST(PrinterPreparation, GridSizes) {
  Handle cmyk = PrinterHandle(kQsaSigCMYK);
  cmyk->profileSize = 1;
  // Grid sizes are whole numbers: the fraction is cut and not rounded, so 17.9 gives 17 and not
  // 18.
  ASSERT_EQ(TsmSetOption(cmyk->session, "GridSizeB2A1", "17.9"), kQsaOk);
  EXPECT_EQ(TsmSetPrinterGridSizes(cmyk->session), kQsaOk);
  // The session was given no connection space above; choosing Lab is part of this call.
  EXPECT_EQ(cmyk->session->pcs, kQsaSigLab);
  EXPECT_EQ(cmyk->session->gridSize[1], 9);
  EXPECT_EQ(cmyk->session->gridSize[3], 17);
  EXPECT_EQ(cmyk->session->gridSize[4], 17);
  // A table with six inputs grows with the sixth power of its grid: 4 nodes per channel make 4096,
  // 9 would make 531441. With three inputs 9 nodes make only 729.
  Handle six = PrinterHandle(QsaFourCC("6CLR"));
  six->profileSize = 0;
  TsmSetPrinterGridSizes(six->session);
  EXPECT_EQ(six->session->gridSize[0], 4);
  EXPECT_EQ(six->session->gridSize[5], 9);
}

// CMYK: the model's colour at the separated full neutral (the stand-in
// printer's own colour there, within the model's fit); RGB keeps the
// measured black.
TEST(PrinterPreparation, MediaBlackFromTheSeparatedNeutral) {
  for (const icColorSpaceSignature space : {kQsaSigCMYK, kQsaSigRGB}) {
    Handle handle = PrinterHandle(space);
    TsmSession* session = handle->session;
    ASSERT_EQ(QsaSeparationParamSetup(handle->separation, 0, 35, 1.0, 80, 70, 70, 90, 0, nullptr, nullptr), kQsaOk);
    printer_test::Chart chart = printer_test::InkModelChart();
    // release hands both sets over to the session, so the chart no longer frees them.
    session->deviceWorkingSet = chart.device.release();
    session->colorWorkingSet = chart.lab.release();
    // A recognisable starting value: RGB must still have it afterwards, CMYK must have replaced
    // it.
    session->mediaBlack = QsaColorRec{{7, 1, 2}, kQsaSigLab};
    ASSERT_EQ(TsmPreparePrinterBlack(session), kQsaOk);
    double device[10] = {}, expected[10] = {7, 1, 2};
    if (space == kQsaSigCMYK) {
      // Full neutral (100, 100, 100) goes through the separation to give the ink amounts, and the
      // ink model then gives their colour. This is the same path as the code under test takes, but
      // with the exact formula in place of the fitted model, hence the tolerance of 1.
      QsaSeparationParamSeparate(handle->separation, 100, 100, 100, device);
      printer_test::InkModel(kQsaSigCMYK, device, kQsaSigLab, expected, 0);
    }
    EXPECT_EQ(session->mediaBlack.space, kQsaSigLab);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(session->mediaBlack.value[c], expected[c], 1.0) << c;
  }
}

TEST(PrinterBuilder, SpacesWithoutPrinterTablesGetOnlyTheWhitePoint) {
  for (const uint32_t space : {uint32_t(kQsaSigGray), uint32_t(QsaFourCC("BCLR"))}) {
    Handle handle = PrinterHandle(space);
    TsmSession* session = handle->session;
    // The builder writes its tags into the session's profile, so that has to exist before the
    // call.
    ASSERT_EQ(QsaICCNewProfile(&session->profile, nullptr), kQsaOk);
    session->mediaWhite = QsaColorRec{{95, 0, -2}, kQsaSigLab};
    // The refusal comes after the white point has been written: a caller gets an error and still
    // finds one tag in the profile.
    EXPECT_EQ(TsmBuildPrinterProfile(session), kQsaNoConversion);
    uint32_t count = 0;
    EXPECT_EQ(QsaICCGetTagCount(session->profile, &count), kQsaOk);
    EXPECT_EQ(count, 1u);
    EXPECT_NE(QsaICCGetTagData(session->profile, QsaFourCC("wtpt")), nullptr);
  }
}

}  // namespace

namespace {

// A refinement that cannot evaluate the profile (no device-to-PCS table
// yet) reports it and leaves the table exactly as it was.
TEST(GreyAxisRefinement, AFailedRefinementKeepsTheTable) {
  Handle handle = PrinterHandle(kQsaSigCMYK);
  TsmSession* session = handle->session;
  // A new profile without tags: there is no table through which the refinement could look up the
  // colour of a node.
  ASSERT_EQ(QsaICCNewProfile(&session->profile, nullptr), kQsaOk);
  std::vector<uint16_t> table(27 * 4);
  // The largest word is 107 * 611 = 65377, so no value wraps and the words rise steadily.
  for (size_t i = 0; i < table.size(); ++i) table[i] = uint16_t(i * 611);
  const std::vector<uint16_t> before = table;
  const QsaStatus status = TsmRefineGreyAxis(session, {table.data(), 3, 1, nullptr, nullptr});
  EXPECT_TRUE(status == 4 || status == 5) << status;
  EXPECT_EQ(table, before);
  // This session was not even given a profile, so success shows that the channel count is checked
  // before anything is evaluated.
  Handle six = PrinterHandle(QsaFourCC("6CLR"));  // more than four channels: not refined
  EXPECT_EQ(TsmRefineGreyAxis(six->session, {table.data(), 3, 1, nullptr, nullptr}), kQsaOk);
}

// The reduced-chart variant smooths only away from the neutral axis and
// the yellow sector, and only behind reduced-chart curves that carry
// their flag.
TEST(GreyAxisRefinement, ReducedChartVariantKeepsNeutralAndYellowNodes) {
  Handle handle = PrinterHandle(kQsaSigRGB);
  const int g = 9;
  // Nine nodes over 0 to 255 lie 31.875 apart, which puts index 4 at 127.5, the neutral value of a
  // and b.
  const double step = 255.0 / (g - 1);
  std::vector<uint16_t> table(size_t(g) * g * g * 3);
  for (size_t i = 0; i < table.size(); ++i) table[i] = uint16_t((i * 7919) % 65536);  // rough: smoothing shows
  const std::vector<uint16_t> before = table;
  QsaChannelCurveRec curves{};
  // Both fields are needed. The first call has only the flag word set and must change nothing;
  // reducedChart is added afterwards. Both calls that do nothing come before the one that smooths,
  // so before stays valid for all three.
  curves.flagWord = 1;
  EXPECT_EQ(TsmRefineGreyAxisReduced(handle->session, {table.data(), g, 0, nullptr, &curves}), kQsaOk);
  EXPECT_EQ(table, before);  // reduced-chart flag 0: nothing to do
  curves.reducedChart = 1;
  Handle six = PrinterHandle(QsaFourCC("6CLR"));
  EXPECT_EQ(TsmRefineGreyAxisReduced(six->session, {table.data(), g, 0, nullptr, &curves}), kQsaOk);
  EXPECT_EQ(table, before);
  ASSERT_EQ(TsmRefineGreyAxisReduced(handle->session, {table.data(), g, 0, nullptr, &curves}), kQsaOk);
  int changed = 0;
  for (int l = 0; l < g; ++l)
    for (int ka = 0; ka < g; ++ka)
      for (int kb = 0; kb < g; ++kb) {
        // a and b are measured from the centre: index 4 gives 0, index 5 gives 31.875 and index 8
        // gives 127.5.
        const double a = std::min(ka * step, 255.0) - 127.5, b = std::min(kb * step, 255.0) - 127.5;
        // Lightness is the slowest index and b the fastest, as in the fills above.
        const size_t node = (size_t(l) * g + ka) * g + kb;
        const bool same = std::equal(table.begin() + long(node) * 3, table.begin() + long(node) * 3 + 3,
                                     before.begin() + long(node) * 3);
        // On this grid the circle of 40 holds the centre and its four direct neighbours (31.9
        // away), but not the diagonal ones (45.1). The yellow sector adds a = 0 with b at 63.75,
        // 95.6 and 127.5. That makes 8 protected nodes per lightness and 72 of 729 in all.
        if (std::hypot(a, b) < 40 || (std::fabs(a) < 20 && b > 60)) EXPECT_TRUE(same) << l << " " << ka << " " << kb;
        changed += same ? 0 : 1;
      }
  // Without this the test would also pass if nothing were smoothed. More than 364 nodes have to
  // change, out of at most 657 outside the protected regions.
  EXPECT_GT(changed, g * g * g / 2);
}

}  // namespace

TEST(PrinterPreparation, InkOptionsOfAnInkSet) {
  TColorantList list;
  list.SetColorSpace(QsaStringToSignature("C*RG"));  // CMYK separation and two extra inks
  list.SetInkControl(3);
  list.SetTotalInkLimitValue(330);
  list.SetIndividualInkLimit(4, 150);  // held to 100
  list.SetIndividualInkLimit(5, 40);
  list.SetInkPriority(5, 2.5);
  // Switching off channel 4 leaves a gap. The options list enabled inks without gaps, so channel 5
  // moves to index 4 and its limit and priority have to move with it.
  list.SetInkActive(4, false);
  QsaMulticolorOptions options;
  TsmSetColorantSeparation(list, &options);
  EXPECT_EQ(options.useSeparation, 1);
  EXPECT_EQ(options.separation, list.Separation());
  EXPECT_EQ(options.totalInkLimit, list.GetTotalInkLimit());
  EXPECT_EQ(options.inkLimits[4], 40);  // the fifth enabled ink is channel 5
  EXPECT_EQ(options.inkPriorities[4], 2.5);
  EXPECT_EQ(options.inkLimits[5], 100);  // default of the unused entry
  EXPECT_EQ(options.knownInkSet, 1);
  // One sum checks that both flags are 0.
  EXPECT_EQ(options.inkCostFlag + options.preferenceFlag, 0);
  EXPECT_EQ(options.metamerismFlag, 1);
  EXPECT_EQ(options.metamerismLight2[16], 40.18);  // TL84
  // The same list and the same options are used again, so the flags of the first ink set have to
  // be overwritten and not merely added to.
  list.SetColorSpace(QsaStringToSignature("5CLR"));
  list.SetInkControl(1);
  TsmSetColorantSeparation(list, &options);
  EXPECT_EQ(options.knownInkSet, 0);
  EXPECT_EQ(options.inkCostFlag, 1);
  EXPECT_EQ(options.metamerismFlag, 0);
}

// Only a patch flagged negative goes, and only when another patch repeats its
// device values within a squared distance of 9; its colour goes with it.
TEST(PrinterTables, RepeatedNegativeFlaggedPatchesLeaveBothSets) {
  // Patch 1 differs from patch 0 by 2 in the last channel, a squared distance of 4 and so below 9.
  // Patches 2 and 4 are flagged too, but their nearest neighbours are thousands away in squared
  // distance.
  const double device[][5] = {{10, 0, 0, 0, 0}, {10, 0, 0, 0, 2}, {50, 50, 0, 0, 0}, {10, 0, 0, 0, 0}, {90, 0, 0, 0, 0}};
  const int16_t flags[] = {0, -1, -1, 3, -1};  // patch 1 repeats 0, patch 2 and 4 nothing; patch 3 is kept by its flag
  QsaMeasDataPtr devices(QsaMeasDataNew(kQsaSig5Color, 5, 5));
  QsaMeasDataPtr colours(QsaMeasDataNew(kQsaSigLab, 5, 5));
  for (int i = 0; i < 5; ++i) {
    // The lightness is the patch's old index, so the colours left at the end tell which patches
    // stayed: 0, 2, 3 and 4.
    double d[10] = {}, lab[10] = {double(i), 0, 0};
    std::copy(device[i], device[i] + 5, d);
    ASSERT_EQ(QsaMeasDataSetPatch(devices.get(), i, d), kQsaOk);
    ASSERT_EQ(QsaMeasDataSetPatch(colours.get(), i, lab), kQsaOk);
    ASSERT_EQ(QsaMeasDataSetPatchFlag(devices.get(), i, flags[i]), kQsaOk);
  }
  ASSERT_EQ(TsmRemoveDuplicatePatches(devices.get(), colours.get()), kQsaOk);
  ASSERT_EQ(QsaMeasDataGetCount(devices.get()), 4);
  ASSERT_EQ(QsaMeasDataGetCount(colours.get()), 4);
  const double keptLightness[] = {0, 2, 3, 4};
  const double keptFirstChannel[] = {10, 50, 10, 90};  // a patch that stays is back where it was
  for (int i = 0; i < 4; ++i) {
    double d[10], lab[10];
    QsaMeasDataGetPatch(devices.get(), i, d);
    QsaMeasDataGetPatch(colours.get(), i, lab);
    // Devices and colours are checked at the same index, because removing a patch from one set
    // only would pair every later patch with a wrong colour.
    EXPECT_EQ(d[0], keptFirstChannel[i]) << i;
    EXPECT_EQ(lab[0], keptLightness[i]) << i;
  }
  EXPECT_EQ(TsmRemoveDuplicatePatches(nullptr, colours.get()), kQsaBadArgument);
}

namespace {

// A CMYK printer session over the ink model's chart and a build of its
// tables.  WithMapping gives the session media colours (black 6, 1, -2;
// white 95, 0, -2) and the build a mapping of the version asked (3: the
// default one, 4: chroma plus, 5: CIECAM) that is also its colorimetric one.
struct InkModelBuild {
  // Members are initialised in the order of their declaration, not of this list: handle, session,
  // chart, build. session is read from handle and build from session, so that order must be kept.
  InkModelBuild() : handle(PrinterHandle(kQsaSigCMYK)), session(handle->session), build(session) {}
  void WithMapping(int version) {
    session->mediaBlack = QsaColorRec{{6, 1, -2}, kQsaSigLab};
    session->mediaWhite = QsaColorRec{{95, 0, -2}, kQsaSigLab};
    // The casts give the branches of the conditional one common type; without them the unrelated
    // pointer types would not compile.
    build.mapping = version == 3   ? static_cast<TGamutMapping*>(new TDefaultGamutMapping)
                    : version == 4 ? static_cast<TGamutMapping*>(new TChromaPlusGamutMapping)
                                   : static_cast<TGamutMapping*>(new TCIECAMGamutMapping);
    // Both pointers name one object, so a change made through one is seen through the other.
    build.colorimetric = build.mapping;
  }
  // Has to run before Precorrect and Switches, which read build.model.
  QsaStatus NewModel() { return QsaNewPrinterModel(&build.model); }
  // The model's pre-correction of the requested colour (50, 40, 30): whether it applied.
  QsaStatus Precorrect(bool* applied) const {
    // a = 40 and b = 30 make a chroma of 50, clearly coloured, so a pre-correction has something
    // to act on.
    QsaColorRec colour{{50, 40, 30}, kQsaSigLab}, lch{};
    double hue = 0, chroma = 0;
    return QsaPrecorrectTargetColor(&colour, build.model, &hue, &chroma, &lch, applied);
  }
  // Reads the switches from the block the model was set up with, so it shows what the last model
  // step passed on.
  QsaPrinterSetSwitches Switches() const { return QsaGetPrinterSetSwitches(build.model->sourceInfo); }

  Handle handle;
  TsmSession* session;
  printer_test::Chart chart = printer_test::InkModelChart();
  tsm_printer::PrinterBuild build;
};

// The reduced chart's 'A2B1' model gives the chart's colours as measured:
// no chroma is raised, as none is in the full chart's.
TEST(ReducedChartTables, ColorimetricModelKeepsTheMeasuredColours) {
  InkModelBuild b;
  const printer_test::Chart& chart = b.chart;
  // The session gets copies; the chart keeps its own sets as the reference for the comparison
  // below.
  b.session->deviceWorkingSet = QsaMeasDataDuplicate(chart.device.get());
  b.session->colorimetricSet = QsaMeasDataDuplicate(chart.lab.get());
  ASSERT_EQ(b.NewModel(), kQsaOk);
  ASSERT_EQ(tsm_printer::ReducedColorimetricModel(&b.build), kQsaOk);
  int chromatic = 0;
  // Every seventh patch is enough of a sample and keeps the test short.
  for (int i = 0; i < QsaMeasDataGetCount(chart.device.get()); i += 7) {
    double device[10] = {}, lab[10] = {}, out[10] = {};
    QsaMeasDataGetPatch(chart.device.get(), i, device);
    QsaMeasDataGetPatch(chart.lab.get(), i, lab);
    ASSERT_EQ(QsaEvaluatePrinterModel(b.build.model, device, out, nullptr, nullptr), kQsaOk);
    // The model has to go through the measured points: 0.02 leaves room for numerical error, but
    // not for a chroma raised by 5 %, which is more than 1.25 at a chroma above 25.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[c], lab[c], 0.02) << i << " " << c;
    chromatic += std::hypot(lab[1], lab[2]) > 25 ? 1 : 0;  // where the emphasis would raise it by 5 % and more
  }
  // Makes sure that the sample has enough strongly coloured patches; near neutrals alone would not
  // show a raised chroma.
  EXPECT_GT(chromatic, 10);
}

// Its 'B2A0' model pre-corrects the requested colours only behind tone
// curves that carry the reduced-chart flag and through a mapping of
// version 4 or later; the plain copy's block then carries the media black.
TEST(ReducedChartTables, PerceptualInverseModelPrecorrectsBehindFlaggedCurves) {
  struct Case {
    int version;  // 4: chroma plus, else the default mapping's 3
    int16_t reducedChart;
    bool precorrected;
  };
  // Each condition is dropped once while the other holds, so neither the curve flag nor the
  // mapping version is enough alone.
  for (const Case& c : {Case{4, 1, true}, Case{4, 0, false}, Case{3, 1, false}}) {
    InkModelBuild b;
    b.WithMapping(c.version);
    // The flag is read from the session's device-side curves, so it has to be there before the
    // model is set up.
    b.session->curvesA.reducedChart = c.reducedChart;
    b.build.plainCopy = QsaMeasDataDuplicate(b.chart.lab.get());
    b.build.referenceDevice = QsaMeasDataDuplicate(b.chart.device.get());
    ASSERT_EQ(b.NewModel(), kQsaOk);
    ASSERT_EQ(tsm_printer::ReducedPerceptualInverseModel(&b.build), kQsaOk);
    bool applied = false;
    ASSERT_EQ(b.Precorrect(&applied), kQsaOk);
    EXPECT_EQ(applied, c.precorrected) << c.version << c.reducedChart;
    const QsaPrinterSetSwitches sw = b.Switches();
    // The black is checked in all three cases, because it has to arrive whether or not colours are
    // pre-corrected. 6 and -2 are the L and b that WithMapping gave the session.
    EXPECT_EQ(sw.referenceColor.value[0], 6);
    EXPECT_EQ(sw.referenceColor.value[2], -2);
    if (c.precorrected) {
      EXPECT_EQ(sw.emphasisChromaLow, 80);  // the chart type is the mapping's version, 4
    }
  }
}

// The full-chart sequence: the colours asked of the colorimetric and of the
// perceptual inverse models are pre-corrected, with the hue windows switched
// on, through mappings from version 4 on, never through earlier ones; both
// blocks carry the media black.
TEST(PrinterTables, RequestedColoursArePrecorrectedFromMappingVersionFour) {
  struct Case {
    int version;
    bool precorrected, hueWindows;
  };
  // Version 3 is the last without pre-correction, 4 the first with it, and 5 shows that the rule
  // is a lower limit and not a match with one version.
  for (const Case& c : {Case{3, false, false}, Case{4, true, true}, Case{5, true, true}}) {
    InkModelBuild b;
    b.WithMapping(c.version);
    tsm_printer::PrinterBuild& build = b.build;
    build.relativeCie = QsaMeasDataDuplicate(b.chart.lab.get());
    build.perceptualCopy = QsaMeasDataDuplicate(b.chart.lab.get());
    build.referenceDevice = QsaMeasDataDuplicate(b.chart.device.get());
    build.deviceCopy = QsaMeasDataDuplicate(b.chart.device.get());
    ASSERT_EQ(b.NewModel(), kQsaOk);
    // The perceptual block is completed by hand here: first the requested-colour parameters, then
    // the media black and white. The perceptual model below is set up from this block, so both
    // calls have to come before it.
    tsm_printer::SetRequestedColourParameters(&build, &build.perceptualInfo);
    TsmSetBlockColors(&build.perceptualInfo, b.session->mediaBlack.value, b.session->mediaWhite.value);
    // Both steps set up the same model, the perceptual one first. The switches are read again in
    // each round, so the second round shows the colorimetric block and not what the first one
    // left.
    for (int colorimetric = 0; colorimetric < 2; ++colorimetric) {
      ASSERT_EQ(colorimetric ? tsm_printer::ColorimetricInverseModel(&build)
                             : tsm_printer::PerceptualInverseModel(&build, build.mapping),
                kQsaOk);
      bool applied = false;
      ASSERT_EQ(b.Precorrect(&applied), kQsaOk);
      EXPECT_EQ(applied, c.precorrected) << c.version << " " << colorimetric;
      const QsaPrinterSetSwitches sw = b.Switches();
      EXPECT_EQ(sw.hueWindowsEnabled != 0, c.hueWindows) << c.version;
      EXPECT_EQ(sw.referenceColor.value[0], 6);
    }
  }
}

}  // namespace
