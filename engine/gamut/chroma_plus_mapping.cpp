/*
 * Maps CIE colours into the gamut spanned by a set of colorimetric patches by turning hue, moving
 * lightness and scaling chroma until the result lies close enough to the hull. Prepare has to run
 * first: it reads the parameters and builds the Lab hull and a hue-sorted outline of the same
 * patches. MapColor then measures the distance to the hull and sends colours beyond the tolerance
 * to MapOutOfGamut, which bisects the share of chroma to keep. Each trial of that search goes
 * through CompressChroma, whose lightness target comes from the outline. The member marked_
 * carries a per-colour flag back to MapColor.
 */
#include <algorithm>
#include <cmath>
#include <iterator>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/gamut/bisection.h"
#include "engine/gamut/mapping_methods.h"

namespace {

constexpr double kStrictnessDecay = 0.6;

// The hue axes ascend from 0 to 360, and every value table on them ends with the value it starts
// with, so no factor jumps where the hue wraps.
constexpr double kHues10[] = {0, 40, 70, 100, 135, 165, 180, 295, 330, 360};
constexpr double kHues11[] = {0, 40, 60, 85, 100, 130, 165, 180, 295, 330, 360};
constexpr double kShiftHues[] = {0, 40, 60, 80, 265, 295, 330, 360};
constexpr double kT0[] = {0, 0, -17, 0, 0, -45, 0, 0};
constexpr double kT1[] = {0, 0, 0.35, 0.7, 1, 1, 0, 0, 0, 0};
constexpr double kT3[] = {0.8, 0.8, 0.8, 1, 1, 1, 0, 0, 0, 0.8};
constexpr double kT4[] = {1, 1, 0.8, 0, 0.1, 0.8, 1, 1, 1, 1, 1};
constexpr double kT5[] = {0, 0, 0.2, 1, 0.9, 0.2, 0, 0, 0, 0, 0};

// N is deduced from both arrays, so a value table whose length differs from its hue axis does not
// compile.
template <size_t N>
double Table(const double (&hues)[N], const double (&values)[N], double h) {
  return QsaTableInterpolateLinear(static_cast<int32_t>(N), hues, values, h);
}

void Convert(icColorSpaceSignature from, const double* in, icColorSpaceSignature to, double* out) {
  QsaColorRec r;
  QsaColorConvert(from, in, to, &r);
  std::copy(r.value, r.value + kQsaColorValues, out);
}

// A copy of patch i with its hue moved by a turn.
QsaStatus AppendTurned(QsaMeasData* set, int i, double turn) {
  double v[kQsaColorValues];
  QsaStatus status = QsaMeasDataGetPatch(set, i, v);
  v[2] += turn;
  if (status == kQsaOk) status = QsaMeasDataAppendPatch(set, v);
  return status;
}

}  // namespace

TChromaPlusGamutMapping::TChromaPlusGamutMapping()
    : hullWhite_(TsmColourRecord(kQsaSigLab)), hullBlack_(TsmColourRecord(kQsaSigLab)) {}

TChromaPlusGamutMapping::~TChromaPlusGamutMapping() { FreeHull(); }

// The pointers must be cleared because MapColor takes a null hullSet_ as "nothing prepared" and
// the destructor runs this again.
void TChromaPlusGamutMapping::FreeHull() {
  QsaMeasDataFree(hullSet_);
  TsmGamutSearchFree(hull_);
  QsaMeasDataFree(hueSet_);
  hullSet_ = hueSet_ = nullptr;
  hull_ = nullptr;
}

// b = 1 leaves the hue alone and b = 0 applies the whole table shift: hue 60 becomes 43, hue 295
// becomes 250.
double TChromaPlusGamutMapping::HueCorrection(double h, double b) {
  return h + Table(kShiftHues, kT0, h) * (1 - b);
}
double TChromaPlusGamutMapping::HueFactor1(double h) { return Table(kHues10, kT1, h); }
double TChromaPlusGamutMapping::HueFactor2(double h) { return Table(kHues10, kT1, h); }
double TChromaPlusGamutMapping::HueFactor3(double h) { return Table(kHues10, kT3, h); }
double TChromaPlusGamutMapping::HueFactor4(double h) { return Table(kHues11, kT4, h); }
double TChromaPlusGamutMapping::HueFactor5(double h) { return Table(kHues11, kT5, h); }

// *set is assigned before the conversion, so after a failed conversion the copy still belongs to
// the caller's member and the next FreeHull releases it.
QsaStatus TChromaPlusGamutMapping::CopyColorimetricData(icColorSpaceSignature space, QsaMeasData** set,
                                                         QsaColorRec* black, QsaColorRec* white) {
  *set = QsaMeasDataDuplicate(colorimetricData_);
  if (!*set) return kQsaOutOfMemory;
  QsaStatus status = QsaMeasDataConvertWith(*set, space, QsaColorConvert);
  if (status != kQsaOk) return status;
  *black = TsmColourRecord(space);
  *white = TsmColourRecord(space);
  QsaMeasDataGetCornerPatch(*set, kQsaCornerBlack, black->value);
  QsaMeasDataGetCornerPatch(*set, kQsaCornerWhite, white->value);
  return kQsaOk;
}

QsaStatus TChromaPlusGamutMapping::BuildHull() {
  QsaStatus status = CopyColorimetricData(kQsaSigLab, &hullSet_, &hullBlack_, &hullWhite_);
  if (status != kQsaOk) return status;
  hull_ = TsmGamutSearchBuild(hullSet_);
  return kQsaOk;
}

QsaStatus TChromaPlusGamutMapping::BuildHueSet() {
  hueSet_ = QsaMeasDataDuplicate(hullSet_);
  if (!hueSet_) return kQsaOutOfMemory;
  // Components 1 and 2 are a and b only while the set is in Lab, hence the outline comes before
  // the conversion to LCh.
  QsaStatus status = QsaPlaneOutline(hueSet_, 1, 2);
  if (status == kQsaOk) status = QsaMeasDataConvertWith(hueSet_, kQsaSigLCh, QsaColorConvert);
  if (status == kQsaOk) status = QsaSortDataSet(hueSet_, 2, true);
  if (status == kQsaOk) status = QsaMeasDataGrow(hueSet_, 2);
  // Taken before anything is appended; afterwards the highest index would be a turned copy.
  const int last = QsaMeasDataGetCount(hueSet_) - 1;
  // With outline hues from 5 to 350, the copies at -10 and 365 bracket every hue from 0 to 360, so
  // InterpolateByHue can work across the wrap.
  if (status == kQsaOk) status = AppendTurned(hueSet_, last, -360);
  if (status == kQsaOk) status = AppendTurned(hueSet_, 0, 360);
  if (status == kQsaOk) status = QsaSortDataSet(hueSet_, 2, true);
  return status;
}

QsaStatus TChromaPlusGamutMapping::Prepare() {
  // The present value is the fallback, so if it is used in each run, the decay below accumulates:
  // 1, 0.6, 0.36.
  lightnessStrictness_ = GetParameterDouble("LightnessStrictness", lightnessStrictness_);
  hueCorrection_ = GetParameterDouble("HueCorrection", hueCorrection_);
  mappingTolerance_ = GetParameterDouble("MappingTolerance", 1.0);
  handleConcaveGamuts_ = GetParameterDouble("handleConcaveGamuts", 1.0) >= 1 ? 1 : 0;
  QsaStatus status = kQsaOk;
  FreeHull();
  if (colorimetricData_) {
    status = BuildHull();
    if (status == kQsaOk) status = BuildHueSet();
  }
  // Every preparation loosens the lightness pull again.
  lightnessStrictness_ *= kStrictnessDecay;
  return status;
}

// Bisects for the two neighbouring patches and blends them linearly; set must be sorted by
// ascending hue. For patches at 10 and 30, hue 15 gives 0.75 a + 0.25 b. A null out only checks
// that the patches can be read.
QsaStatus TChromaPlusGamutMapping::InterpolateByHue(double hue, double* out, const QsaMeasData* set) {
  const int count = QsaMeasDataGetCount(set);
  if (count < 1) return kQsaMissingData;
  int lo = 0, hi = count - 1;
  double a[kQsaColorValues], b[kQsaColorValues];
  while (lo + 1 < hi) {
    int mid = (lo + hi) / 2;
    QsaStatus status = QsaMeasDataGetPatch(set, mid, a);
    if (status != kQsaOk) return status;
    (hue >= a[2] ? lo : hi) = mid;
  }
  QsaStatus status = QsaMeasDataGetPatch(set, lo, a);
  // With a single patch b equals a, the span is 0 and the patch itself is returned.
  if (status == kQsaOk) status = QsaMeasDataGetPatch(set, std::min(lo + 1, count - 1), b);
  if (status != kQsaOk) return status;
  const double span = b[2] - a[2];
  if (out) {
    for (int i = 0; i < 3; ++i) out[i] = span < kQsaNumericTiny ? a[i] : ((b[2] - hue) * a[i] + (hue - a[2]) * b[i]) / span;
  }
  return kQsaOk;
}

QsaStatus TChromaPlusGamutMapping::InterpolateOnHull(double hue, double* out) {
  return InterpolateByHue(hue, out, hueSet_);
}

// Finds the grey-axis lightness F towards which a colour should move, then blends it with the
// clamped lightness. With white (100, 0), black (0, 0), cusp L 50 C 50 and a colour L 80 C 30, the
// projection R is (75, 25), F is 50, and k = 0.6 returns 68.
double TChromaPlusGamutMapping::MapLightness(const double* lch) {
  const double L = lch[0], C = lch[1], h = lch[2];
  double cusp[kQsaColorValues] = {};
  if (InterpolateOnHull(h, cusp) != kQsaOk) return L;
  const double whiteL = hullWhite_.value[0], blackL = hullBlack_.value[0];
  double Lc = std::max(L, blackL) > whiteL ? whiteL : (L < blackL ? blackL : L);
  double A[kQsaColorValues];
  Convert(kQsaSigLab, Lc > cusp[0] ? hullWhite_.value : hullBlack_.value, kQsaSigLCh, A);
  // White and black take the colour's hue so that no hue difference enters the projection below.
  A[2] = h;
  const double span = std::fabs(cusp[0] - A[0]);
  double t = span <= kQsaNumericTiny ? 1 : std::clamp(std::fabs(Lc - A[0]) / span, 0.0, 1.0);
  double R[3] = {Lc, C, h};
  // Chroma beyond the line from A to the cusp means outside: R becomes the foot of the
  // perpendicular on that line.
  if (C > (1 - t) * A[1] + t * cusp[1]) {
    double v[3], w[3] = {Lc - A[0], C - A[1], h - A[2]};
    for (int i = 0; i < 3; ++i) v[i] = cusp[i] - A[i];
    double vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    double s = vv <= kQsaNumericTiny ? 1 : std::clamp((v[0] * w[0] + v[1] * w[1] + v[2] * w[2]) / vv, 0.0, 1.0);
    for (int i = 0; i < 3; ++i) R[i] = (1 - s) * A[i] + s * cusp[i];
  }
  const double dC = C - R[1], dL = Lc - R[0];
  // The line through the colour and R, continued to chroma 0.
  double F = dC > kQsaNumericTiny && std::fabs(dL) > kQsaNumericTiny ? R[0] - R[1] * dL / dC : R[0];
  // F may go at most halfway from the colour to black or to white.
  const double m1 = (Lc + blackL) / 2, m2 = (Lc + whiteL) / 2;
  F = std::max(m1, F) > m2 ? m2 : (m1 > F ? m1 : F);
  const double k = HueFactor4(h) * lightnessStrictness_;
  return (1 - k) * F + k * Lc;
}

QsaStatus TChromaPlusGamutMapping::CompressChroma(const double* lab, double x, double* out) {
  const double w = LightnessWeight(x);
  double lch[kQsaColorValues];
  Convert(kQsaSigLab, lab, kQsaSigLCh, lch);
  // The order matters: MapLightness looks up the cusp at the corrected hue and needs the chroma
  // before it is scaled.
  lch[2] = HueCorrection(lch[2], 1 - (1 - x) * hueCorrection_);
  lch[0] = (1 - w) * MapLightness(lch) + w * lch[0];
  lch[1] *= x;
  Convert(kQsaSigLCh, lch, kQsaSigLab, out);
  return kQsaOk;
}

QsaStatus TChromaPlusGamutMapping::NearestGamutPoint(const double* lab, double* nearest, double* squaredDistance) {
  return QsaGamutNearestPoint(hull_, lab, hullSet_, nearest, squaredDistance);
}

QsaStatus TChromaPlusGamutMapping::MapOutOfGamut(double* lab) {
  double lch[kQsaColorValues];
  Convert(kQsaSigLab, lab, kQsaSigLCh, lch);
  const double L = lch[0], C = lch[1], h = lch[2];
  if (C > 120) marked_ = true;
  const double f1 = HueFactor1(h), f3 = 45 * HueFactor3(h);
  if (f1 > 0 && f3 > L) {
    // Dark colours of these hues keep lightness and hue, losing chroma.
    marked_ = true;
    // k runs from 1 - 0.65 f1 at L = 0 to 1 at L = f3, so there is no step at the threshold. Hue
    // 150 with L 22.5 gives f1 = 1, f3 = 45 and k = 0.675.
    const double k = f1 * ((L / f3) * 0.65 + 0.35 - 1) + 1;
    lab[1] *= k;
    lab[2] *= k;
    return kQsaOk;
  }
  const double limit = mappingTolerance_ * mappingTolerance_;
  // Each trial overwrites lab with a hull point, so the trials need an untouched copy to start
  // from.
  double original[kQsaColorValues], compressed[kQsaColorValues];
  std::copy(lab, lab + kQsaColorValues, original);
  std::copy(lab, lab + kQsaColorValues, compressed);
  auto step = [&](double x, bool* passed) {
    double d2 = 0;
    CompressChroma(original, x, compressed);
    QsaStatus status = NearestGamutPoint(compressed, lab, &d2);
    *passed = d2 < limit;
    return status;
  };
  double x = 0;
  bool passed = false;
  QsaStatus status = QsaBisectAccepted(step, &x);
  // The last trial of the search may have failed the test; repeating the accepted x leaves the
  // matching hull point in lab.
  if (status == kQsaOk) status = step(x, &passed);
  return status;
}

QsaStatus TChromaPlusGamutMapping::MapColor(const QsaColorRec& in, QsaColorRec* out, QsaColorRec* inputCopy) {
  if (inputCopy) *inputCopy = in;
  if (mappingTolerance_ <= 0.01) mappingTolerance_ = 0.01;
  if (!out) return kQsaBadArgument;
  // Without a hull, or for a colour space that is not CIE, the call succeeds and leaves *out as it
  // was.
  if (!hullSet_ || !QsaColorSpaceIsCIE(in.space)) return kQsaOk;
  in.ConvertInto(kQsaSigLab, out);
  double nearest[kQsaColorValues], d2 = 0;
  QsaStatus status = NearestGamutPoint(out->value, nearest, &d2);
  out->value[9] = 0.0;
  if (status != kQsaOk) return status;
  // Cleared per colour, or the mark of an earlier colour would reach this one's value[9].
  marked_ = false;
  if (d2 > mappingTolerance_ * mappingTolerance_) status = MapOutOfGamut(out->value);
  if (status == kQsaOk) out->ConvertTo(in.space);
  if (marked_) out->value[9] = -2.0;
  return status;
}
