/*
 * Predicts the reflectance of paper printed with transparent ink films, and recovers the paper and
 * ink parameters from measured spectra. QsaInternalReflectance must come first, since its result
 * rg feeds QsaInkParameter, whose q then drives the layer and halftone predictions. The lookups go
 * through one shared set of constant spline tables, reached by QsaLayerOptics, with their
 * arguments held inside the table ranges.
 */
#include "engine/printer/layer_optics.h"

#include <algorithm>
#include <cmath>

namespace {

// B-spline coefficients of T1, T2 and the full-tone inversion, written by
// tools/layer_optics_table_generator.cpp.
#include "engine/printer/layer_optics_tables.inc"

// Emission of a typical optical brightener, 380..730 nm.
const double kBrightenerEmission[36] = {
    0,         0,         0.0011105, 0.0283521, 0.1625791, 0.3152565, 0.3229004, 0.2442917, 0.172896,
    0.1295577, 0.086078,  0.054644,  0.040273,  0.0277569, 0.0174077, 0.0113263, 0.0087798, 0.007125,
    0.0054939, 0.0021515, 0.0019491, 0.001514,  0.0015896, 0.0008825, 0.0005089, 0.0002981, 1.377e-16,
    2.338e-16, 7.69e-05,  0.0010143, 0.0003835, 8.39e-05,  0,         0,         0,         0};

// Stays just below pi, where tan(theta / 2) in QsaInkParameter would run to infinity; at 3.14 the
// largest q is about 2511.
constexpr double kLargestAbsorbance = 3.14;
// With the floor of 0.001 this gives v = ln 2000, exactly the upper end of the inversion table.
constexpr double kLargestReflectance = 2.0;
constexpr double kSmallestPaperLevel = 1e-6;

struct Tables : LayerOpticsTables {
  Tables() {
    // Views of the constant arrays: the buffers are never freed or written.
    static_cast<qsaMatrixCtG<double>&>(t1) = qsaMatrixCtG<double>(kLayerT1Coefficients, 1, kLayerT1CoefficientCount);
    static_cast<qsaMatrixCtG<double>&>(t2) = qsaMatrixCtG<double>(kLayerT2Coefficients, 1, kLayerT2CoefficientCount);
    t1.SetInputRange(kQsaAbsorbanceRange);
    t2.SetInputRange(kQsaAbsorbanceRange);
    static_cast<qsaMatrixCtG<double>&>(theta) =
        qsaMatrixCtG<double>(kLayerThetaCoefficients, kLayerThetaCoefficientRows, kLayerThetaCoefficientRows);
    theta.SetInputRanges(QsaInversionRange(), QsaInversionRange());
    brightener = kBrightenerEmission;
  }
};

// Not-a-number counts as the lower limit: it must never reach a table index.
double Limit(double v, double lo, double hi) { return !(v >= lo) ? lo : (v > hi ? hi : v); }

}  // namespace

// The tables are built on the first call, and C++ guarantees a single construction even when
// several threads arrive together.
const LayerOpticsTables& QsaLayerOptics() {
  static const Tables tables;
  return tables;
}

double QsaExitTransmission(double theta) {
  return QsaLayerOptics().t1.Evaluate(Limit(theta, 0.0, kQsaAbsorbanceRange));
}

double QsaInternalReflection(double theta) {
  return QsaLayerOptics().t2.Evaluate(Limit(theta, 0.0, kQsaAbsorbanceRange));
}

double QsaFullToneAbsorbance(double u, double v) {
  // The table continues below 0 for samples lighter than the paper.
  return std::max(0.0, QsaLayerOptics().theta.EvaluateClamped(u, v));
}

qsaVectorG<double> QsaInternalReflectance(const qsaVectorG<double>& spectrum, double x) {
  qsaVectorG<double> rg(spectrum.Size());
  for (int i = 0; i < rg.Size(); ++i) {
    // A band darker than the first surface alone has no light from inside.
    const double v = std::max(spectrum[i] - x, kSmallestPaperLevel) * kQsaDetectorShare;
    // Solves the layer formula for bare paper, v = c0 rg / (1 - ri rg), for rg. A reflectance of
    // 0.8 with x = 0.005 gives v of about 0.00604 and rg of about 0.904.
    rg[i] = v / (kQsaInternalDiffuseReflectance * v + kQsaClearLayerFactor);
  }
  return rg;
}

qsaVectorG<double> QsaInkParameter(const qsaVectorG<double>& spectrum, const qsaVectorG<double>& rg,
                                   double x) {
  static const double logFloor = std::log(kQsaInversionFloor);
  qsaVectorG<double> q(spectrum.Size());
  for (int i = 0; i < q.Size(); ++i) {
    const double r = Limit(spectrum[i] - x, kQsaInversionFloor, kLargestReflectance);
    // Keeps the logarithm finite. Levels below the inversion floor give a negative u, which the
    // clamped lookup holds at 0.
    const double paper = std::max(rg[i], kSmallestPaperLevel);
    double theta = QsaFullToneAbsorbance(std::log(paper) - logFloor, std::log(r) - logFloor);
    theta = Limit(theta, 0.0, kLargestAbsorbance);
    // Inverts theta = 2 atan(q / 2), so that QsaLayerReflectance at t = 1 gets the same absorbance
    // back.
    q[i] = 2.0 * std::tan(theta / 2.0);
  }
  return q;
}

// Treats the covered share f and the bare share g as one surface: entering light, exit and
// internal reflection are each averaged by area before they are combined. With f = 0 or t = 0 the
// result is that of the bare paper.
void QsaLayerReflectance(double* out, const qsaVectorG<double>& q, const qsaVectorG<double>& rg,
                         const qsaVectorG<double>& fluor, double base, double t, double f, double x) {
  f = Limit(f, 0.0, 1.0);
  t = Limit(t, 0.0, 1.0);
  const double e = std::pow(base, t);
  const double g = 1.0 - f;
  const double a0 = QsaExitTransmission(0.0);
  const double b0 = QsaInternalReflection(0.0);
  for (int i = 0; i < q.Size(); ++i) {
    // Thickness scales q and not theta. For q = 2 the full layer has theta 1.571, while half the
    // thickness still has 0.927, more than half of it.
    const double theta = 2.0 * std::atan(t * q[i] / 2.0);
    const double transmitted = std::exp(-kQsaPathLengthFactor * theta);
    const double a = QsaExitTransmission(theta);
    const double b = QsaInternalReflection(theta);
    // The denominator sums the endless reflections between paper and surface, so rg times the mean
    // internal reflection must stay below 1. At half coverage with transmitted = 0.4, a share of
    // 0.7 of the entering light reaches the paper.
    out[i] = x + (kQsaEntranceTransmission * rg[i] * (f * transmitted + g) + (g + f * e) * fluor[i]) *
                     (g * a0 + f * a) / (kQsaDetectorShare * (1.0 - rg[i] * (g * b0 + f * b)));
  }
}

void QsaLayerReflectanceRows(qsaMatrixG<double>& out, const qsaVectorG<double>& q,
                             const qsaVectorG<double>& rg, const qsaVectorG<double>& fluor, double base,
                             const qsaVectorG<double>& thickness, const qsaVectorG<double>& coverage,
                             double x) {
  if (out.Resize(coverage.Size(), q.Size()) != kQsaOk) return;
  for (int i = 0; i < coverage.Size(); ++i) {
    QsaLayerReflectance(out.Data() + static_cast<int64_t>(i) * q.Size(), q, rg, fluor, base, thickness[i],
                        coverage[i], x);
  }
}

// The caller sizes out, whose length sets the number of bands. The weights are used as given,
// without normalising, so they have to sum to 1 for a true mean.
void QsaHalftoneReflectance(qsaVectorG<double>& out, const qsaMatrixCtG<double>& combinedQ,
                            const qsaVectorG<double>& rg, const qsaVectorG<double>& fluor,
                            const qsaVectorG<double>& uvFactor, const qsaVectorG<double>& weight, double x,
                            int count) {
  for (int band = 0; band < out.Size(); ++band) {
    double transmitted = 0.0, fluorescent = 0.0, exitSum = 0.0, internalSum = 0.0;
    for (int j = 0; j < count; ++j) {
      const double theta = 2.0 * std::atan(combinedQ(j, band) / 2.0);
      transmitted += weight[j] * std::exp(-kQsaPathLengthFactor * theta);
      fluorescent += weight[j] * uvFactor[j];
      exitSum += weight[j] * QsaExitTransmission(theta);
      internalSum += weight[j] * QsaInternalReflection(theta);
    }
    // Multiplies the averages instead of averaging per-combination reflectances, because light
    // that enters through one ink combination may leave through another.
    out[band] = x + (kQsaEntranceTransmission * rg[band] * transmitted + fluor[band] * fluorescent) * exitSum /
                        (kQsaDetectorShare * (1.0 - rg[band] * internalSum));
  }
}
