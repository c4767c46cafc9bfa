#pragma once
// Optics of transparent ink films on a diffusely reflecting, possibly
// fluorescent paper seen by a 45/0 instrument: the layer model behind the
// spectral printer model.  Spectra are reflectance factors in 36 bands
// (380..730 nm).  An ink band is described by q >= 0 with the absorbance
// theta = 2 atan(q / 2); absorbances of stacked inks add in q.
#include "colorlib/numeric/shared_matrix.h"
#include "engine/numerics/spline_lookup_table.h"
#include "framework/core/status.h"

// Layer of refractive index 1.5, illumination at 45 degrees, detection
// within 5 degrees of the normal.
inline constexpr double kQsaLayerRefractiveIndex = 1.5;
inline constexpr double kQsaDetectorShare = 0.007596123493895969;        // s = sin^2(5 deg)
inline constexpr double kQsaEntranceTransmission = 0.9497600889877641;   // Tin
inline constexpr double kQsaPathLengthFactor = 1.1338934190276817;       // k
inline constexpr double kQsaInternalDiffuseReflectance = 0.5963457595422645;  // ri = T2(0)
inline constexpr double kQsaExitTransmissionClear = 0.0032410116237778;  // T10 = T1(0)
inline constexpr double kQsaClearLayerFactor = 0.0030781834882095812;    // c0 = Tin T10
inline constexpr double kQsaFirstSurfaceReflectance = 0.005;             // default x

// Table layout: T1 and T2 over absorbance [0, 5] with 100 knot steps per
// unit (504 coefficients); the inversion over u, v in [0, ln 2000] with 199
// knot steps each (203 x 203 coefficients).
inline constexpr double kQsaAbsorbanceRange = 5.0;
inline constexpr int kQsaAbsorbanceSamples = 501;
inline constexpr int kQsaInversionSamples = 200;
inline constexpr double kQsaInversionFloor = 0.001;  // u = ln(Rg / floor), v = ln((R - x) / floor)
double QsaInversionRange();                           // ln 2000

// The angular integrals (exact, for the table generator and its check).
double QsaExitTransmissionIntegral(double theta);     // T1
double QsaInternalReflectionIntegral(double theta);   // T2
// The absorbance whose full-tone layer reproduces R - x = r on a paper of
// internal reflectance rg, solved on the tabulated T1 and T2; 0 when r is
// not below the clear layer's value.  (The table samples continue the
// solution smoothly below 0 there; every lookup clamps it at 0.)
double QsaSolveFullToneAbsorbance(double rg, double r);
// The samples the tables interpolate: T1 or T2 at theta = k / 100, and the
// inversion at (u_i, v_j) row-major (v selects the row), solved on the
// given T1 and T2 tables.
qsaVectorG<double> QsaExitTransmissionSamples();
qsaVectorG<double> QsaInternalReflectionSamples();
qsaVectorG<double> QsaInversionSamples(const splineLookupTable1D& t1, const splineLookupTable1D& t2);

// The process-wide tables (coefficients are constant data of the library)
// and the brightener emission spectrum B1.
struct LayerOpticsTables {
  splineLookupTable1D t1;
  splineLookupTable1D t2;
  splineLookupTable2D theta;
  const double* brightener;  // 36 values from 380 nm
};
const LayerOpticsTables& QsaLayerOptics();
// T1, T2 with theta held inside [0, 5]; the inversion with u, v held inside
// [0, ln 2000].
double QsaExitTransmission(double theta);
double QsaInternalReflection(double theta);
double QsaFullToneAbsorbance(double u, double v);

// Rg = v / (ri v + c0), v = (R - x) s per band.  A band where R - x is not
// above 0 (a paper darker than the first surface) gets a tiny positive
// reflectance instead of a negative one.
qsaVectorG<double> QsaInternalReflectance(const qsaVectorG<double>& spectrum, double x);
// q of a measured full tone on a paper of internal reflectance rg.
qsaVectorG<double> QsaInkParameter(const qsaVectorG<double>& spectrum, const qsaVectorG<double>& rg,
                                   double x);
// One ink layer of thickness t (0..1) at area coverage f (0..1) over paper
// rg with fluorescence fluor; base is the ink's fluorescence transmission at
// full thickness.  out has as many bands as q.
void QsaLayerReflectance(double* out, const qsaVectorG<double>& q, const qsaVectorG<double>& rg,
                         const qsaVectorG<double>& fluor, double base, double t, double f, double x);
// QsaLayerReflectance per row i with thickness[i] and coverage[i]; out
// becomes (length of coverage) x bands.
void QsaLayerReflectanceRows(qsaMatrixG<double>& out, const qsaVectorG<double>& q,
                             const qsaVectorG<double>& rg, const qsaVectorG<double>& fluor, double base,
                             const qsaVectorG<double>& thickness, const qsaVectorG<double>& coverage,
                             double x);
// The halftone mixture of count ink combinations (rows of combinedQ) with
// their Demichel weights and fluorescence factors.
void QsaHalftoneReflectance(qsaVectorG<double>& out, const qsaMatrixCtG<double>& combinedQ,
                            const qsaVectorG<double>& rg, const qsaVectorG<double>& fluor,
                            const qsaVectorG<double>& uvFactor, const qsaVectorG<double>& weight, double x,
                            int count);

// Paper reflectance and fluorescence from the paper measured without (paper)
// and with (uv) the UV share of the light.
QsaStatus QsaPaperFromUVPair(qsaVectorG<double>& rg, qsaVectorG<double>& fluor, const qsaVectorG<double>& paper,
                             const qsaVectorG<double>& uv, double x);
// The same from one measurement and the built-in brightener emission.
QsaStatus QsaPaperFromBrightener(const qsaVectorG<double>& paper, qsaVectorG<double>& fluor,
                                 qsaVectorG<double>& rg, double x);
