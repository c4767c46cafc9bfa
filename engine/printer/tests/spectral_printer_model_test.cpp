/*
 * Checks the spectral printer model against charts computed from an ink model with known
 * parameters. Truth holds those parameters and predicts spectra, MakeChart turns them into device
 * and spectrum rows, and Install hands these to the model under test. Prepare then fits the model,
 * after which PredictRows and the fitted curves and trapping can be compared with Truth. Further
 * cases give a fitted model a new colorant list through SetUp, copy it, or feed it incomplete and
 * malformed samples. The last ones cover the helpers for rows, data sets and single layers.
 */
#include "engine/printer/spectral_printer_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "colorlib/spaces/spectral.h"
#include "colorlib/spaces/spectral_tables.h"
#include "engine/printer/layer_optics.h"
#include "engine/printer/spectral_fit_function.h"

namespace {

// Shared by Truth and the expected values, so both treat the surface reflection alike.
constexpr double kX = kQsaFirstSurfaceReflectance;

qsaVectorG<double> PaperSpectrum() {
  qsaVectorG<double> p(kQsaSpectrumBands);
  // Band b lies at 380 + 10 * b nm, the same scale that InkSpectrum uses.
  for (int b = 0; b < kQsaSpectrumBands; ++b) p[b] = 0.86 + 0.0015 * b;  // rising: no brightener bump
  return p;
}

// Full tone of ink k: an absorption band around its centre.
qsaVectorG<double> InkSpectrum(int k) {
  // Centres in nanometres, six in all, so k must be 0 to 5. The reflectance is 0.05 at the centre
  // and climbs towards 0.85 away from it: 55 nm off it is 0.05 + 0.8 * (1 - 1/e), about 0.56.
  const double centres[] = {620, 530, 430, 560, 480, 660};
  qsaVectorG<double> s(kQsaSpectrumBands);
  for (int b = 0; b < kQsaSpectrumBands; ++b) {
    const double d = (380.0 + 10 * b - centres[k]) / 55.0;
    s[b] = 0.05 + 0.8 * (1.0 - std::exp(-d * d));
  }
  return s;
}

// The model that writes the chart: known curves and trapping.
struct Truth {
  int inks;
  // The array goes to the coverage curve and params[3] to the thickness curve. All inks share
  // these values, so the fit has to find the same four numbers for each.
  double params[4] = {0.33, 0.62, 0.84, 0.85};  // some dot gain
  double trap = 0.82;
  SpectralPredictor predictor;

  explicit Truth(int n) : inks(n) {
    const qsaVectorG<double> rg = QsaInternalReflectance(PaperSpectrum(), kX);
    predictor.Rg = rg;
    // Left at zero: this paper does not fluoresce.
    predictor.fluorescenceSource = qsaVectorG<double>(kQsaSpectrumBands);
    predictor.uvBase = qsaVectorG<double>(kQsaMaxSpectralInks);
    predictor.trapping = qsaMatrixG<double>(n + 1, n + 1);
    predictor.channelOf = qsaVectorG<int>(n);
    predictor.x = kX;
    for (int i = 0; i <= n; ++i) {
      // Ink k sits at index k + 1, as index 0 is not an ink. Pairs of different inks get the same
      // trapping in either order, and an ink on itself gets 1.
      for (int j = 0; j <= n; ++j) predictor.trapping(i, j) = (i == 0 || i == j) ? 1.0 : trap;
    }
    for (int i = 0; i < n; ++i) {
      predictor.channelOf[i] = i;
      // The full tone was defined as seen on the paper, so the ink's own parameter is derived from
      // it together with the paper's internal reflectance.
      predictor.inkSpectra[i] = QsaInkParameter(InkSpectrum(i), rg, kX);
      // The curves run over device values 0 to 100, which is the range that Spectrum expects.
      QsaBuildCoverageCurve(predictor.coverageCurves[i], params, 100.0);
      QsaBuildThicknessCurve(predictor.thicknessCurves[i], params[3], 100.0);
    }
    predictor.SetInkCount(n);
  }
  // Takes one value per ink on the 0 to 100 scale; a shorter list would be read past its end.
  qsaVectorG<double> Spectrum(const std::vector<double>& device) {
    qsaVectorG<double> d(inks), out;
    for (int i = 0; i < inks; ++i) d[i] = device[i];
    predictor.Predict(out, d);
    return out;
  }
};

struct Chart {
  // Row r of both matrices describes the same patch.
  qsaMatrixG<double> device, spectra;
};

// Paper, ramps of every ink in 10 % steps, solid overprints of the listed
// pairs, some three-ink mixes.
Chart MakeChart(Truth& truth, bool withPaper, const std::vector<std::pair<int, int>>& pairs, double scale = 1.0) {
  // The order of the rows matters to the tests: with the paper present it is row 0, ink i fills
  // rows 1 + 10 * i to 10 + 10 * i from 10 % to 100 %, and the overprints follow.
  std::vector<std::vector<double>> rows;
  const int n = truth.inks;
  if (withPaper) rows.emplace_back(n, 0.0);
  for (int i = 0; i < n; ++i) {
    for (int v = 10; v <= 100; v += 10) {
      std::vector<double> r(n, 0.0);
      r[i] = v;
      rows.push_back(r);
    }
  }
  for (auto [a, b] : pairs) {
    std::vector<double> r(n, 0.0);
    r[a] = r[b] = 100.0;
    rows.push_back(r);
  }
  Chart chart{qsaMatrixG<double>(static_cast<int>(rows.size()), n),
              qsaMatrixG<double>(static_cast<int>(rows.size()), kQsaSpectrumBands)};
  for (int r = 0; r < chart.device.Rows(); ++r) {
    const qsaVectorG<double> s = truth.Spectrum(rows[r]);
    // The spectra come from the unscaled values and the device columns alone are scaled. With 0.5
    // the chart has the same colours but names its solids 50.
    for (int c = 0; c < n; ++c) chart.device(r, c) = scale * rows[r][c];
    for (int b = 0; b < kQsaSpectrumBands; ++b) chart.spectra(r, b) = s[b];
  }
  return chart;
}

std::vector<std::pair<int, int>> AllPairs(int n) {
  std::vector<std::pair<int, int>> pairs;
  for (int i = 0; i < n; ++i) {
    // Lists a pair once, with the lower ink first: three pairs for three inks.
    for (int j = i + 1; j < n; ++j) pairs.emplace_back(i, j);
  }
  return pairs;
}

QsaStatus Install(SpectralPrinterModel& model, const Chart& chart) {
  // The empty matrices and null pointers leave out the optional inputs, so the model has nothing
  // but these samples to fit.
  return model.InstallSamples(chart.device, chart.spectra, qsaMatrixG<double>(), qsaMatrixG<double>(), nullptr,
                              nullptr);
}

// Predicts all rows in one call and returns the largest absolute difference from Truth over all
// rows and bands. The rows use the 0 to 100 scale of Truth.
double LargestSpectralError(SpectralPrinterModel& model, Truth& truth, const std::vector<std::vector<double>>& rows) {
  qsaMatrixG<double> device(static_cast<int>(rows.size()), truth.inks), out;
  for (int r = 0; r < device.Rows(); ++r) {
    for (int c = 0; c < truth.inks; ++c) device(r, c) = rows[r][c];
  }
  EXPECT_EQ(kQsaOk, model.PredictRows(device, out));
  double worst = 0.0;
  for (int r = 0; r < device.Rows(); ++r) {
    const qsaVectorG<double> expected = truth.Spectrum(rows[r]);
    for (int b = 0; b < kQsaSpectrumBands; ++b) worst = std::max(worst, std::fabs(expected[b] - out(r, b)));
  }
  return worst;
}

TEST(SpectralPrinterModelTest, FitRecoversTheChartThatTheInkModelPrinted) {
  Truth truth(3);
  SpectralPrinterModel model;
  ASSERT_EQ(kQsaOk, Install(model, MakeChart(truth, true, AllPairs(3))));
  ASSERT_EQ(kQsaOk, model.Prepare());
  EXPECT_TRUE(model.IsPrepared());
  EXPECT_EQ(3, model.ActiveCount());
  for (int ink = 0; ink < 3; ++ink) {
    // The parameters are checked as well as the spectra, since different curves could give nearly
    // the same colours.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(truth.params[k], model.InkParams(ink)[k], 0.03) << ink << " " << k;
  }
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(i == j ? 1.0 : truth.trap, model.Trapping()(i, j), 0.02);
  }
  // Apart from the bare paper these are not patches of the chart: 35 lies between two ramp steps,
  // and the chart has no mix of unequal tints or of three inks. The limit therefore tests
  // prediction and not the memory of the samples.
  EXPECT_LT(LargestSpectralError(model, truth, {{0, 0, 0}, {35, 0, 0}, {0, 65, 20}, {50, 50, 50}, {100, 80, 30}}),
            0.01);
  // Fitting again only reports the result.
  EXPECT_EQ(kQsaOk, model.Fit());
}

TEST(SpectralPrinterModelTest, ZeroInksPredictTheBarePaper) {
  Truth truth(2);
  SpectralPrinterModel model;
  ASSERT_EQ(kQsaOk, Install(model, MakeChart(truth, true, AllPairs(2))));
  // A new matrix is zero, which here means no ink in either channel.
  qsaMatrixG<double> zeros(1, 2), out;
  ASSERT_EQ(kQsaOk, model.PredictRows(zeros, out));
  const qsaVectorG<double>& rg = model.PaperRg();
  const qsaVectorG<double>& f = model.PaperFluorescence();
  for (int b = 0; b < kQsaSpectrumBands; ++b) {
    // The surface reflection plus the light that leaves the paper. The denominator sums the
    // repeated reflections between the paper and the underside of the surface, as a geometric
    // series does.
    const double bare = kX + (kQsaEntranceTransmission * rg[b] + f[b]) * kQsaExitTransmissionClear /
                                 (kQsaDetectorShare * (1.0 - rg[b] * kQsaInternalDiffuseReflectance));
    EXPECT_NEAR(bare, out(0, b), 1e-9) << b;
    // The formula is checked against the model's own paper data, and this line against the
    // spectrum that went in, so an error made while deriving that data shows up here.
    EXPECT_NEAR(PaperSpectrum()[b], out(0, b), 1e-6) << b;
  }
}

TEST(SpectralPrinterModelTest, ChartWithoutPaperOrFullTonesIsRejected) {
  Truth truth(2);
  SpectralPrinterModel noPaper;
  // Installing succeeds, as the matrices are well formed; what the chart lacks is found when the
  // model is prepared.
  ASSERT_EQ(kQsaOk, Install(noPaper, MakeChart(truth, false, AllPairs(2))));
  EXPECT_EQ(kQsaBadArgument, noPaper.Prepare());
  EXPECT_FALSE(noPaper.IsPrepared());
  // Without a solid of the second ink.
  Chart chart = MakeChart(truth, true, {});
  // Row 20 is the solid of ink 1, after the paper and two ramps of ten. With no overprints in the
  // chart, changing it to 90 removes the one full tone of that ink.
  chart.device(20, 1) = 90.0;
  SpectralPrinterModel noSolid;
  ASSERT_EQ(kQsaOk, Install(noSolid, chart));
  EXPECT_EQ(kQsaBadArgument, noSolid.Prepare());
  // Nothing installed; an unfitted source.
  SpectralPrinterModel empty, copy;
  TColorantList list;
  // SetUp and CopyFrom both need a fitted model to start from and report a bad argument without
  // one.
  EXPECT_EQ(kQsaBadArgument, empty.SetUp(list, true));
  EXPECT_EQ(kQsaBadArgument, copy.CopyFrom(empty));
  // Malformed samples.
  EXPECT_EQ(kQsaBadArgument, empty.InstallSamples(qsaMatrixG<double>(3, 2), qsaMatrixG<double>(2, kQsaSpectrumBands),
                                                  qsaMatrixG<double>(), qsaMatrixG<double>(), nullptr, nullptr));
  // Here the rows agree in number, but 31 columns is not the band count the model works with. The
  // call above has three device rows against two spectra.
  EXPECT_EQ(kQsaBadArgument, empty.InstallSamples(qsaMatrixG<double>(2, 2), qsaMatrixG<double>(2, 31),
                                                  qsaMatrixG<double>(), qsaMatrixG<double>(), nullptr, nullptr));
}

TEST(SpectralPrinterModelTest, UnmeasuredPairsTakeTheMeanTrappingOrTheDefault) {
  struct Case {
    std::vector<std::pair<int, int>> pairs;
    double unmeasured;  // < 0: the mean of the measured ones
  };
  // With no overprints all pairs take the default 0.8. With pairs 0-1 and 1-2 printed, the pair
  // 0-2 is left over and takes the mean of the two fitted values.
  const Case cases[] = {{{}, 0.8}, {{{0, 1}, {1, 2}}, -1.0}};
  for (const Case& c : cases) {
    Truth truth(3);
    SpectralPrinterModel model;
    ASSERT_EQ(kQsaOk, Install(model, MakeChart(truth, true, c.pairs)));
    ASSERT_EQ(kQsaOk, model.Prepare());
    const qsaMatrixCtG<double>& t = model.Trapping();
    // Trapping indices are one above the ink numbers, so (1, 2) and (2, 3) are the measured pairs
    // and (1, 3) the one without a patch.
    const double expected = c.unmeasured >= 0 ? c.unmeasured : (t(1, 2) + t(2, 3)) / 2.0;
    EXPECT_DOUBLE_EQ(expected, t(1, 3));
    EXPECT_DOUBLE_EQ(expected, t(3, 1));
    // Makes sure the mean was taken from values that were really fitted and not from two defaults.
    if (c.unmeasured < 0) EXPECT_NEAR(truth.trap, t(1, 2), 0.02);
  }
}

TEST(SpectralPrinterModelTest, DuplicateSamplesAreMergedIntoTheirMean) {
  Truth truth(2);
  Chart chart = MakeChart(truth, true, AllPairs(2));
  // A second paper patch, 0.00005 off and 0.02 lighter: the paper is their mean.
  const int rows = chart.device.Rows();
  Chart more{qsaMatrixG<double>(rows + 1, 2), qsaMatrixG<double>(rows + 1, kQsaSpectrumBands)};
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 2; ++c) more.device(r, c) = chart.device(r, c);
    for (int b = 0; b < kQsaSpectrumBands; ++b) more.spectra(r, b) = chart.spectra(r, b);
  }
  // Not exactly zero, yet near enough to be taken as the same patch as row 0. Treated as a
  // separate tint it would leave the paper at its first measurement.
  more.device(rows, 0) = 0.00005;
  for (int b = 0; b < kQsaSpectrumBands; ++b) more.spectra(rows, b) = chart.spectra(0, b) + 0.02;
  SpectralPrinterModel model;
  ASSERT_EQ(kQsaOk, Install(model, more));
  ASSERT_EQ(kQsaOk, model.Prepare());
  qsaMatrixG<double> zeros(1, 2), out;
  ASSERT_EQ(kQsaOk, model.PredictRows(zeros, out));
  // The mean of a spectrum and the same one 0.02 lighter is 0.01 above it.
  for (int b = 0; b < kQsaSpectrumBands; b += 7) EXPECT_NEAR(PaperSpectrum()[b] + 0.01, out(0, b), 1e-6) << b;
}

TEST(SpectralPrinterModelTest, SetUpOfAFittedModelRemapsOrderAndEnabledInks) {
  Truth truth(3);
  SpectralPrinterModel model;
  ASSERT_EQ(kQsaOk, Install(model, MakeChart(truth, true, AllPairs(3))));
  ASSERT_EQ(kQsaOk, model.Prepare());
  // Single tints of inks 0 and 2.
  qsaMatrixG<double> mix(2, 3), before, after;
  mix(0, 0) = 60;
  mix(1, 2) = 80;
  ASSERT_EQ(kQsaOk, model.PredictRows(mix, before));
  // Inks 0 and 2 before the change. Once ink 1 is disabled the same pair moves to indices 1 and 2,
  // so the value is kept here for the comparison below.
  const double pairTrapping = model.Trapping()(1, 3);

  // The same inks, ink 1 disabled, printed in the order 2, 0, 1.
  TColorantList list;
  // Paper and ink spectra equal those of the chart, so whatever differs after SetUp comes from the
  // order or from the disabled ink.
  list.Paper().SetPaperSpectrum(PaperSpectrum().Data());
  list.Paper().SetBrightener(0);
  // Indexed by ink and holding its place in the printing order: ink 2 comes first, then ink 0,
  // then ink 1.
  const int16_t positions[] = {1, 2, 0};
  for (int16_t i = 0; i < 3; ++i) {
    list.GetColorant(i)->SetInkSpectrum(InkSpectrum(i).Data());
    list.GetColorant(i)->SetPosition(positions[i]);
  }
  list.GetColorant(1)->SetActive(false);
  ASSERT_EQ(kQsaOk, model.SetUp(list, true));
  ASSERT_EQ(kQsaOk, model.Prepare());
  EXPECT_EQ(2, model.ActiveCount());
  // Rows of all inks are reduced to the active ones; each ink keeps its
  // curves, the pair its trapping in either order.
  ASSERT_EQ(kQsaOk, model.PredictRows(mix, after));
  // Single tints do not depend on the order of the inks, so the predictions must stay the same to
  // within 2e-4.
  for (int r = 0; r < 2; ++r) {
    for (int b = 0; b < kQsaSpectrumBands; ++b) EXPECT_NEAR(before(r, b), after(r, b), 2e-4) << r << " " << b;
  }
  EXPECT_DOUBLE_EQ(pairTrapping, model.Trapping()(1, 2));
  EXPECT_DOUBLE_EQ(pairTrapping, model.Trapping()(2, 1));
  qsaVectorG<double> active, all;
  qsaVectorG<double> three(3);
  // ToActiveInks drops the value of the disabled ink and turns 10, 20, 30 into 10, 30. The way
  // back puts 0 in its place, so the 20 is lost.
  three[0] = 10, three[1] = 20, three[2] = 30;
  ASSERT_EQ(kQsaOk, model.ToActiveInks(three, active));
  EXPECT_EQ(2, active.Size());
  EXPECT_EQ(10, active[0]);
  EXPECT_EQ(30, active[1]);
  ASSERT_EQ(kQsaOk, model.ToAllInks(active, all));
  EXPECT_EQ(0, all[1]);
  EXPECT_EQ(30, all[2]);
  // A vector whose length does not fit the ink count is refused in both directions and is neither
  // padded nor cut.
  EXPECT_EQ(kQsaNoConversion, model.ToActiveInks(qsaVectorG<double>(1), active));
  EXPECT_EQ(kQsaNoConversion, model.ToAllInks(qsaVectorG<double>(4), all));
  // Rows shorter than the active inks are refused.
  EXPECT_EQ(kQsaNoConversion, model.PredictRows(qsaMatrixG<double>(1, 1), after));

  // A copy is fitted without samples of its own.
  SpectralPrinterModel copy;
  ASSERT_EQ(kQsaOk, copy.CopyFrom(model));
  ASSERT_EQ(kQsaOk, copy.Prepare());
  qsaMatrixG<double> copied;
  ASSERT_EQ(kQsaOk, copy.PredictRows(mix, copied));
  // Equal to the last bits that EXPECT_DOUBLE_EQ allows, because the copy takes over the fit and
  // does not repeat it.
  for (int b = 0; b < kQsaSpectrumBands; ++b) EXPECT_DOUBLE_EQ(after(1, b), copied(1, b)) << b;
}

TEST(SpectralPrinterModelTest, RowSelectionAndSorting) {
  qsaMatrixG<double> m(4, 2);
  // Four rows of two inks: (0, 0), (0.00005, 0), (100, 0) and (0, 50).
  const double values[] = {0, 0, 0.00005, 0, 100, 0, 0, 50};
  for (int i = 0; i < 8; ++i) m.Data()[i] = values[i];
  const double origin[] = {0, 0};
  const qsaVectorG<int> near = QsaRowsNear(m, origin, 0.0001);
  ASSERT_EQ(2, near.Size());
  EXPECT_EQ(1, near[1]);
  // Asks for rows with the first ink present and the second absent, which are rows 1 and 2. Unlike
  // QsaRowsNear above, this selection tells 0.00005 from zero.
  const double first[] = {1, 0};
  const qsaVectorG<int> pattern = QsaRowsWithInkPattern(m, first);
  ASSERT_EQ(2, pattern.Size());  // 0.00005 counts as present
  EXPECT_EQ(2, pattern[1]);
  EXPECT_EQ(0, QsaRowsNear(qsaMatrixG<double>(), origin, 1.0).Size());
  qsaVectorG<double> v(5);
  const double unsorted[] = {3, -1, 7, 0, 2};
  for (int i = 0; i < 5; ++i) v[i] = unsorted[i];
  // The result holds positions and leaves v as it is: here 1, 3, 4, 0, 2 for the values -1, 0, 2,
  // 3, 7. Reading v through it gives ascending order.
  const qsaVectorG<int> order = QsaSortPermutation(v);
  for (int i = 1; i < 5; ++i) EXPECT_LE(v[order[i - 1]], v[order[i]]);
}

}  // namespace

namespace {

TEST(SpectralPrinterModelTest, PaperLabAndOddMeasurements) {
  Truth truth(2);
  Chart chart = MakeChart(truth, true, AllPairs(2));
  SpectralPrinterModel model;
  ASSERT_EQ(kQsaOk, Install(model, chart));
  ASSERT_EQ(kQsaOk, model.Prepare());
  double lab[3], expected[10];
  ASSERT_EQ(kQsaOk, model.PredictPaperLab(lab, nullptr));
  // The expected colour is converted straight from the paper spectrum, without the model.
  ASSERT_EQ(kQsaOk, QsaSpectrumToColor(PaperSpectrum().Data(), nullptr, nullptr, kQsaSigLab, expected));
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(expected[k], lab[k], 1e-3);
  ChromaticAdaptation identity;
  double adapted[3];
  ASSERT_EQ(kQsaOk, model.PredictPaperLab(adapted, &identity));
  // A default adaptation should change next to nothing, but it takes another path through the
  // arithmetic, hence the wider tolerance.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(lab[k], adapted[k], 0.05);

  // Zero, negative, above-one and not-a-number reflectances: a status, a
  // finite prediction or none, never a crash.
  for (int r = 0; r < chart.spectra.Rows(); ++r) {
    // By the remainder of (r + b) / 4 a band becomes 0 for 0, -0.2 for 1 and 1.7 for 2 or 3. The
    // paper and the solids are hit as well, so the values reach each stage of the fit.
    for (int b = 0; b < kQsaSpectrumBands; b += 5) chart.spectra(r, b) = (r + b) % 4 == 0 ? 0.0 : ((r + b) % 4 == 1 ? -0.2 : 1.7);
  }
  // Band 7 is not a multiple of 5, so the loop above has not touched it.
  chart.spectra(3, 7) = std::nan("");
  SpectralPrinterModel odd;
  ASSERT_EQ(kQsaOk, Install(odd, chart));
  const QsaStatus status = odd.Prepare();
  qsaMatrixG<double> out;
  // Both outcomes of the fit are accepted. What must hold is that a model which reports success
  // can also predict.
  if (status == kQsaOk) EXPECT_EQ(kQsaOk, odd.PredictRows(chart.device, out));
}

TEST(SpectralPrinterModelTest, PredictorTakesAtMostTenInks) {
  SpectralPredictor predictor;
  // A count above the limit is cut down to it and not reported as an error.
  predictor.SetInkCount(12);
  EXPECT_EQ(kQsaMaxSpectralInks, predictor.InkCount());
}

}  // namespace

namespace {

TEST(SpectralPrinterModelTest, ReMappingKeepsTheDeviceRangeOfTheChart) {
  // A chart in device values 0..50: the curves stay on that range when a
  // new ink set re-maps the fitted model.
  Truth truth(2);
  SpectralPrinterModel model;
  ASSERT_EQ(kQsaOk, Install(model, MakeChart(truth, true, AllPairs(2), 0.5)));
  ASSERT_EQ(kQsaOk, model.Prepare());
  EXPECT_EQ(50.0, model.DeviceMax());
  qsaMatrixG<double> tint(1, 2), before, after;
  // On the range 0 to 50 this is a 30 % tint. If SetUp put the curves back on 0 to 100 it would
  // become 15 % and the two predictions would differ.
  tint(0, 0) = 15.0;
  ASSERT_EQ(kQsaOk, model.PredictRows(tint, before));
  TColorantList list;
  list.Paper().SetPaperSpectrum(PaperSpectrum().Data());
  list.Paper().SetBrightener(0);
  for (int16_t i = 0; i < 2; ++i) list.GetColorant(i)->SetInkSpectrum(InkSpectrum(i).Data());
  ASSERT_EQ(kQsaOk, model.SetUp(list, true));
  ASSERT_EQ(kQsaOk, model.PredictRows(tint, after));
  for (int b = 0; b < kQsaSpectrumBands; ++b) EXPECT_NEAR(before(0, b), after(0, b), 2e-4) << b;
  // Another ink in channel 0: its solid is predicted at once, without a
  // new Prepare.
  list.GetColorant(0)->SetInkSpectrum(InkSpectrum(3).Data());
  ASSERT_EQ(kQsaOk, model.SetUp(list, true));
  // 50 is the solid on this chart's scale, so the prediction should be the full-tone spectrum of
  // the new ink itself.
  tint(0, 0) = 50.0;
  ASSERT_EQ(kQsaOk, model.PredictRows(tint, after));
  for (int b = 0; b < kQsaSpectrumBands; ++b) EXPECT_NEAR(InkSpectrum(3)[b], after(0, b), 2e-3) << b;
}

}  // namespace

namespace {

TEST(SpectralPrinterModelTest, DataSetsAndDeviceRowsRoundTrip) {
  qsaMatrixG<double> rows(3, 4);
  // Multiples of 7.5 up to 82.5 have exact binary values, which allows the exact comparison after
  // the round trip.
  for (int i = 0; i < 12; ++i) rows.Data()[i] = 7.5 * i;
  QsaMeasData* set = nullptr;
  ASSERT_EQ(kQsaOk, SpectralPrinterModel::MakeDataSet(&set, rows, kQsaSigCMYK, 0));
  // Takes ownership at once, so the set is freed even if a later assertion leaves the test.
  QsaMeasDataPtr owner(set);
  SpectralPrinterModel model;
  qsaMatrixG<double> back;
  icColorSpaceSignature space = 0;
  // The last argument is the colour space the caller requires. It matches here; asking the same
  // set for RGB gives no conversion, and a null set is a bad argument.
  ASSERT_EQ(kQsaOk, model.LoadDeviceRows(set, back, &space, kQsaSigCMYK));
  EXPECT_EQ(kQsaSigCMYK, space);
  ASSERT_EQ(3, back.Rows());
  ASSERT_EQ(4, back.Cols());
  for (int i = 0; i < 12; ++i) EXPECT_EQ(rows.Data()[i], back.Data()[i]);
  EXPECT_EQ(kQsaNoConversion, model.LoadDeviceRows(set, back, &space, kQsaSigRGB));
  EXPECT_EQ(kQsaBadArgument, model.LoadDeviceRows(nullptr, back, &space, 0));
}

TEST(SpectralPrinterModelTest, LayerRowsAreSingleLayers) {
  const qsaVectorG<double> rg = QsaInternalReflectance(PaperSpectrum(), kX);
  const qsaVectorG<double> q = QsaInkParameter(InkSpectrum(1), rg, kX);
  const qsaVectorG<double> none(kQsaSpectrumBands);
  qsaVectorG<double> thickness(3), coverage(3);
  // The third pair has full thickness and a coverage beyond 1, to show how the excess is treated.
  const double t[] = {0.2, 0.9, 1.0}, f[] = {0.0, 0.5, 1.3};
  for (int i = 0; i < 3; ++i) thickness[i] = t[i], coverage[i] = f[i];
  qsaMatrixG<double> rows;
  QsaLayerReflectanceRows(rows, q, rg, none, 0.0, thickness, coverage, kX);
  ASSERT_EQ(3, rows.Rows());
  for (int i = 0; i < 3; ++i) {
    double single[kQsaSpectrumBands];
    QsaLayerReflectance(single, q, rg, none, 0.0, t[i], f[i], kX);
    // Compared exactly: the function for many rows must give the same numbers as the one for a
    // single layer.
    for (int b = 0; b < kQsaSpectrumBands; ++b) EXPECT_EQ(single[b], rows(i, b));
  }
  // Coverage is held to 1.
  for (int b = 0; b < kQsaSpectrumBands; ++b) EXPECT_NEAR(InkSpectrum(1)[b], rows(2, b), 2e-3);
}

}  // namespace
