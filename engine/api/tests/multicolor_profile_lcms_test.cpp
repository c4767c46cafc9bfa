// End to end through the exports: the offset chart's ink set read from the
// chart file, a replacement cyan known only by its spectrum, a multicolour
// calculation on the chart's device values with spectra of a synthetic
// print, and an independent ICC engine reading the profile, its colorant
// order and its colorant table.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "colorlib/separation/ink_table.h"
#include "colorlib/spaces/spectral.h"
#include "engine/api/gamut_registry.h"
#include "engine/api/handle_engine.h"
#include "engine/api/tests/owned_handle.h"
#include "engine/api/tests/printer_chart.h"
#include "engine/api/tsmcore.h"
#include "framework/platform/tests/temp_names.h"

namespace {

// Number of values per patch in a spectrum. SixInkChart appends this many for each row, so patch i
// starts at i * kBands.
constexpr int kBands = kQsaSpectrumBands;
const char* const kProcessInks[] = {"Cyan", "Magenta", "Yellow", "Black"};

// Gives the Lab of a built-in ink's solid straight from its spectrum, without the engine or a
// profile. That makes it an outside reference for the final cyan check. Only the first three of
// the ten output values are used.
cmsCIELab SpectrumLab(const char* ink) {
  double lab[10] = {};
  QsaSpectrumToColor(QsaFindBuiltinInk(ink).spectrum, nullptr, nullptr, kQsaSigLab, lab);
  return {lab[0], lab[1], lab[2]};
}

// Asks the engine for the colour of four ink percentages. The record starts zeroed and must carry
// its colour space beside the values. The tests call this after the calculation, so it answers for
// the inks that the profile was made with.
cmsCIELab Predicted(GopEngine* engine, const double* cmyk) {
  QsaColorRec device{}, lab{};
  device.space = kQsaSigCMYK;
  std::copy(cmyk, cmyk + 4, device.value);
  engine->PredictLab(device, &lab);
  return {lab.value[0], lab.value[1], lab.value[2]};
}

}  // namespace

TEST(MulticolorProfileByLcms, ReplacementCyanOnTheOffsetChart) {
  const PrinterChart chart = ReadPrinterChart(kPrinterChartPath);
  ASSERT_EQ(chart.count, 1617);
  // One spectrum per chart row, in the same order as chart.cmyk, because the handle receives the
  // two arrays separately with one shared count.
  const std::vector<double> spectra = PrintedSpectra(chart);
  TsmRegisterGamutMappings();
  Handle printer(TSMInit(kTsmPrinter));
  ASSERT_EQ(TSMSetReferenceData(printer.get(), kQsaSigCMYK, chart.count, chart.cmyk.data()), kQsaOk);
  ASSERT_EQ(TSMSetMeasurementData(printer.get(), kQsaSigSpectrum, chart.count, spectra.data()), kQsaOk);
  ASSERT_EQ(TSMInitMulticolor(printer.get(), kPrinterChartPath), kQsaOk);  // the chart's CMYK ink set
  // The index is the ink channel and the value its place in the sequence: order[0] = 3 puts cyan
  // fourth, order[1] = 0 puts magenta first.
  const int16_t order[4] = {3, 0, 1, 2};  // the order positions: cyan printed last
  ASSERT_EQ(TSMMcSetInkSequence(printer.get(), 4, order), kQsaOk);
  ASSERT_EQ(TSMMcSetChannelName(printer.get(), 0, "Bright cyan"), kQsaOk);
  void* pointer = nullptr;
  TSMGetGopPointer(printer.get(), &pointer, nullptr);
  auto* engine = static_cast<GopEngine*>(pointer);
  ASSERT_NE(engine, nullptr);
  // The spectrum goes to channel 0, the same channel that was renamed above. The engine is edited
  // in place through the borrowed pointer, then handed back before TSMCalcProfile, since a later
  // change could not reach the profile being checked.
  engine->replacementInks.SetInkSpectrum(0, QsaFindBuiltinInk("Hexachrome Cyan").spectrum);
  TSMSetGopPointer(printer.get(), engine, 1);
  ASSERT_EQ(TSMCalcProfile(printer.get(), "Replacement cyan", nullptr, nullptr), kQsaOk);
  // The handle keeps the data it was given.
  EXPECT_EQ(printer->spectralView, printer->colorSet);
  EXPECT_EQ(printer->savedSpectral, nullptr);
  EXPECT_EQ(printer->multicolorDevice, nullptr);
  EXPECT_EQ(QsaMeasDataGetCount(printer->deviceSet), chart.count);
  const std::string path = temp_names::UniqueTempPath("replacement_cyan.icc");
  ASSERT_EQ(TSMExportProfile(printer.get(), path.c_str()), kQsaOk);

  cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(cmsGetColorSpace(profile), cmsSigCmykData);
  // 'clro': the rank of each colorant in the print order.
  const auto* clro = static_cast<const cmsUInt8Number*>(cmsReadTag(profile, cmsSigColorantOrderTag));
  ASSERT_NE(clro, nullptr);
  // The same four numbers as the sequence set on the handle. An inverted list (first printed ink
  // first) would read 1, 2, 3, 0 and fail here.
  const cmsUInt8Number ranks[4] = {3, 0, 1, 2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(clro[i], ranks[i]) << i;
  // 'clrt': the replacement inks' names and their solids, the cyan of the
  // replacement spectrum rather than the measured one.
  const auto* clrt = static_cast<const cmsNAMEDCOLORLIST*>(cmsReadTag(profile, cmsSigColorantTableTag));
  ASSERT_NE(clrt, nullptr);
  ASSERT_EQ(cmsNamedColorCount(clrt), 4u);
  char name[cmsMAX_PATH];
  cmsUInt16Number pcs[3];
  ASSERT_TRUE(cmsNamedColorInfo(clrt, 0, name, nullptr, nullptr, pcs, nullptr));
  EXPECT_STREQ(name, "Bright cyan");
  cmsCIELab cyan;
  // The colorant table's Lab is decoded with the ICC version 2 scale, where L* 100 is 0xFF00. The
  // version 4 decoder takes 0xFFFF as 100 and would read that same white as about 99.6.
  cmsLabEncoded2FloatV2(&cyan, pcs);
  const double predictedCyan[4] = {100, 0, 0, 0};
  const cmsCIELab predicted = Predicted(engine, predictedCyan);
  EXPECT_LT(cmsDeltaE(&cyan, &predicted), 3);
  ASSERT_TRUE(cmsNamedColorInfo(clrt, 3, name, nullptr, nullptr, pcs, nullptr));
  EXPECT_STREQ(name, "Black");

  // A2B1 reproduces the engine's predictions of the replacement inks.
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  // The double formats take ink as 0..100 and give Lab in its natural units, so chart values go in
  // unscaled and results compare directly with the engine's. The relative colorimetric intent is
  // what selects A2B1.
  cmsHTRANSFORM forward = cmsCreateTransform(profile, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, 0);
  ASSERT_NE(forward, nullptr);
  double mean = 0, worst = 0;
  for (int i = 0; i < chart.count; ++i) {
    cmsCIELab got;
    cmsDoTransform(forward, &chart.cmyk[4 * size_t(i)], &got, 1);
    const cmsCIELab want = Predicted(engine, &chart.cmyk[4 * size_t(i)]);
    const double de = cmsCIE2000DeltaE(&got, &want, 1, 1, 1);
    // Each patch adds its share of the mean, so no division is needed after the loop.
    mean += de / chart.count;
    worst = std::max(worst, de);
  }
  // The profile's cyan is the replacement cyan, not the printed one.
  cmsCIELab solid;
  cmsDoTransform(forward, predictedCyan, &solid, 1);
  const cmsCIELab printed = SpectrumLab("Cyan"), replacement = SpectrumLab("Hexachrome Cyan");
  std::printf("multicolour A2B1 against the engine's predictions: mean dE00 %.2f, max %.2f\n", mean, worst);
  EXPECT_LT(mean, 1.5);
  EXPECT_LT(worst, 6);
  // The profile's solid must be more than twice as near to the replacement as to the printed cyan:
  // at a distance of 4 from the replacement, it has to be over 8 from the printed one.
  EXPECT_LT(cmsDeltaE(&solid, &replacement) * 2, cmsDeltaE(&solid, &printed));
  cmsDeleteTransform(forward);
  cmsCloseProfile(lab);
  // The profile owns the memory behind clro and clrt, so it may close only after their last use.
  cmsCloseProfile(profile);
}

namespace {

// The position in this list is the device channel: SixInkChart uses it to pick the spectrum for
// column k.
const char* const kSixInks[] = {"Cyan", "Magenta", "Yellow", "Black", "Red", "Green"};

// A six-ink chart: paper, ramps, solid and half-tone pairs and a fixed
// spread of mixes within 300 % ink, printed like the offset chart above.
void SixInkChart(std::vector<double>* device, std::vector<double>* spectra) {
  // Starts with one all-zero row, the bare paper. The ramps below therefore begin at 10 and add 6
  // * 10 = 60 rows.
  std::vector<std::vector<double>> rows(1, std::vector<double>(6, 0.0));
  for (int k = 0; k < 6; ++k)
    for (int v = 10; v <= 100; v += 10) {
      rows.emplace_back(6, 0.0);
      rows.back()[k] = v;
    }
  // Starting k at j + 1 takes each pair once: 15 pairs at two levels make 30 rows, 91 in all so
  // far.
  for (int j = 0; j < 6; ++j)
    for (int k = j + 1; k < 6; ++k)
      for (double v : {50.0, 100.0}) {
        rows.emplace_back(6, 0.0);
        rows.back()[j] = rows.back()[k] = v;
      }
  // A fixed seed and wrapping unsigned arithmetic give the same mixes on every run, so the
  // tolerances below are always tested on the same chart.
  unsigned seed = 12345;
  while (rows.size() < 400) {
    std::vector<double> row(6);
    double total = 0;
    for (double& v : row) {
      seed = seed * 1103515245u + 12345u;
      // Uses the upper bits because the low bits of such a generator repeat after short cycles.
      // The remainder 0..4 becomes 0, 25, 50, 75 or 100 %; a remainder of 3 gives 75.
      v = (seed >> 16) % 5 * 25.0;
      total += v;
    }
    // Mixes over the limit are dropped and drawn again, so the loop still ends at exactly 400
    // rows: four inks at 75 % just pass, four at 100 % do not. Repeated rows are kept.
    if (total <= 300) rows.push_back(row);
  }
  const double* paper = QsaFindBuiltinInk("ShinyWhite").spectrum;
  for (const auto& row : rows) {
    device->insert(device->end(), row.begin(), row.end());
    for (int b = 0; b < kBands; ++b) {
      double r = paper[b];
      for (int k = 0; k < 6; ++k) {
        const double a = std::pow(row[k] / 100, 0.85);
        // An ink at 0 % gives a factor of 1 and leaves the light alone. A single solid gives ink
        // over paper, so the paper cancels and r is the ink's own spectrum. The paper must be
        // above zero in every band.
        r *= 1 - a + a * QsaFindBuiltinInk(kSixInks[k]).spectrum[b] / paper[b];
      }
      spectra->push_back(r);
    }
  }
}

}  // namespace

TEST(MulticolorProfileByLcms, SixColourProfileFromASyntheticChart) {
  std::vector<double> device, spectra;
  SixInkChart(&device, &spectra);
  const int count = int(device.size() / 6);
  TsmRegisterGamutMappings();
  Handle printer(TSMInit(kTsmPrinter));
  ASSERT_EQ(TSMSetReferenceData(printer.get(), QsaFourCC("6CLR"), count, device.data()), kQsaOk);
  ASSERT_EQ(TSMSetMeasurementData(printer.get(), kQsaSigSpectrum, count, spectra.data()), kQsaOk);
  ASSERT_EQ(TSMMcSetColorSpace(printer.get(), 4), kQsaOk);  // CMYK, red and green
  // Channel 4 is the chart's red. Its name here and its spectrum below are replaced together,
  // while the measurements still describe the red print.
  ASSERT_EQ(TSMMcSetChannelName(printer.get(), 4, "Orange"), kQsaOk);
  void* pointer = nullptr;
  TSMGetGopPointer(printer.get(), &pointer, nullptr);
  auto* engine = static_cast<GopEngine*>(pointer);
  engine->replacementInks.SetInkSpectrum(4, QsaFindBuiltinInk("Hexachrome Orange").spectrum);
  TSMSetGopPointer(printer.get(), engine, 1);
  ASSERT_EQ(TSMCalcProfile(printer.get(), "Six inks", nullptr, nullptr), kQsaOk);
  const std::string path = temp_names::UniqueTempPath("six_inks.icc");
  ASSERT_EQ(TSMExportProfile(printer.get(), path.c_str()), kQsaOk);

  cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(cmsGetColorSpace(profile), cmsSig6colorData);
  const auto* clro = static_cast<const cmsUInt8Number*>(cmsReadTag(profile, cmsSigColorantOrderTag));
  ASSERT_NE(clro, nullptr);
  // No ink sequence was set on this handle, so each colorant's rank is its own channel number.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(clro[i], i);
  const auto* clrt = static_cast<const cmsNAMEDCOLORLIST*>(cmsReadTag(profile, cmsSigColorantTableTag));
  ASSERT_NE(clrt, nullptr);
  ASSERT_EQ(cmsNamedColorCount(clrt), 6u);
  char name[cmsMAX_PATH];
  ASSERT_TRUE(cmsNamedColorInfo(clrt, 4, name, nullptr, nullptr, nullptr, nullptr));
  EXPECT_STREQ(name, "Orange");
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  // Describes six interleaved doubles per pixel. The byte count is 0 because the format's field
  // has only three bits and cannot hold 8; lcms2 reads 0 with the float flag as a double.
  const cmsUInt32Number sixDoubles = COLORSPACE_SH(PT_MCH6) | CHANNELS_SH(6) | BYTES_SH(0) | FLOAT_SH(1);
  cmsHTRANSFORM forward = cmsCreateTransform(profile, sixDoubles, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  ASSERT_NE(forward, nullptr);
  double mean = 0;
  for (int i = 0; i < count; ++i) {
    cmsCIELab got;
    cmsDoTransform(forward, &device[6 * size_t(i)], &got, 1);
    QsaColorRec colour{}, want{};
    colour.space = QsaFourCC("6CLR");
    std::copy(&device[6 * size_t(i)], &device[6 * size_t(i)] + 6, colour.value);
    engine->PredictLab(colour, &want);
    const cmsCIELab expected{want.value[0], want.value[1], want.value[2]};
    mean += cmsCIE2000DeltaE(&got, &expected, 1, 1, 1) / count;
  }
  std::printf("six-colour A2B1 against the engine's predictions: mean dE00 %.2f\n", mean);
  EXPECT_LT(mean, 3);
  cmsDeleteTransform(forward);
  cmsCloseProfile(lab);
  cmsCloseProfile(profile);
}

// The chart is measured as Lab here and the engine is left as TSMInitMulticolor made it, with no
// replacement ink. Names, order and solids must then match the plain process inks and the
// profile's own A2B1.
TEST(MulticolorProfileByLcms, AnEngineOutsideGopModeLabelsTheProfileFromItsOwnTables) {
  const PrinterChart chart = ReadPrinterChart(kPrinterChartPath);
  ASSERT_EQ(chart.count, 1617);
  TsmRegisterGamutMappings();
  Handle printer(TSMInit(kTsmPrinter));
  ASSERT_EQ(TSMSetReferenceData(printer.get(), kQsaSigCMYK, chart.count, chart.cmyk.data()), kQsaOk);
  ASSERT_EQ(TSMSetMeasurementData(printer.get(), kQsaSigLab, chart.count, chart.lab.data()), kQsaOk);
  ASSERT_EQ(TSMInitMulticolor(printer.get(), kPrinterChartPath), kQsaOk);  // an engine, GopMode 0
  ASSERT_EQ(TSMCalcProfile(printer.get(), "Offset chart", nullptr, nullptr), kQsaOk);
  const std::string path = temp_names::UniqueTempPath("offset_with_colorants.icc");
  ASSERT_EQ(TSMExportProfile(printer.get(), path.c_str()), kQsaOk);

  cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
  ASSERT_NE(profile, nullptr);
  const auto* clro = static_cast<const cmsUInt8Number*>(cmsReadTag(profile, cmsSigColorantOrderTag));
  ASSERT_NE(clro, nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(clro[i], i);
  const auto* clrt = static_cast<const cmsNAMEDCOLORLIST*>(cmsReadTag(profile, cmsSigColorantTableTag));
  ASSERT_NE(clrt, nullptr);
  ASSERT_EQ(cmsNamedColorCount(clrt), 4u);
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM forward = cmsCreateTransform(profile, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, 0);
  ASSERT_NE(forward, nullptr);
  // Compares two places in one profile that state the same colour: the solid of ink k through A2B1
  // and its entry in the colorant table. For k = 1 the input is 0, 100, 0, 0.
  for (int k = 0; k < 4; ++k) {
    char name[cmsMAX_PATH];
    cmsUInt16Number pcs[3];
    ASSERT_TRUE(cmsNamedColorInfo(clrt, k, name, nullptr, nullptr, pcs, nullptr));
    EXPECT_STREQ(name, kProcessInks[k]);
    double solid[4] = {};
    solid[k] = 100;
    cmsCIELab fromTable, fromTag;
    cmsDoTransform(forward, solid, &fromTable, 1);
    cmsLabEncoded2FloatV2(&fromTag, pcs);
    EXPECT_LT(cmsDeltaE(&fromTable, &fromTag), 1) << name;
  }
  cmsDeleteTransform(forward);
  cmsCloseProfile(lab);
  cmsCloseProfile(profile);
}
