/*
 * Works out how far hues on a grid of 0.1 degree steps are moved and stores the moved hues in a
 * target table. There are two builders: one works from the reference and device primaries, the
 * other from a set of device corners. Each adds the contributions of its primaries or corners into
 * one shift vector, which StoreMappedHues writes out at the end. The primary builder reads the
 * peak factors that TsmMeasurePrimaryPeaks fills in, so that has to run before it.
 */
#include "engine/gamut/ciecam_hue_shift.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/gamut/device_corners.h"

namespace {

constexpr double kDefaultHalfWidths[kTsmHuePrimaries] = {4, 3, 5, 3, 5.1, 5};

// Adding the count first keeps the remainder from going negative at i = 0.
int Previous(int i) { return (i + kTsmHuePrimaries - 1) % kTsmHuePrimaries; }
int Next(int i) { return (i + 1) % kTsmHuePrimaries; }

// The median of the device cusp colourfulness over 11 hues starting 5
// degrees to one side of h.
double SideMedian(const TsmHueTable& device, double h, double direction) {
  double values[11];
  // The samples lie 5 to 15 degrees away; for h = 10 and direction -1 they run from 5 down to -5,
  // which wraps to 355.
  for (int j = 0; j < 11; ++j) values[j] = TsmHueTableM(device, TsmWrap360(h + direction * (5 + j)));
  std::sort(values, values + 11);
  return std::max(values[5], 1e-6);
}

// Tells how clearly a primary stands out from its surroundings, from 0 to 2. With a median of 50,
// M = 50.9 gives 0.5, and from 53.6 on the result is 2.
double PeakFactor(double M, double median) {
  return std::min(std::max(M - median, 0.0) / (median + 10) / 0.03, 2.0);
}

void StoreMappedHues(const std::vector<double>& shift, TsmHueTable* target) {
  // The sum is not wrapped and can fall outside 0 to 360; take differences through TsmWrap180.
  for (int k = 0; k < kTsmHueSamples; ++k) target->hue[k] = 0.1 * k + shift[k];
  target->hue[kTsmHueSamples] = target->hue[1];
}

// Flattening of primary i when its hue is close to the reference's;
// fills B[i], C[i] and returns whether it applied.
bool Flatten(const TsmCiecamParameters& p, const TsmHuePrimaries& pr, int i, double* B, double* C,
             std::vector<double>* shift) {
  const double h = pr.device[i][2], hr = pr.reference[i][2], q = kDefaultHalfWidths[i];
  const double f = TsmHueShiftLightnessFactor(p, pr.device[i][0]);
  const double width = f * p.hueCorrectionWidth;
  double d = TsmWrap180(h - hr);
  // Leaves before anything is written, so B[i] and C[i] stay 0 and ShiftPrimary handles the
  // primary instead.
  if (!p.applyHueFlattening || std::fabs(d) / std::max(f, 1.0) >= p.maxHueShift / 5) return false;
  if (f < 1) d *= f;
  // Distances from h to the ends of the band hr - q to hr + q: with hr = 100, q = 5 and h = 102,
  // aL is 3 and aR is 7.
  const double aL = std::fabs(std::min(0.0, TsmWrap180(h - (hr + q))));
  const double aR = std::max(0.0, TsmWrap180(h - (hr - q)));
  B[i] = std::min(std::min(pr.peakLeft[i], 1.0) * std::min(2 * d, width), 2.5 * aR);
  C[i] = std::min(std::min(pr.peakRight[i], 1.0) * std::min(-2 * d, width), 2.5 * aL);
  const double gp = TsmWrap180(h - pr.device[Previous(i)][2]), gn = TsmWrap180(pr.device[Next(i)][2] - h);
  for (int k = 0; k < kTsmHueSamples; ++k) (*shift)[k] += TsmFlatteningShift(h, 0.1 * k, B[i], C[i], aR, aL, gp, gn);
  // The shift above needs the signed values; ShiftPrimary subtracts these as widths, hence
  // magnitudes no larger than the gap to the neighbour.
  B[i] = std::min(std::fabs(B[i]), std::fabs(gp));
  C[i] = std::min(std::fabs(C[i]), std::fabs(gn));
  return true;
}

// The bump that carries reference primary i towards device primary i.
void ShiftPrimary(const TsmCiecamParameters& p, const TsmHuePrimaries& pr, int i, const double* B, const double* C,
                  std::vector<double>* shift) {
  const double h = pr.device[i][2], hr = pr.reference[i][2];
  const double dd = TsmWrap180(h - hr), sign = dd < 0 ? -1 : 1;
  const double peak = dd < 0 ? pr.peakRight[i] : pr.peakLeft[i];
  const double maxShift = peak < 1 ? p.maxHueShift * peak : p.maxHueShift;
  if (maxShift == 0) return;
  const double f = TsmHueShiftLightnessFactor(p, pr.device[i][0]);
  double limit = std::min(std::fabs(dd), maxShift * f);
  if (f < 1) limit *= f;
  const int l = Previous(i), r = Next(i);
  // A bump of height d from TsmPrimaryShift reaches up to 2.6 d, so a 2.6th of the free gap keeps
  // it from passing the neighbouring primary.
  const double gl = std::min(std::fabs(TsmWrap180(hr - pr.device[l][2])) - C[l],
                             std::fabs(TsmWrap180(hr - pr.reference[l][2]))) / 2.6;
  const double gr = std::min(std::fabs(TsmWrap180(pr.device[r][2] - hr)) - B[r],
                             std::fabs(TsmWrap180(pr.reference[r][2] - hr))) / 2.6;
  const double amp = sign * std::min({std::fabs(dd), gl, gr});
  const double limit2 = sign * std::min(std::fabs(amp), limit);
  for (int k = 0; k < kTsmHueSamples; ++k)
    (*shift)[k] += sign * TsmPrimaryShift(TsmWrap180(0.1 * k - TsmWrap360(hr)), amp, limit2);
}

}  // namespace

// Corrects by a single turn, so the argument has to lie from -360 to below 720.
double TsmWrap360(double h) {
  if (h < 0) return h + 360;
  if (h >= 360) return h - 360;
  return h;
}

// Gives the signed difference in the range above -180 up to 180: 190 becomes -170 and -180 becomes
// 180.
double TsmWrap180(double h) {
  if (h <= -180) return h + 360;
  if (h > 180) return h - 360;
  return h;
}

double TsmHueShiftLightnessFactor(const TsmCiecamParameters& p, double J) {
  const double xs[] = {0, 15, 40, 85, 100};
  const double ys[] = {p.hueCorrectionFactor15, p.hueCorrectionFactor15, p.hueCorrectionFactor40,
                       p.hueCorrectionFactor85, p.hueCorrectionFactor85};
  return QsaTableInterpolateLinear(5, xs, ys, std::clamp(J, 0.0, 100.0));
}

// A smooth bump that is 1 at 0, 0.25 at 1, where both pieces meet, and 0 from 2 on.
double TsmBumpKernel(double x) {
  const double y = std::fabs(x);
  if (y < 1) return 1 - 0.75 * y * y * (2 - y);
  if (y <= 2) return 0.25 * (2 - y) * (2 - y) * (2 - y);
  return 0;
}

// Pulls x towards 0 from both sides. The factor just below 1 keeps x plus its shift rising even at
// the centre, so neighbouring hues do not change places.
double TsmBumpShift(double x) { return -0.999 * TsmBumpKernel(x) * std::atan(x); }

double TsmCornerShift(double a, double b, double c, double dp, double dn) {
  const double f = TsmWrap180(c - a), g = TsmWrap180(f > 0 ? dn : dp), wide = 2.5 * b;
  // The pull extends to 2 m, so half the gap stops it at the neighbouring corner: b = 10 with a
  // gap of 40 gives m = 20.
  const double m = std::min(wide, std::fabs(g) / 2);
  return wide > 1e-6 && m > 0 ? m * TsmBumpShift(f / m) : 0;
}

double TsmFlatteningShift(double a, double x, double B, double C, double e, double f, double gp, double gn) {
  const double l = TsmWrap180(x - a);
  const double v = std::fabs(TsmWrap180(l > 0 ? gn : gp));
  const double A = 2.5 * std::fabs(TsmWrap180(l > 0 ? C : B));
  if (A <= 1e-6) return 0;
  const double m3 = std::min(A, v / 2);
  const double D = m3 > 0 ? m3 * TsmBumpShift(l / m3) : 0;
  const double E = std::min(e, gp / 3), Cw = std::min(f, gn / 3);
  // Near the centre, hues collapse onto a. From Cw to 2 Cw, and likewise on the other side, this
  // fades into the ordinary pull D: with Cw = 4 and l = 6, half of each applies.
  if (-E < l && l < Cw) return -l;
  if (Cw <= l && l < 2 * Cw && Cw > 0.01) return -l * (2 * Cw - l) / Cw + D * (l - Cw) / Cw;
  if (-2 * E < l && l <= -E && E > 0.01) return -l * (l + 2 * E) / E + D * (-l - E) / E;
  return D;
}

double TsmPrimaryShift(double a, double b, double c) {
  const double d = std::min(std::fabs(c), std::fabs(b));
  // A height capped below |b| gets a flat top instead: with b = 10 and c = 4 it is flat up to 12
  // and ends at 22.4, still within 2.6 times 10.
  const double f = std::max(std::fabs(a) - 2 * (std::fabs(b) - d), 0.0);
  return d >= 1e-6 ? d * TsmBumpKernel(f / (1.3 * d)) : 0;
}

void TsmMeasurePrimaryPeaks(const TsmHueTable& device, TsmHuePrimaries* pr) {
  for (int i = 0; i < kTsmHuePrimaries; ++i) {
    const double M = pr->device[i][1], h = pr->device[i][2];
    pr->peakLeft[i] = PeakFactor(M, SideMedian(device, h, -1));
    pr->peakRight[i] = PeakFactor(M, SideMedian(device, h, 1));
  }
}

void TsmBuildPrimaryHueShift(const TsmCiecamParameters& p, const TsmHuePrimaries& pr, TsmHueTable* target) {
  std::vector<double> shift(kTsmHueSamples, 0.0);
  double B[kTsmHuePrimaries] = {}, C[kTsmHuePrimaries] = {};
  bool marked[kTsmHuePrimaries] = {};
  // This loop must finish first, because ShiftPrimary reads the widths B and C of both neighbours.
  // Blue is left out of both loops and adds no shift of its own.
  for (int i = 0; i < kTsmHuePrimaries; ++i)
    if (i != kTsmBluePrimary) marked[i] = Flatten(p, pr, i, B, C, &shift);
  for (int i = 0; i < kTsmHuePrimaries; ++i)
    if (i != kTsmBluePrimary && !marked[i]) ShiftPrimary(p, pr, i, B, C, &shift);
  StoreMappedHues(shift, target);
}

QsaStatus TsmBuildCornerHueShift(const TsmCiecamParameters& p, QsaMeasData* cornerSet, TsmHueTable* target) {
  if (!cornerSet) return kQsaBadArgument;
  icColorSpaceSignature polar = 0;
  QsaStatus status = TsmPolarForm(QsaMeasDataGetColorSpace(cornerSet), &polar);
  // Converts the caller's set in place, so that component 2 is the hue; the set stays in the polar
  // form afterwards.
  if (status == kQsaOk) status = QsaMeasDataConvertWith(cornerSet, polar, QsaColorConvert);
  const int count = QsaMeasDataGetCount(cornerSet);
  std::vector<double> J(count), h(count), shift(kTsmHueSamples, 0.0);
  for (int j = 0; j < count && status == kQsaOk; ++j) {
    double v[kQsaColorValues];
    status = QsaMeasDataGetPatch(cornerSet, j, v);
    J[j] = v[0];
    h[j] = v[2];
  }
  if (status != kQsaOk) return status;
  for (int j = 0; j < count; ++j) {
    // Neighbours are taken by index, cyclically, so the corners have to come in hue order. A lone
    // corner is its own neighbour, has gaps of 0 and shifts nothing.
    const double hp = h[(j + count - 1) % count], hn = h[(j + 1) % count];
    const double width = TsmHueShiftLightnessFactor(p, J[j]) * p.hueCorrectionWidth;
    for (int k = 0; k < kTsmHueSamples; ++k)
      shift[k] += TsmCornerShift(h[j], width, 0.1 * k, TsmWrap180(h[j] - hp), TsmWrap180(hn - h[j]));
  }
  StoreMappedHues(shift, target);
  return kQsaOk;
}
