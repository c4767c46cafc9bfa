/*
 * Shifts or replaces colours near a chosen centre, with a weight that fades smoothly with distance
 * in LCh. The node callback runs a list of edit records over one colour, each record working on
 * the result of the one before. For CIE spaces the node's own incoming value decides the weight
 * and the shift is made in LCh; for device spaces the companion colour decides it and a device
 * offset is added. The setters and getters keep centre and target with their bounds in the
 * record's own space and express ranges as LCh distances.
 */
#include "cmm/edit/selective_edit.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "colorlib/spaces/tristimulus.h"

namespace {

// Adds one turn at most, which is enough for the difference of two hues in 0..360: -30 becomes
// 330.
double Wrap(double d) { return d < 0 ? d + 360 : d; }

double Square(double x) { return x * x; }

// One distance term: (0.5 |c - x|)^2 / width^2, the width of the side of x.
double LinearTerm(double c, double lo, double hi, double x) {
  // The added 1 keeps the divisor above zero when a bound lies on the centre. With centre 50,
  // upper bound 70 and x = 70 the term is 10^2 / 21^2, about 0.23.
  const double width = x > c ? hi - c + 1 : c - lo + 1;
  return Square(0.5 * std::abs(c - x)) / Square(width);
}

double HueTerm(double c, double lo, double hi, double h) {
  if (hi - lo >= 359.8) return 0;
  if (lo - hi > 0 && lo - hi <= 0.2) return 0;  // the range covers the whole circle
  // The distance is measured both ways round, each against the width on its side, and the smaller
  // term wins. Centre 350, bounds 330 and 20 and hue 10 give 10^2 / 31^2, about 0.10, upwards and
  // about 65 downwards.
  const double plus = Square(0.5 * Wrap(h - c)) / Square(Wrap(hi - c) + 1);
  const double minus = Square(0.5 * Wrap(c - h)) / Square(Wrap(c - lo) + 1);
  return std::min(plus, minus);
}

// Converts the triples between the record's space and 'LCh ' in place.
QsaStatus ConvertTriples(uint32_t from, uint32_t to, std::initializer_list<double*> triples) {
  if (from == to) return kQsaOk;
  for (double* t : triples) {
    double c[10] = {t[0], t[1], t[2]};
    if (QsaStatus s = QsaColorConvertTristimulus(from, c, to, c)) return s;
    t[0] = c[0], t[1] = c[1], t[2] = c[2];
  }
  return kQsaOk;
}

// The triples of the centre side (A) or the target side (B).
struct Side {
  double* point;
  double* lower;
  double* upper;
};

// The pointers lead into the record itself, so conversions made through a Side change the record.
Side CentreSide(QsaSelectiveEdit* e) { return {e->centre, e->lowerA, e->upperA}; }
Side TargetSide(QsaSelectiveEdit* e) { return {e->target, e->lowerB, e->upperB}; }

// Converts the record to LCh, measures and converts it back, which is why a getter needs a
// writable record. The range holds the distance below and then above the point for L, C and h in
// turn.
QsaStatus GetRange(QsaSelectiveEdit* e, Side s, double range[6]) {
  if (QsaStatus st = ConvertTriples(e->space, kQsaSigLCh, {s.point, s.lower, s.upper})) return st;
  for (int i = 0; i < 3; ++i) {
    range[2 * i] = s.point[i] - s.lower[i];
    range[2 * i + 1] = s.upper[i] - s.point[i];
  }
  // Only hue can cross zero: a point at 350 with its upper bound at 20 gives -330, which becomes
  // 30.
  range[4] = Wrap(range[4]);
  range[5] = Wrap(range[5]);
  return ConvertTriples(kQsaSigLCh, e->space, {s.point, s.lower, s.upper});
}

// Only the point is converted to LCh first, because both bounds are computed anew from it. Hue
// bounds may pass 0 or 360 here; the hue weight works on differences and accepts that.
QsaStatus SetRange(QsaSelectiveEdit* e, Side s, const double range[6]) {
  if (QsaStatus st = ConvertTriples(e->space, kQsaSigLCh, {s.point})) return st;
  for (int i = 0; i < 3; ++i) {
    s.lower[i] = s.point[i] - range[2 * i];
    s.upper[i] = s.point[i] + range[2 * i + 1];
  }
  return ConvertTriples(kQsaSigLCh, e->space, {s.point, s.lower, s.upper});
}

QsaStatus SetPoint(QsaSelectiveEdit* e, Side s, double L, double C, double h, bool keepRange) {
  double range[6];
  if (keepRange)
    if (QsaStatus st = GetRange(e, s, range)) return st;
  s.point[0] = L, s.point[1] = C, s.point[2] = h;
  return keepRange ? SetRange(e, s, range) : QsaStatus{kQsaOk};
}

QsaStatus ToLCh(uint32_t space, const double* in, double* out) {
  QsaColorRec r{};
  QsaStatus s = QsaColorConvert(space, in, kQsaSigLCh, &r);
  std::memcpy(out, r.value, sizeof r.value);
  return s;
}

// The shifted LCh colour projected onto the line through target and base (in a, b).
QsaStatus ProjectTowardsTarget(const double* base, const double* target, double* result) {
  double lab[10] = {}, baseLab[10] = {}, targetLab[10] = {};
  QsaStatus s = QsaColorConvertTristimulus(kQsaSigLCh, result, kQsaSigLab, lab);
  if (!s) s = QsaColorConvertTristimulus(kQsaSigLCh, base, kQsaSigLab, baseLab);
  if (!s) s = QsaColorConvertTristimulus(kQsaSigLCh, target, kQsaSigLab, targetLab);
  if (s) return s;
  const double da = baseLab[1] - targetLab[1], db = baseLab[2] - targetLab[2], d2 = da * da + db * db;
  // t is 0 at the target and 1 at the base. Base (40, 0), target (0, 20) and shifted colour (20,
  // 20) give 800 / 2000 = 0.4, hence (16, 12). When base and target coincide in a and b, the
  // target's values are used. Lightness is kept.
  const double t = d2 == 0 ? 0 : ((lab[1] - targetLab[1]) * da + (lab[2] - targetLab[2]) * db) / d2;
  lab[1] = targetLab[1] + t * da;
  lab[2] = targetLab[2] + t * db;
  s = QsaColorConvertTristimulus(kQsaSigLab, lab, kQsaSigLCh, result);
  QsaColorClip(kQsaSigLCh, result);
  return s;
}

// The record is taken by value because its triples are turned into LCh in place.
QsaStatus PcsCorrection(QsaSelectiveEdit r, uint32_t space, const double* running, const double* incoming,
                        double* out) {
  double base[10] = {}, sel[10] = {};
  QsaStatus s = ToLCh(space, running, base);
  if (!s) s = ToLCh(space, incoming, sel);
  if (!s) s = ConvertTriples(r.space, kQsaSigLCh, {r.centre, r.target, r.lowerA, r.upperA, r.lowerB, r.upperB});
  if (s) return s;
  const double w = QsaSelectiveEditWeight(r.centre, r.lowerA, r.upperA, sel);
  double result[10] = {};
  if (r.replaceMode) {
    // Replacement is all or nothing: a weight of at least 0.2, where the distance terms sum to
    // about 1.61 or less, takes the new colour, and anything else keeps the running one.
    std::memcpy(result, w >= 0.2 ? r.replaceLCh : base, 3 * sizeof(double));
  } else {
    // The hue shift goes the short way round: from 350 to 10 the difference of -340 becomes 20.
    double dh = r.target[2] - r.centre[2];
    while (dh >= 180) dh -= 360;
    while (dh < -180) dh += 360;
    result[0] = base[0] + w * (r.target[0] - r.centre[0]);
    result[1] = base[1] + w * (r.target[1] - r.centre[1]);
    result[2] = base[2] + w * dh;
    QsaColorClip(kQsaSigLCh, result);
    if (QsaStatus st = ProjectTowardsTarget(base, r.target, result)) return st;
  }
  QsaColorRec converted{};
  s = QsaColorConvert(kQsaSigLCh, result, space, &converted);
  if (!s) std::memcpy(out, converted.value, sizeof converted.value);
  return s;
}

QsaStatus DeviceCorrection(QsaSelectiveEdit r, uint32_t space, uint32_t sameSpace, const double* running,
                           uint32_t otherSpace, const double* other, double* out) {
  // The offsets are plain device values, so they apply only in the space they were recorded in.
  if (space != r.deviceSpace || sameSpace != space) return kQsaBadArgument;
  double sel[10] = {other[0], other[1], other[2]};
  QsaStatus s = QsaColorConvertTristimulus(otherSpace, sel, kQsaSigLCh, sel);
  if (!s) s = ConvertTriples(r.space, kQsaSigLCh, {r.centre, r.lowerA, r.upperA});
  if (s) return s;
  const double w = QsaSelectiveEditWeight(r.centre, r.lowerA, r.upperA, sel);
  if (r.replaceMode) {
    std::memcpy(out, w >= 0.2 ? r.replaceColour : running, 10 * sizeof(double));
    return kQsaOk;
  }
  std::memcpy(out, running, 10 * sizeof(double));
  const int n = QsaColorSpaceChannels(space);
  // With weight 0.5 and a recorded change from 0.5 to 0.6, a running value of 0.4 becomes 0.45.
  for (int i = 0; i < n && i < 10; ++i) out[i] = running[i] + w * (r.toColour[i] - r.fromColour[i]);
  QsaColorClip(space, out);
  return kQsaOk;
}

}  // namespace

double QsaSelectiveEditWeight(const double* centre, const double* lower, const double* upper, const double* colour) {
  const double termL = LinearTerm(centre[0], lower[0], upper[0], colour[0]);
  const double termC = LinearTerm(centre[1], lower[1], upper[1], colour[1]);
  const double termH = HueTerm(centre[2], lower[2], upper[2], colour[2]);
  // The weight is 1 at the centre. A colour on the bound of one coordinate and central in the
  // others still gets more than 0.77, so an edit reaches well past its range.
  return std::exp(-(termL + termC + termH));
}

QsaStatus QsaSelectiveEditSetCentre(QsaSelectiveEdit* e, double L, double C, double h, bool keepRange) {
  return SetPoint(e, CentreSide(e), L, C, h, keepRange);
}

QsaStatus QsaSelectiveEditSetTarget(QsaSelectiveEdit* e, double L, double C, double h, bool keepRange) {
  return SetPoint(e, TargetSide(e), L, C, h, keepRange);
}

QsaStatus QsaSelectiveEditGetCentreRange(QsaSelectiveEdit* e, double range[6]) {
  return GetRange(e, CentreSide(e), range);
}

QsaStatus QsaSelectiveEditGetTargetRange(QsaSelectiveEdit* e, double range[6]) {
  return GetRange(e, TargetSide(e), range);
}

QsaStatus QsaSelectiveEditSetCentreRange(QsaSelectiveEdit* e, const double range[6]) {
  return SetRange(e, CentreSide(e), range);
}

QsaStatus QsaSelectiveEditSetTargetRange(QsaSelectiveEdit* e, const double range[6]) {
  return SetRange(e, TargetSide(e), range);
}

void QsaSelectiveEditInvert(const QsaSelectiveEdit* source, QsaSelectiveEdit* destination) {
  // Working on a copy lets source and destination be the same record, as in the node callback. The
  // alternate colours are not exchanged, so a switch to them has to come before an inversion.
  QsaSelectiveEdit e = *source;
  std::swap(e.centre, e.target);
  std::swap(e.lowerA, e.lowerB);
  std::swap(e.upperA, e.upperB);
  std::swap(e.fromColour, e.toColour);
  *destination = e;
}

QsaStatus QsaSelectiveEditsReverseCopy(const QsaSelectiveEdit* source, QsaSelectiveEdit* destination, int32_t count) {
  if (count <= 0 || !source || !destination) return kQsaBadArgument;
  // The two arrays must not overlap, or entries would be overwritten before they are read.
  for (int32_t i = 0; i < count; ++i) destination[i] = source[count - 1 - i];
  return kQsaOk;
}

void QsaSelectiveEditsUseAlternates(QsaSelectiveEdit* edits, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    QsaSelectiveEdit& e = edits[i];
    // Records that already hold a non-CIE device space keep their colours.
    if (!QsaColorSpaceIsCIE(e.deviceSpace)) continue;
    std::memcpy(e.fromColour, e.altFromColour, sizeof e.fromColour);
    std::memcpy(e.toColour, e.altToColour, sizeof e.toColour);
    std::memcpy(e.replaceColour, e.altReplaceColour, sizeof e.replaceColour);
    e.deviceSpace = e.altSpace;
  }
}

QsaStatus QsaSelectiveEditNodeProc(uint32_t space, const double* values, uint32_t sameSpace, QsaColorRec* result,
                                   void* user, uint32_t otherSpace, const double* otherValues) {
  auto* list = static_cast<QsaSelectiveEditList*>(user);
  if (!result || !list) return kQsaBadArgument;
  double running[10];
  std::memcpy(running, values, sizeof running);
  bool applied = false;
  for (int32_t k = 0; k < list->count; ++k) {
    // Each record is copied, so inverting it leaves the shared list intact for the next node.
    // Running the list backwards with every record inverted applies the opposite shifts in the
    // opposite order.
    QsaSelectiveEdit r = list->records[list->reverse ? list->count - 1 - k : k];
    if (r.space == 0) continue;
    if (list->invert) QsaSelectiveEditInvert(&r, &r);
    double out[10];
    QsaStatus s = QsaColorSpaceIsCIE(space)
                      ? PcsCorrection(r, space, running, values, out)
                      : DeviceCorrection(r, space, sameSpace, running, otherSpace, otherValues, out);
    if (s) return s;
    std::memcpy(running, out, sizeof running);
    applied = true;
  }
  // Without an applied record the result is left untouched, so the caller must have filled it
  // beforehand.
  if (applied) {
    std::memcpy(result->value, running, sizeof running);
    result->space = space;
  }
  return kQsaOk;
}
