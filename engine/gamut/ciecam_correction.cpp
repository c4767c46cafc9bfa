// The per-colour correction of the CIECAM02 mapping: hue, lightness and
// colourfulness against the hue tables, the focal point on the grey axis
// and the inverse of the correction.
#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/gamut/ciecam_mapping.h"
#include "engine/numerics/compression_curve.h"

namespace {

// When the limit is reached, UnmapColor returns its latest estimate with an ok status.
constexpr int kMaxUnmapIterations = 1000;

double Clamp01(double x) { return std::min(std::max(x, 0.0), 1.0); }

double CompressExpand(double v, double k) { return QsaCompressExpandValue(v, 1, k, false, false); }

// Space and the values after the third come from b, even at t = 1.
QsaColorRec Blend(const QsaColorRec& a, const QsaColorRec& b, double t) {  // t a + (1 - t) b
  QsaColorRec r = b;
  for (int c = 0; c < 3; ++c) r.value[c] = t * a.value[c] + (1 - t) * b.value[c];
  return r;
}

// (J, M) limited by the reference cusp (Jr, Mr) along lines from white or black.
void LimitByCusp(double Jr, double Mr, double* J, double* M) {
  // Near-grey colours have no usable slope J / M, so only a negative J is corrected.
  if (*M < 0.0001) {
    *J = std::max(*J, 0.0);
    return;
  }
  if (*M < Mr) return;
  if (*J > Jr) {
    // sc is the slope from white to the cusp, sp the slope from black to the colour, and m the
    // colourfulness where the two lines cross. With cusp (50, 50), the colour (90, 60) has m = 40
    // and moves to (75, 50); (60, 100) has m = 62.5 and moves to the cusp.
    const double sc = (Jr - 100) / Mr, sp = *J / *M, m = 100 / (sp - sc);
    if (m > *M) return;
    *J = m > Mr ? Jr : sp * Mr;
  } else {
    // The mirrored case, with the cusp line from black and the colour's line from white: (20, 60)
    // has m of about 42.9 and moves to about (33.3, 50).
    const double sc = Jr / Mr, sp = (*J - 100) / *M, m = 100 / (sc - sp);
    if (*M - 1e-6 <= m) return;
    *J = Mr - 1e-6 <= m ? Jr : 100 + sp * Mr;
  }
  *M = Mr;
}

}  // namespace

// Gives the shares, 0 to 1, of the lightness shift (wL) and the hue shift (wH) that a colour
// receives. They grow with M relative to the cusp, so greys stay put and colours near the cusp
// move fully.
void TCIECAMGamutMapping::CorrectionWeights(double M, double Mc, double J, double Jc, double* wL, double* wH,
                                            double dJ, double dh) {
  *wL = *wH = 0;
  if (params_.changeWeight < 0.9) return;
  Mc = 0.98 * std::max(Mc, 1e-6);
  // One measure for both shifts; the larger it is, the earlier the ramp in weight starts.
  const double D = std::max(std::fabs(dJ), dh / params_.maxLightnessCorrectionRate);
  double l = Mc, r = Mc;
  // Above the cusp the gamut narrows towards white, so full weight is reached at a lower M. With
  // Mc = 80 after scaling, Jc = 60, J = 80 and small shifts, l is 40 and r about 56.6; neither
  // goes below 30.
  if (J > Jc) {
    const double d = std::max(100 - Jc, 0.1), T = std::max(1.5 * D, d);
    l = std::max(30.0, Mc * (1 - (J - Jc) / d));
    r = std::max(30.0, Mc * std::sqrt(std::max(1 - (J - Jc) / T, 0.0)));
  }
  if (params_.mappingMethod > 10) {
    params_.mappingMethod -= 10;
    l = r = Mc;
  }
  double t = M > 1e-6 ? std::min(M / r, 1.0) : 0, u = M > 1e-6 ? std::min(M / l, 1.0) : 0;
  // Kept because method 0 and method 7 use this square after t itself has been replaced.
  const double t2 = t * t;
  // A linear ramp from 0 at M = s to 1 at M = x: with s = 30 and x = 50, M = 40 gives 0.5.
  auto weight = [&](double x) {
    const double s = std::max(1e-6, std::min(std::max(0.0, x - D / params_.maxLightnessVsColourfulnessRate),
                                             std::max(x * params_.colourfulnessThreshold,
                                                      x - D / params_.normalLightnessVsColourfulnessRate)));
    return M - s > 0 ? std::min((M - s) / (x - s), 1.0) : 0.0;
  };
  if (params_.mappingMethod >= 1) {
    t = weight(r);
    u = weight(l);
  } else {
    t = t2;
  }
  // The powers bend the ramp but keep 0 and 1 fixed: 0.25 becomes 0.0625 when squared and 0.125
  // with the exponent 1.5.
  switch (params_.mappingMethod) {
    case 2: t *= t; u *= u; break;
    case 3: u *= u; break;
    case 4: u *= std::sqrt(std::fabs(u)); break;
    case 5: u *= std::sqrt(std::fabs(u)); t *= std::sqrt(std::fabs(t)); break;
    case 6: u *= std::sqrt(std::fabs(u)); t *= t; break;
    case 7: t = t2; u *= std::sqrt(std::fabs(u)); break;
    default: break;
  }
  *wL = t;
  *wH = u;
}

// Moves Jr to Jt and lets the shift fade to nothing at lo and hi; lightness outside them is
// returned as it is. With Jr = 60, Jt = 50, lo = 30 and hi = 90, J = 45 becomes 40 and J = 75
// becomes 70.
double TCIECAMGamutMapping::CorrectLightness(double J, double Jr, double Jt, double dJ) const {
  const double W = std::max(1.5 * dJ, 30.0);
  const double lo = std::max(black_.value[0], Jr - W), hi = std::min(white_.value[0], Jr + W);
  if (J < lo || J > hi) return J;
  const double xs[] = {lo, Jr, hi}, ys[] = {lo, Jt, hi};
  return QsaTableInterpolateLinear(3, xs, ys, J);
}

// Changes M only when the reference cusp Mr lies outside the band Mlow to Mhigh round the target
// cusp. With Mhigh = 40 and Mr = 80 the factor k is 0.5, but a maxChromaReduction of 1.5 raises it
// to about 0.67.
double TCIECAMGamutMapping::CorrectColourfulness(double M, double h) const {
  if (!computedPrimariesValid_ || M <= 0.1) return M;
  const double Mt = std::max(TsmHueTableM(targetTable_, h), 0.0), Mr = TsmHueTableM(referenceTable_, h);
  const double Mlow = Mt * (1 + params_.minClipping), Mhigh = Mt * (1 + params_.maxClipping), v = M / Mr;
  if (Mr > Mhigh) {
    if (params_.maxChromaReduction <= 0) return M;  // no lower bound: no compression
    const double k = std::max(std::max(Mhigh / Mr, 0.0), 1 / params_.maxChromaReduction);
    return M * CompressExpand(v, k) / v;
  }
  if (Mr < Mlow) return M * CompressExpand(v, std::max(Mlow / Mr, 0.0)) / v;
  return M;
}

double TCIECAMGamutMapping::UncorrectColourfulness(double M, double h) const {
  if (!computedPrimariesValid_ || M <= 0.1) return M;
  const double Mt = std::max(TsmHueTableM(targetTable_, h), 0.0), Mr = TsmHueTableM(referenceTable_, h);
  const double Mlow = Mt * (1 + params_.minClipping), Mhigh = Mt * (1 + params_.maxClipping);
  if (Mr > Mhigh && Mhigh > 0) {
    // The reciprocal of the forward factor, with the cap matching the forward lower bound; v is
    // relative to Mhigh because the corrected values are scaled to that.
    const double k = std::min(std::max(Mr / Mhigh, 0.0), params_.maxChromaReduction), v = M / Mhigh;
    return k > 0 ? M * CompressExpand(v, k) / v : M;
  }
  if (Mr < Mlow) {
    const double k = std::max(Mr / Mlow, 0.0), v = M / Mlow;
    return M * CompressExpand(v, k) / v;
  }
  return M;
}

bool TCIECAMGamutMapping::CorrectHueAndLightness(const QsaColorRec& in, QsaColorRec* out) {
  *out = in;
  if (params_.changeWeight < 0.9) return false;
  const double h = in.value[2], Jt = TsmHueTableJ(targetTable_, h), Jr = TsmHueTableJ(referenceTable_, h);
  // The floor keeps the divisions by Mr in LimitByCusp finite.
  const double dJ = Jr - Jt, Mr = std::max(TsmHueTableM(referenceTable_, h), 0.1);
  double J = in.value[0], M = in.value[1];
  LimitByCusp(Jr, Mr, &J, &M);
  const double dh = TsmWrap180(TsmHueTableHue(targetTable_, h) - h);
  double wL = 0, wH = 0;
  CorrectionWeights(M, Mr, J, Jr, &wL, &wH, dJ, std::fabs(dh));
  // For example, h = 355 with dh = 10 and wH = 0.5 gives 360, which wraps to 0. The colourfulness
  // is then corrected at this new hue, as UnmapColor assumes.
  const double h2 = TsmWrap360(h + wH * dh);
  out->value[0] = Interpolate(J, CorrectLightness(J, Jr, Jt, dJ), wL);
  out->value[1] = CorrectColourfulness(M, h2);
  out->value[2] = h2;
  return true;
}

// Blend of white or black with the upper or lower anchor when Jt lies
// beyond an anchor, else the grey point (Jt, 0, 0).
QsaColorRec TCIECAMGamutMapping::AnchorBlend(double Jt) const {
  const double Ju = upperAnchor_.value[0], Jl = lowerAnchor_.value[0];
  const double Jw = white_.value[0], Jb = black_.value[0];
  // The weight is 0 at the anchor and 1 at white: with Ju = 80 and Jw = 100, Jt = 90 mixes both
  // equally.
  if (Jt > Ju) return Blend(white_, upperAnchor_, Clamp01((Jt - Ju) / std::max(Jw - Ju, 1e-6)));
  if (Jt < Jl) return Blend(black_, lowerAnchor_, Clamp01((Jl - Jt) / std::max(Jl - Jb, 1e-6)));
  QsaColorRec grey = midGrey_;
  grey.value[0] = Jt;
  return grey;
}

// Finds the point on or near the grey axis towards which ClipToHull draws the colour. In the plane
// of the colour's hue it drops a perpendicular on the line from the cusp to white or black and
// extends it to M = 0.
void TCIECAMGamutMapping::MapStep1(const QsaColorRec& corrected, QsaColorRec* focal) {
  if (params_.clippingMethod != 0) return MapStep2(corrected, focal);
  QsaColorRec c;
  corrected.ConvertInto(kQsaSigJMh, &c);
  const double h = c.value[2], Jb = black_.value[0], Jw = white_.value[0];
  double s = lightnessStrictness_;
  const QsaColorRec q =
      TsmColourRecord(kQsaSigJMh, TsmHueTableJ(deviceTable_, h), 0.95 * TsmHueTableM(deviceTable_, h), h);
  const double J = std::min(std::max(c.value[0], Jb), Jw), M = c.value[1];
  c.value[0] = J;
  focalFlag_ = J <= q.value[0];
  QsaColorRec E = focalFlag_ ? blackJMh_ : whiteJMh_;
  // With equal hues the third component drops out of the dot products below.
  E.value[2] = h;
  if (params_.changeWeight != 0 && focalFlag_)
    s = 1 - Clamp01(1.2 * (q.value[0] - J) / std::max(q.value[0] - Jb, 1e-6));
  const double span = std::fabs(q.value[0] - E.value[0]);
  const double f = span <= kQsaNumericTiny ? 1 : Clamp01(std::fabs(J - E.value[0]) / span);
  const QsaColorRec X = Blend(q, E, f);
  QsaColorRec Y = c;
  if (M > X.value[1]) {
    double dq2 = 0, dot = 0;
    for (int k = 0; k < 3; ++k) {
      dq2 += (q.value[k] - E.value[k]) * (q.value[k] - E.value[k]);
      dot += (q.value[k] - E.value[k]) * (c.value[k] - E.value[k]);
    }
    // The lower bound f keeps Y from lying nearer to E than the edge point X of equal lightness.
    Y = Blend(q, E, std::min(std::max(dq2 <= kQsaNumericTiny ? 1 : dot / dq2, f), 1.0));
  }
  double Ja = Y.value[0];
  if (M - Y.value[1] > kQsaNumericTiny && std::fabs(J - Y.value[0]) > kQsaNumericTiny)
    Ja = Y.value[0] - Y.value[1] * (J - Y.value[0]) / (M - Y.value[1]);
  // The focal lightness may go at most halfway from J to black or white.
  Ja = std::min(std::max(Ja, Jb + (J - Jb) / 2), J + (Jw - J) / 2);
  const double o = s * J + (1 - s) * Ja;
  const bool above = o > upperAnchor_.value[0], below = o < lowerAnchor_.value[0];
  const double g = std::fabs(TsmWrap180((above ? whiteJMh_ : blackJMh_).value[2] - h));
  if ((above || below) && g > 90) {
    *focal = above ? upperAnchor_ : lowerAnchor_;
  } else if (above || below) {
    // p fades the pull towards white or black as the hues part: 0.75 at a gap of 45 degrees and 0
    // at 90, where the result meets the plain anchor used beyond.
    const double p = 1 - (g / 90) * (g / 90), Ju = upperAnchor_.value[0], Jl = lowerAnchor_.value[0];
    const double t = above ? Clamp01((o - Ju) * p / std::max(Jw - Ju, 1e-6))
                           : Clamp01((Jl - o) * p / std::max(Jl - Jb, 1e-6));
    *focal = above ? Blend(white_, upperAnchor_, t) : Blend(black_, lowerAnchor_, t);
  } else {
    *focal = AnchorBlend(o);
  }
  focal->space = kQsaSigJab;
}

void TCIECAMGamutMapping::MapStep2(const QsaColorRec& corrected, QsaColorRec* focal) {
  QsaColorRec B, P;
  corrected.ConvertInto(kQsaSigJab, &B);
  B.ConvertInto(kQsaSigJMh, &P);
  const double J = P.value[0], M = P.value[1], h = P.value[2];
  const double Jb = black_.value[0], Jw = white_.value[0];
  const double Jc = std::max(TsmHueTableJ(cornerTable_, h), 25.0), Mc = TsmHueTableM(cornerTable_, h);
  const double q1 = 0.75 * Jb + 0.25 * Jw, q3 = 0.25 * Jb + 0.75 * Jw, qm = (Jb + Jw) / 2;
  focalFlag_ = J <= Jc;
  // Greys aim at one of three levels: with black 0 and white 100, J = 80 gives 75, J = 50 gives 50
  // and J = 20 gives 25.
  const double J0 = J > q3 ? q3 : (J > q1 ? qm : q1);
  const double g = HueFactor5(h) * (1 / 0.9 - params_.gamutBorderSlope) + params_.gamutBorderSlope;
  const double Ju = upperAnchor_.value[0], Jl = lowerAnchor_.value[0];
  const double v = std::min(Mc - (focalFlag_ ? Jc - Jb : Jw - Jc) * g, 0.9 * Mc);
  double Ja = Jc;
  if (v >= 0.1) {
    // When M hardly exceeds v, the line below would be near vertical or turn round, so the limit
    // is taken directly.
    if (v + 0.1 > M) Ja = focalFlag_ ? Ju : Jl;
    else Ja = focalFlag_ ? std::min(Jc - v * (J - Jc) / (M - v), Ju) : std::max(Jc - v * (J - Jc) / (M - v), Jl);
  }
  // Blends towards J0 as M goes to 0, where the direction of the colour carries no information.
  if (M < Mc) Ja = (Ja * M + (Mc - M) * J0) / Mc;
  double s = lightnessStrictness_;
  if (params_.changeWeight != 0) {
    double d = focalFlag_ ? std::max(Jc, 35.0) - Jb : std::max(Jw - Jc, 35.0) - 2;
    if (d <= 0.1) d = 0.1;
    s = focalFlag_ ? std::min(std::max((Jc - J - 10) / d, 0.0), 0.8) : Clamp01((J - Jc - 10) / d);
  }
  const double Jt = s * J + (1 - s) * Ja;
  const QsaColorRec G = Blend(white_, black_, Clamp01((Jt - Jb) / (Jw - Jb)));
  const double ab = black_.value[1], bb = black_.value[2];
  // p tells how far the colour reaches along the tint of black in the a, b plane. A neutral black
  // gives 0, which leaves the point G on the line from black to white.
  const double p = Clamp01((B.value[1] * ab + B.value[2] * bb) / std::max(ab * ab + bb * bb, 1e-6));
  *focal = Blend(G, AnchorBlend(Jt), p);
  focal->space = kQsaSigJab;
}

// Besides *out it leaves focalPoint_ and correctedColour_ behind, both in Jab, for ClipToHull.
QsaStatus TCIECAMGamutMapping::MapColorCore(const QsaColorRec& in, QsaColorRec* out) {
  QsaColorRec P, Q;
  QsaStatus status = in.ConvertInto(kQsaSigJMh, &P);
  if (status != kQsaOk) return status;
  CorrectHueAndLightness(P, &Q);
  MapStep1(Q, &focalPoint_);
  status = Q.ConvertInto(kQsaSigJab, &correctedColour_);
  if (status == kQsaOk) status = correctedColour_.ConvertInto(in.space, out);
  return status;
}

QsaStatus TCIECAMGamutMapping::UnmapColor(const QsaColorRec& in, QsaColorRec* out) {
  if (!out) return kQsaBadArgument;
  if (params_.changeWeight < 0.9) {
    *out = in;
    return kQsaOk;
  }
  QsaColorRec P;
  QsaStatus status = in.ConvertInto(kQsaSigJMh, &P);
  if (status != kQsaOk) return status;
  const double J0 = P.value[0], h0 = P.value[2];
  // The forward correction adjusts colourfulness last and at the corrected hue, which is the hue
  // given here, so it can be undone first and directly.
  const double M0 = UncorrectColourfulness(P.value[1], h0);
  double s = h0, wL = 0, wH = 0;
  const double Jt0 = TsmHueTableJ(targetTable_, s), Jr0 = TsmHueTableJ(referenceTable_, s), dJ0 = Jr0 - Jt0;
  const double c0 = TsmWrap180(inverseHueCurve_.EvaluateClamped(s) - s);
  CorrectionWeights(M0, std::max(TsmHueTableM(referenceTable_, s), 0.1), J0, Jr0, &wL, &wH, dJ0, std::fabs(c0));
  s = TsmWrap360(s + wH * c0);
  // Start values above the tolerance, so that the loop is entered.
  double J = J0, eJ = 10, eh = 10;
  // Both errors must settle: a converged hue alone leaves the lightness unsolved.
  for (int i = 0; i < kMaxUnmapIterations && (std::fabs(eh) > 0.01 || std::fabs(eJ) > 0.01); ++i) {
    const double Jr = TsmHueTableJ(referenceTable_, s), dJ = Jr - TsmHueTableJ(targetTable_, s);
    const double c = TsmWrap180(TsmHueTableHue(targetTable_, s) - s);
    CorrectionWeights(M0, std::max(TsmHueTableM(referenceTable_, s), 0.1), J, Jr, &wL, &wH, dJ, std::fabs(c));
    // Runs the forward hue correction on the estimate s and compares it with the given hue; the
    // estimate takes half the error per turn to damp overshoot, while J takes its whole error.
    eh = TsmWrap180(TsmWrap360(s + wH * c) - h0);
    s = TsmWrap360(s - eh / 2);
    eJ = Interpolate(J, CorrectLightness(J, Jr0, Jt0, dJ0), wL) - J0;
    J -= eJ;
  }
  *out = TsmColourRecord(kQsaSigJMh, J, M0, s);
  return kQsaOk;
}
