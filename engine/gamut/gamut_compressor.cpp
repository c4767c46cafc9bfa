/*
 * Brings colours into a device gamut, either by moving them to the nearest gamut point or by
 * bisecting for a compression that lands within the tolerance. Setup makes a converted and thinned
 * copy of the gamut with a search structure over it, and keeps an unconverted copy to tell whether
 * the next set is the same. The mapping calls make a colour plausible, convert it to the working
 * space, search there and convert the result back. Setup resets hue correction and tolerance, so
 * QsaGamutCompressorSetParams has to follow it.
 */
#include "engine/gamut/gamut_compressor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_convert.h"
#include "engine/gamut/bisection.h"
#include "engine/gamut/colour_plausibility.h"

namespace {

// Knots of hue and shift in degrees: the turn peaks at 60 and 295, is absent from 80 to 265, and
// is 0 at both ends so that it does not jump at the seam.
constexpr double kShiftHues[] = {0, 40, 60, 80, 265, 295, 330, 360};
constexpr double kShifts[] = {0, 0, -17, 0, 0, -45, 0, 0};

// Lightness pulled towards mid, chroma scaled by x, hue turned.
void CompressLab(const double* colour, double mid, double strictness, double hueFactor, double x, double* out) {
  // e is the share of the distance from mid that lightness keeps; higher strictness holds
  // lightness longer than chroma. With x 0.5 and strictness 1 the exponent is 2.5 and e about
  // 0.82, so L 90 around mid 50 becomes about 82.9 while chroma halves; with strictness 0, e
  // equals x and L becomes 70.
  double e = 1 - std::pow(1 - x, 1 + 1.5 * strictness);
  QsaColorRec lch;
  QsaColorConvert(kQsaSigLab, colour, kQsaSigLCh, &lch);
  lch.value[0] = (1 - e) * mid + e * lch.value[0];
  lch.value[1] *= x;
  // The shift is looked up at the hue before turning and fades out as x nears 1, so an
  // uncompressed colour keeps its hue.
  lch.value[2] += QsaHueCorrectionShift(lch.value[2]) * (1 - x) * hueFactor;
  QsaColorRec lab;
  QsaColorConvert(kQsaSigLCh, lch.value, kQsaSigLab, &lab);
  std::copy(lab.value, lab.value + 3, out);
}

void AnchorOf(double L, icColorSpaceSignature working, double* anchor) {
  const double lab[kQsaColorValues] = {L, 0, 0};
  QsaColorRec converted;
  QsaColorConvert(kQsaSigLab, lab, working, &converted);
  std::copy(converted.value, converted.value + kQsaColorValues, anchor);
}

// When this fails the mapping calls hand the colour back unchanged with kQsaOk, so a compressor
// without a gamut acts as an identity.
bool Usable(const QsaGamutCompressor* c, icColorSpaceSignature space) {
  return c && c->gamut && QsaColorSpaceIsCIE(space);
}

// Plausible colour in the working space.
QsaStatus IntoWorkingSpace(const QsaGamutCompressor* c, icColorSpaceSignature space, const double* colour,
                           double* out) {
  double plausible[kQsaColorValues];
  QsaMakePlausible(space, colour, plausible);
  QsaColorRec working;
  QsaStatus status = QsaColorConvert(space, plausible, c->workingSpace, &working);
  std::copy(working.value, working.value + kQsaColorValues, out);
  return status;
}

// Converts out in place; after a failed conversion it still holds working-space values.
QsaStatus BackFromWorkingSpace(const QsaGamutCompressor* c, icColorSpaceSignature space, double* out) {
  QsaColorRec back;
  QsaStatus status = QsaColorConvert(c->workingSpace, out, space, &back);
  if (status == kQsaOk) std::copy(back.value, back.value + kQsaColorValues, out);
  return status;
}

// Same colour space, values and corners: the thinned gamut would come out the same.
bool SameGamutSource(const QsaMeasData* kept, const QsaMeasData* gamut) {
  if (!kept || kept->colorSpace != gamut->colorSpace || kept->channels != gamut->channels ||
      kept->count != gamut->count || !std::equal(kept->corners, kept->corners + kQsaCornerCount, gamut->corners))
    return false;
  // Count and channels were found equal above, so n fits both sets. Bytes are compared, so -0.0
  // against 0.0 counts as a difference and merely costs a rebuild.
  const size_t n = static_cast<size_t>(gamut->count) * gamut->channels;
  return n == 0 || std::memcmp(kept->values, gamut->values, n * sizeof(double)) == 0;
}

// The gamut in the working space: converted, thinned, anchored at its black
// and white corners and searchable; the source is kept to recognise it again.
QsaStatus MakeGamut(QsaGamutCompressor* c, const QsaMeasData* gamut, icColorSpaceSignature working) {
  c->gamut = QsaMeasDataDuplicate(gamut);
  // A second copy is needed because the first is converted and thinned below and could no longer
  // be compared with a caller's set.
  c->source = QsaMeasDataDuplicate(gamut);
  if (!c->gamut || !c->source) {
    QsaGamutCompressorClear(c);
    // Clear has put the working space back to Lab, so the requested one is set again.
    c->workingSpace = working;
    return kQsaOutOfMemory;
  }
  QsaStatus status = kQsaOk;
  if (c->gamut->colorSpace != working) status = QsaMeasDataConvertWith(c->gamut, working, QsaColorConvert);
  // Thinning runs even after a failed conversion, but the conversion's status is the one reported.
  const QsaStatus thinned = QsaThinPointSet(c->gamut);
  if (status == kQsaOk) status = thinned;
  if (QsaMeasDataGetCornerPatch(c->gamut, kQsaCornerBlack, c->darkAnchor) != kQsaOk) AnchorOf(0, working, c->darkAnchor);
  if (QsaMeasDataGetCornerPatch(c->gamut, kQsaCornerWhite, c->lightAnchor) != kQsaOk)
    AnchorOf(100, working, c->lightAnchor);
  c->search = TsmGamutSearchBuild(c->gamut);
  c->gamutStatus = status;
  return status;
}

}  // namespace

double QsaHueCorrectionShift(double h) { return QsaTableInterpolateLinear(8, kShiftHues, kShifts, h); }

QsaStatus QsaGamutCompressorCreate(QsaGamutCompressor** out) {
  if (!out) return kQsaBadArgument;
  *out = new (std::nothrow) QsaGamutCompressor{};
  if (!*out) return kQsaOutOfMemory;
  return QsaGamutCompressorSetup(*out, 0, 1.0, nullptr, kQsaSigLab);
}

QsaStatus QsaGamutCompressorSetup(QsaGamutCompressor* c, int16_t mode, double strictness, const QsaMeasData* gamut,
                                  icColorSpaceSignature working) {
  if (!c) return kQsaOk;
  // Decided before Clear, which drops the source and the working space compared here.
  const bool keep = gamut && c->gamut && c->workingSpace == working && SameGamutSource(c->source, gamut);
  if (!keep) QsaGamutCompressorClear(c);
  c->strictness = strictness;
  c->hueCorrection = 1.0;
  c->mode = mode;
  c->tolerance = 1.0;
  // The remembered status makes a set whose conversion failed report that failure again instead of
  // success.
  if (keep) return c->gamutStatus;
  c->workingSpace = working;
  // Without a gamut these neutral anchors stay in force, so in Lab the compression pulls towards L
  // 50.
  AnchorOf(0, working, c->darkAnchor);
  AnchorOf(100, working, c->lightAnchor);
  if (!gamut) return kQsaOk;
  return MakeGamut(c, gamut, working);
}

QsaStatus QsaGamutCompressorSetupSimple(QsaGamutCompressor* c, int16_t mode, int flag, const QsaMeasData* gamut,
                                        icColorSpaceSignature working) {
  return QsaGamutCompressorSetup(c, mode, flag == 0 ? 1.0 : 0.0, gamut, working);
}

void QsaGamutCompressorSetParams(QsaGamutCompressor* c, double hueCorrection, double tolerance) {
  if (!c) return;
  c->hueCorrection = hueCorrection;
  c->tolerance = tolerance;
}

// The pointers are nulled so that Free or another Clear does not release them twice; settings and
// anchors stay as they are.
void QsaGamutCompressorClear(QsaGamutCompressor* c) {
  if (!c) return;
  QsaMeasDataFree(c->gamut);
  QsaMeasDataFree(c->source);
  TsmGamutSearchFree(c->search);
  c->gamut = nullptr;
  c->source = nullptr;
  c->search = nullptr;
  c->workingSpace = kQsaSigLab;
}

void QsaGamutCompressorFree(QsaGamutCompressor* c) {
  QsaGamutCompressorClear(c);
  delete c;
}

QsaStatus QsaCompressColor(const QsaGamutCompressor* c, const double* colour, double x, double* out) {
  if (!c || !colour || !out) return kQsaBadArgument;
  const double mid = (c->darkAnchor[0] + c->lightAnchor[0]) / 2;
  if (c->workingSpace == kQsaSigLab) {
    CompressLab(colour, mid, c->strictness, c->hueCorrection, x, out);
    return kQsaOk;
  }
  // Outside Lab, channels 1 and 2 are scaled alike, which keeps their ratio and so the hue angle;
  // the hue correction is not applied. x must not exceed 1, or pow gets a negative base.
  double e = 1 - std::pow(1 - x, 1 + 1.5 * c->strictness);
  out[0] = (1 - e) * mid + e * colour[0];
  out[1] = colour[1] * x;
  out[2] = colour[2] * x;
  return kQsaOk;
}

void QsaCompressLabColor(icColorSpaceSignature space, double a, double b, double strictness, const double* colour,
                         double x, double* out) {
  if (space == kQsaSigLab) CompressLab(colour, (a + b) / 2, strictness, 1.0, x, out);
}

QsaStatus QsaIsOutOfGamut(icColorSpaceSignature space, const double* colour, const QsaGamutCompressor* c,
                          int* flag, double* point) {
  if (!c || !colour || !flag) return kQsaBadArgument;
  *flag = 0;
  double lab[kQsaColorValues], nearest[kQsaColorValues], d2 = 0;
  std::copy(colour, colour + kQsaColorValues, lab);
  if (space != 0) {
    QsaColorRec converted;
    QsaStatus status = QsaColorConvert(space, colour, kQsaSigLab, &converted);
    if (status != kQsaOk) return status;
    std::copy(converted.value, converted.value + kQsaColorValues, lab);
  }
  QsaStatus status = QsaGamutNearestPoint(c->search, lab, c->gamut, nearest, &d2);
  // Both values are squared: a tolerance of 4 admits colours up to 2 units away, and a distance
  // exactly at the tolerance counts as inside.
  if (status == kQsaOk && d2 > c->tolerance) *flag = 1;
  if (point && status == kQsaOk) std::copy(nearest, nearest + kQsaColorValues, point);
  return status;
}

QsaStatus QsaGamutCompressorMap(const QsaGamutCompressor* c, icColorSpaceSignature space, const double* colour,
                                double* out) {
  if (!c || !colour || !out) return kQsaBadArgument;
  std::copy(colour, colour + kQsaColorValues, out);
  if (!Usable(c, space)) return kQsaOk;
  double working[kQsaColorValues], d2 = 0;
  QsaStatus status = IntoWorkingSpace(c, space, colour, working);
  if (status == kQsaOk) status = QsaGamutNearestPoint(c->search, working, c->gamut, out, &d2);
  if (status == kQsaOk && d2 > c->tolerance) {
    double compressed[kQsaColorValues];
    // Compression writes three channels only, so the remaining ones are filled here once for all
    // steps.
    std::copy(working, working + kQsaColorValues, compressed);
    auto step = [&](double x, bool* passed) {
      QsaCompressColor(c, working, x, compressed);
      QsaStatus s = QsaGamutNearestPoint(c->search, compressed, c->gamut, out, &d2);
      *passed = d2 < c->tolerance;
      return s;
    };
    double x = 0;
    bool passed = false;
    status = QsaBisectAccepted(step, &x);
    // Each probe overwrites out and d2, and the last one need not be the accepted one, so the step
    // is repeated at the x that was found.
    if (status == kQsaOk) status = step(x, &passed);
  }
  if (status != kQsaOk) return status;
  return BackFromWorkingSpace(c, space, out);
}

QsaStatus QsaGamutCompressorMapNearest(const QsaGamutCompressor* c, icColorSpaceSignature space,
                                       const double* colour, double* out) {
  if (!c || !colour || !out) return kQsaBadArgument;
  std::copy(colour, colour + kQsaColorValues, out);
  if (!Usable(c, space)) return kQsaOk;
  double working[kQsaColorValues];
  QsaStatus status = IntoWorkingSpace(c, space, colour, working);
  // No tolerance test here: even a colour just outside moves to the nearest point, and hue may
  // change freely.
  if (status == kQsaOk) status = QsaGamutNearestPoint(c->search, working, c->gamut, out, nullptr);
  if (status != kQsaOk) return status;
  return BackFromWorkingSpace(c, space, out);
}
