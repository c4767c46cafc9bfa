#include "wizard/print/vx_tarvik_correlator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "colorlib/measure/meas_data.h"
#include "colorlib/spaces/color_difference.h"

namespace {

constexpr int kCapacity = 128;  // 100 samples and up to 20 inserted
constexpr int kMaxEditPasses = 20;
constexpr double kCountPenalty = 160.0;
constexpr double kDuplicateDistance = 4.0;
constexpr int16_t kMissing = -1;
constexpr double kNoBound = 3.4e38;  // a cost no sequence reaches

// A sequence of sample or reference positions; kMissing marks a gap.
struct Sequence {
  int16_t id[kCapacity];
  int32_t n = 0;
};

// The samples, one reference strip and every difference between them.
struct Pairing {
  const double (*samples)[3];
  const double (*strip)[3];
  double distance[kVxMaxStripSamples][kVxMaxStripSamples];
};

bool IsMissing(const double* lab) { return lab[0] == kVxMissingSample; }

double Difference(const double* a, const double* b) { return QsaColorDeltaE94(kQsaSigLab, a, b); }

void Pair(const double (*samples)[3], int32_t m, const double (*strip)[3], int32_t n, Pairing* p) {
  p->samples = samples;
  p->strip = strip;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) p->distance[i][j] = Difference(samples[i], strip[j]);
}

bool Present(const Pairing& p, int16_t sample, int16_t ref) {
  return sample != kMissing && ref != kMissing && !IsMissing(p.samples[sample]) && !IsMissing(p.strip[ref]);
}

// Sum of the differences of the pairs where both are present, scaled up to
// n pairs when some are missing.  Scaling only raises the sum, so the sum
// is left unfinished once it reaches bound: the result is then at least
// bound, as the full one would be.
double Total(const Pairing& p, const int16_t* s, const int16_t* r, int32_t n, double bound = kNoBound) {
  double sum = 0.0;
  int32_t k = 0;
  for (int i = 0; i < n; ++i) {
    if (!Present(p, s[i], r[i])) continue;
    sum += p.distance[s[i]][r[i]];
    ++k;
    if (sum >= bound) return sum;
  }
  return (k == n || k == 0) ? sum : sum * n / k;
}

// The shorter sequence slid along the longer: the smallest total and the
// first offset where it is found.  Totals that reach bound are not
// finished: a result at or above bound only says so.
double BestShift(const Pairing& p, const int16_t* s, int32_t m, const int16_t* r, int32_t n, int32_t* offset,
                 double bound = kNoBound) {
  double best = kNoBound;
  *offset = 0;
  for (int32_t o = 0; o <= std::abs(m - n); ++o) {
    const double limit = std::min(best, bound);
    const double t = m <= n ? Total(p, s, r + o, m, limit) : Total(p, s + o, r, n, limit);
    if (t < best) best = t, *offset = o;
  }
  return best;
}

// The cost of a sequence; one that cannot come below bound only says so.
double ShiftCost(const Pairing& p, const Sequence& s, const Sequence& r, double bound = kNoBound) {
  int32_t offset = 0;
  const double penalty = kCountPenalty * std::abs(s.n - r.n);
  if (penalty >= bound) return penalty;
  return BestShift(p, s.id, s.n, r.id, r.n, &offset, bound - penalty) + penalty;
}

Sequence Without(const Sequence& s, int32_t i) {
  Sequence out;
  for (int32_t k = 0; k < s.n; ++k)
    if (k != i) out.id[out.n++] = s.id[k];
  return out;
}

Sequence WithGap(const Sequence& s, int32_t i) {
  Sequence out;
  for (int32_t k = 0; k <= s.n; ++k) {
    if (k == i) out.id[out.n++] = kMissing;
    if (k < s.n) out.id[out.n++] = s.id[k];
  }
  return out;
}

// Deletes or inserts one sample at a time while that does not cost more.
double Align(const Pairing& p, Sequence* s, const Sequence& r) {
  double cost = ShiftCost(p, *s, r);
  for (int pass = 0; pass < kMaxEditPasses; ++pass) {
    double best = kNoBound;
    Sequence candidate;
    for (int32_t i = 0; i < s->n; ++i) {
      const Sequence trial = Without(*s, i);
      const double c = ShiftCost(p, trial, r, best);
      if (c < best) best = c, candidate = trial;
    }
    for (int32_t i = 0; i <= s->n && s->n < kCapacity; ++i) {
      const Sequence trial = WithGap(*s, i);
      const double c = ShiftCost(p, trial, r, best);
      if (c < best) best = c, candidate = trial;
    }
    if (best > cost || best == kNoBound) break;
    *s = candidate;
    cost = best;
  }
  return cost;
}

// Every window of three reference samples lies on the middle three of the
// five result samples around it.
bool OrderOk(const Pairing& p, const Sequence& s, const Sequence& r) {
  const int32_t n = r.n;
  if (n - 4 <= 0) return true;
  for (int32_t j = 0; j <= n - 5; ++j) {
    int32_t offset = 0;
    BestShift(p, s.id + j, 5, r.id + j + 1, 3, &offset);
    if (offset != 1) return false;
  }
  return true;
}

struct Match {
  Sequence result;
  int32_t status = kVxStripUnrecognised;
};

int32_t Grade(const Pairing& p, const Sequence& s, const Sequence& r) {
  if (s.n != r.n || !OrderOk(p, s, r)) return kVxStripUnrecognised;
  const auto missing = [&](int16_t id) { return id == kMissing || IsMissing(p.samples[id]); };
  if (s.n > 0 && (missing(s.id[0]) || missing(s.id[s.n - 1]))) return kVxStripEndMissing;
  return std::any_of(s.id, s.id + s.n, missing) ? kVxStripInnerMissing : kVxStripAligned;
}

Sequence WithoutNearDuplicates(const Pairing& p, Sequence d) {
  for (int32_t i = 0; i + 1 < d.n;) {
    if (Difference(p.samples[d.id[i]], p.samples[d.id[i + 1]]) < kDuplicateDistance)
      d = Without(d, i + 1);
    else
      ++i;
  }
  return d;
}

// The cheaper of the plain alignment and the one without near-duplicates.
Match MatchOneWay(const Pairing& p, const Sequence& measured, const Sequence& r) {
  Match a{measured}, d{WithoutNearDuplicates(p, measured)};
  const double costA = Align(p, &a.result, r);
  const double costD = Align(p, &d.result, r);
  Match& best = costD < costA ? d : a;
  best.status = Grade(p, best.result, r);
  return best;
}

Sequence Reversed(Sequence s) {
  std::reverse(s.id, s.id + s.n);
  return s;
}

Match MatchEitherWay(const Pairing& p, int32_t m, const Sequence& r) {
  Sequence measured;
  for (measured.n = 0; measured.n < m; ++measured.n) measured.id[measured.n] = static_cast<int16_t>(measured.n);
  const Sequence reversedR = Reversed(r);
  const Match forward = MatchOneWay(p, measured, r);
  Match backward = MatchOneWay(p, measured, reversedR);
  backward.result = Reversed(backward.result);
  if (forward.result.n == r.n && backward.result.n == r.n) {
    // The backward result in chart order pairs with r as it paired with reversed r.
    const double f = Total(p, forward.result.id, r.id, r.n), b = Total(p, backward.result.id, r.id, r.n);
    return b < f ? backward : forward;
  }
  return forward.status == kVxStripUnrecognised && backward.status != kVxStripUnrecognised ? backward : forward;
}

// The Lab values of the column in every chart row; 0 when beyond 100.
int32_t ReferenceStrip(const QsaMeasData* reference, int32_t column, double (*strip)[3]) {
  const int32_t perRow = reference->rowLength, patches = reference->count;
  if (perRow <= 0 || column < 0 || column >= perRow) return 0;
  const int32_t n = (patches + perRow - 1) / perRow;
  if (n > kVxMaxStripSamples) return 0;
  int32_t k = 0;
  for (int32_t index = column; index < patches; index += perRow, ++k)
    std::copy_n(reference->values + static_cast<size_t>(index) * reference->channels, 3, strip[k]);
  return k;
}

Match MatchColumn(const double (*samples)[3], int32_t m, const QsaMeasData* reference, int32_t column,
                  Pairing* p) {
  double strip[kVxMaxStripSamples][3];
  const int32_t n = ReferenceStrip(reference, column, strip);
  if (n == 0) return Match{};
  Pair(samples, m, strip, n, p);
  Sequence r;
  for (r.n = 0; r.n < n; ++r.n) r.id[r.n] = static_cast<int16_t>(r.n);
  return MatchEitherWay(*p, m, r);
}

void StoreResult(const Match& match, const double (*measured)[3], double (*samples)[3], int32_t* count) {
  *count = std::min(match.result.n, kVxMaxStripSamples);
  for (int32_t i = 0; i < *count; ++i) {
    const int16_t id = match.result.id[i];
    if (id == kMissing || IsMissing(measured[id])) {
      samples[i][0] = 100.0, samples[i][1] = 0.0, samples[i][2] = 0.0;
    } else {
      std::copy_n(measured[id], 3, samples[i]);
    }
  }
}

}  // namespace

int32_t TVxTarvikCorrelator::Correlate(double (*samples)[3], int32_t* count, const QsaMeasData* reference,
                                       int32_t expectedColumn, int32_t* otherColumn) const {
  if (otherColumn) *otherColumn = -1;
  const int32_t m = *count;
  if (m > kVxMaxStripSamples || m < 0 || !reference || reference->channels < 3) return kVxStripUnrecognised;
  double measured[kVxMaxStripSamples][3];
  std::copy_n(&samples[0][0], 3 * m, &measured[0][0]);
  static thread_local Pairing pairing;  // 80 KB: kept off the stack
  double strip[kVxMaxStripSamples][3];
  if (ReferenceStrip(reference, expectedColumn, strip) == 0) return kVxStripUnrecognised;
  const Match expected = MatchColumn(measured, m, reference, expectedColumn, &pairing);
  if (expected.status != kVxStripUnrecognised) {
    StoreResult(expected, measured, samples, count);
    return expected.status;
  }
  // The first other strip that fits, or one further on that fits whole.
  int32_t found = -1;
  Match fit = expected;
  for (int32_t c = 0; c < reference->rowLength && fit.status != kVxStripAligned; ++c) {
    if (c == expectedColumn) continue;
    const Match other = MatchColumn(measured, m, reference, c, &pairing);
    if (other.status == kVxStripUnrecognised || (found >= 0 && other.status != kVxStripAligned)) continue;
    fit = other;
    found = c;
  }
  if (found >= 0) {
    StoreResult(fit, measured, samples, count);
    if (otherColumn && fit.status == kVxStripAligned) *otherColumn = found;
    return kVxStripOtherColumn;
  }
  StoreResult(expected, measured, samples, count);
  return kVxStripUnrecognised;
}
