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
constexpr int32_t kMaxColumns = 1024;  // strips of a chart row compared with a swipe
// The colours expected of a strip are those of a typical press, and a
// printer departs from them, by 20 or 30 (CIE94) in its strongest colours
// on newsprint.  So a swipe is judged against the chart's other strips:
// it belongs to a strip only when its cost there, per patch, is at most
// this share of the middle cost of the other strips (the strip asked
// for) ...
constexpr double kOwnShare = 0.45;
// ... or a smaller one (a strip not asked for, taken instead): 0.35, and
// 0.25 for strips shorter than kLongStrip, since a few patches read out of
// order can look like another short strip.
constexpr double kOtherShare = 0.35, kShortOtherShare = 0.25;
constexpr int32_t kLongStrip = 10;
// Another strip that costs less than this share of the one asked for was
// swiped instead.
constexpr double kClearlyBetter = 0.8;
// Three reference samples are out of place only when another place of
// theirs costs this much less (CIE94 over the three): less is the
// printer's departure, not the order.
constexpr double kOrderMargin = 6.0;
// Two aligned samples that would save more than this (CIE94) by changing
// places came in each other's places.
constexpr double kSwapGain = 5.0;

// A sequence of sample or reference positions; kMissing marks a gap.
struct Sequence {
  int16_t id[kCapacity];
  int32_t n = 0;
};

// The samples, one reference strip and every difference between them
// (kAbsent where either is missing).
constexpr double kAbsent = -1.0;
struct Pairing {
  const double (*samples)[3];
  double distance[kVxMaxStripSamples][kVxMaxStripSamples];
};

bool IsMissing(const double* lab) { return lab[0] == kVxMissingSample; }

double Difference(const double* a, const double* b) { return QsaColorDeltaE94(kQsaSigLab, a, b); }

void Pair(const double (*samples)[3], int32_t m, const double (*strip)[3], int32_t n, Pairing* p) {
  p->samples = samples;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j)
      p->distance[i][j] = IsMissing(samples[i]) || IsMissing(strip[j]) ? kAbsent : Difference(samples[i], strip[j]);
}

bool Present(const Pairing& p, int16_t sample, int16_t ref) {
  return sample != kMissing && ref != kMissing && p.distance[sample][ref] != kAbsent;
}

// Sum of the differences of the pairs where both are present, scaled up to
// n pairs when some are missing.
double Total(const Pairing& p, const int16_t* s, const int16_t* r, int32_t n) {
  double sum = 0.0;
  int32_t k = 0;
  for (int i = 0; i < n; ++i) {
    if (!Present(p, s[i], r[i])) continue;
    sum += p.distance[s[i]][r[i]];
    ++k;
  }
  return (k == n || k == 0) ? sum : sum * n / k;
}

// The shorter sequence slid along the longer: the smallest total and the
// first offset where it is found.
double BestShift(const Pairing& p, const int16_t* s, int32_t m, const int16_t* r, int32_t n, int32_t* offset) {
  double best = kNoBound;
  *offset = 0;
  for (int32_t o = 0; o <= std::abs(m - n); ++o) {
    const double t = m <= n ? Total(p, s, r + o, m) : Total(p, s + o, r, n);
    if (t < best) best = t, *offset = o;
  }
  return best;
}

double ShiftCost(const Pairing& p, const Sequence& s, const Sequence& r) {
  int32_t offset = 0;
  return BestShift(p, s.id, s.n, r.id, r.n, &offset) + kCountPenalty * std::abs(s.n - r.n);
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

// The pairs of a sequence with the strip along one diagonal (position j of
// the sequence with position j + d of the strip), summed from the start:
// the pairs of any run of positions in two subtractions.
class Diagonal {
 public:
  Diagonal(const Pairing& p, const Sequence& s, const Sequence& r, int32_t d) {
    for (int32_t j = 0; j < s.n; ++j) {
      const int32_t q = j + d;
      const bool present = q >= 0 && q < r.n && Present(p, s.id[j], r.id[q]);
      sum_[j + 1] = sum_[j] + (present ? p.distance[s.id[j]][r.id[q]] : 0.0);
      count_[j + 1] = count_[j] + (present ? 1 : 0);
    }
    size_ = s.n;
  }
  // Adds the pairs of positions from .. to - 1 (clipped to the sequence).
  void Add(int32_t from, int32_t to, double* sum, int32_t* count) const {
    from = std::clamp(from, 0, size_), to = std::clamp(to, 0, size_);
    if (to <= from) return;
    *sum += sum_[to] - sum_[from];
    *count += count_[to] - count_[from];
  }

 private:
  double sum_[kCapacity + 1] = {0.0};
  int32_t count_[kCapacity + 1] = {0};
  int32_t size_ = 0;
};

double Scaled(double sum, int32_t count, int32_t pairs) {
  return (count == pairs || count == 0) ? sum : sum * pairs / count;
}

// The costs of every one-sample edit of s at once, as ShiftCost would give
// them but for rounding: deletions of sample i (cost[i]) and a gap before
// position i (cost[s.n + i]).  An edit changes the sequence at one place,
// so at each offset its pairs are those of the sequence along one
// diagonal before that place and along the next one after it.
void EditCosts(const Pairing& p, const Sequence& s, const Sequence& r, double* cost) {
  std::fill(cost, cost + 2 * s.n + 1, kNoBound);
  for (const int32_t step : {-1, 1}) {  // -1 deletes, +1 inserts a gap
    const int32_t length = s.n + step;
    if (length < 0 || length > kCapacity || (step < 0 && s.n == 0)) continue;
    const int32_t pairs = std::min(length, r.n), penalty = std::abs(length - r.n);
    for (int32_t o = 0; o <= penalty; ++o) {
      // Position u of the edited sequence meets position u + e of the strip.
      const int32_t e = length <= r.n ? o : -o, u0 = length <= r.n ? 0 : o, u1 = u0 + pairs;
      const Diagonal before(p, s, r, e), after(p, s, r, e + step);
      for (int32_t i = 0; i < (step < 0 ? s.n : s.n + 1); ++i) {
        double sum = 0.0;
        int32_t count = 0;
        before.Add(u0, std::min(i, u1), &sum, &count);
        if (step < 0)
          after.Add(std::max(i, u0) + 1, u1 + 1, &sum, &count);
        else
          after.Add(std::max(i + 1, u0) - 1, u1 - 1, &sum, &count);
        double& c = cost[step < 0 ? i : s.n + i];
        c = std::min(c, Scaled(sum, count, pairs) + kCountPenalty * penalty);
      }
    }
  }
}

// Deletes or inserts one sample at a time while that does not cost more;
// among the cheapest edits deletions come first, then the lowest position.
// The sums of EditCosts find the cheapest; those within rounding of it
// are costed again one by one to choose as the rules say.
double Align(const Pairing& p, Sequence* s, const Sequence& r) {
  double cost = ShiftCost(p, *s, r);
  static thread_local double edits[2 * kCapacity + 1];
  for (int pass = 0; pass < kMaxEditPasses; ++pass) {
    const int32_t count = s->n + (s->n < kCapacity ? s->n + 1 : 0);
    EditCosts(p, *s, r, edits);
    const double cheapest = *std::min_element(edits, edits + count);
    if (count == 0 || cheapest >= kNoBound) break;
    const double near = cheapest + 1e-7 * (1.0 + cheapest);
    double best = kNoBound;
    Sequence candidate;
    for (int32_t k = 0; k < count; ++k) {
      if (edits[k] > near) continue;
      const Sequence trial = k < s->n ? Without(*s, k) : WithGap(*s, k - s->n);
      const double c = ShiftCost(p, trial, r);
      if (c < best) best = c, candidate = trial;
    }
    if (best > cost) break;
    *s = candidate;
    cost = best;
  }
  return cost;
}

// Every window of three reference samples lies on the middle three of the
// five result samples around it, or nearly as well as anywhere else.
bool OrderOk(const Pairing& p, const Sequence& s, const Sequence& r) {
  const int32_t n = r.n;
  if (n - 4 <= 0) return true;
  for (int32_t j = 0; j <= n - 5; ++j) {
    int32_t offset = 0;
    const double best = BestShift(p, s.id + j, 5, r.id + j + 1, 3, &offset);
    if (offset != 1 && Total(p, s.id + j + 1, r.id + j + 1, 3) - best > kOrderMargin) return false;
  }
  return true;
}

// What swapping two aligned samples would save at most: more than a
// little means that they came in each other's places.
double SwapGain(const Pairing& p, const Sequence& s, const Sequence& r) {
  double most = 0;
  for (int32_t i = 0; i < s.n; ++i) {
    if (!Present(p, s.id[i], r.id[i])) continue;
    for (int32_t j = i + 1; j < s.n; ++j) {
      if (!Present(p, s.id[j], r.id[j])) continue;
      const double kept = p.distance[s.id[i]][r.id[i]] + p.distance[s.id[j]][r.id[j]];
      most = std::max(most, kept - p.distance[s.id[i]][r.id[j]] - p.distance[s.id[j]][r.id[i]]);
    }
  }
  return most;
}

struct Match {
  Sequence result;
  int32_t status = kVxStripUnrecognised;
  double cost = kNoBound;  // of the alignment, per patch of the strip
};

int32_t Grade(const Pairing& p, const Sequence& s, const Sequence& r) {
  if (s.n != r.n || !OrderOk(p, s, r) || SwapGain(p, s, r) > kSwapGain) return kVxStripUnrecognised;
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

int32_t Gaps(const Pairing& p, const Sequence& s) {
  return int32_t(std::count_if(s.id, s.id + s.n, [&](int16_t id) { return id == kMissing || IsMissing(p.samples[id]); }));
}

// The cheaper of the plain alignment and the one without near-duplicates;
// dropping a sample that differs little from its neighbour only wins when
// it leaves no more gaps (else a patch measured well would become one).
Match MatchOneWay(const Pairing& p, const Sequence& measured, const Sequence& r) {
  Match a{measured}, d{WithoutNearDuplicates(p, measured)};
  a.cost = Align(p, &a.result, r);
  const bool same = d.result.n == measured.n;  // nothing was near a duplicate
  d.cost = same ? a.cost : Align(p, &d.result, r);
  Match& best = d.cost < a.cost && Gaps(p, d.result) <= Gaps(p, a.result) ? d : a;
  best.status = Grade(p, best.result, r);
  best.cost /= std::max(r.n, 1);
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

// The press's departure from the expected colours as one strip shows it,
// within what printing conditions differ by: lightness scaled and moved,
// the colour plane scaled, turned and moved.  Fitted by least squares on
// the pairs of an alignment and applied to the strip.
class StripAdaptation {
 public:
  StripAdaptation(const double (*samples)[3], const Sequence& result, const double (*strip)[3], int32_t n) {
    for (int32_t i = 0; i < n; ++i)
      if (Usable(samples, result.id[i], strip[i])) Add(samples[result.id[i]], strip[i], means_);
    if (count_ < kMinPairs) return;
    turning_ = count_ >= kTurningPairs;
    for (double& v : means_) v /= count_;
    for (int32_t i = 0; i < n; ++i)
      if (Usable(samples, result.id[i], strip[i])) Spread(samples[result.id[i]], strip[i]);
    Solve();
  }
  void Apply(double (*strip)[3], int32_t n) const {
    if (count_ < kMinPairs) return;
    for (int32_t i = 0; i < n; ++i) {
      if (IsMissing(strip[i])) continue;
      const double l = strip[i][0], a = strip[i][1], b = strip[i][2];
      strip[i][0] = lightness_[0] * l + lightness_[1];
      strip[i][1] = plane_[0] * a - plane_[1] * b + plane_[2];
      strip[i][2] = plane_[1] * a + plane_[0] * b + plane_[3];
    }
  }

 private:
  // Fewer pairs than these teach nothing; fewer than the second only the
  // scales (a turn and a shift of the colour plane fit too much).
  static constexpr int32_t kMinPairs = 4;
  static constexpr int32_t kTurningPairs = kLongStrip;
  static bool Usable(const double (*samples)[3], int16_t id, const double* expected) {
    return id != kMissing && !IsMissing(samples[id]) && !IsMissing(expected);
  }
  void Add(const double* sample, const double* expected, double* sums) {
    for (int k = 0; k < 3; ++k) sums[k] += sample[k], sums[3 + k] += expected[k];
    ++count_;
  }
  void Spread(const double* sample, const double* expected) {
    double e[3], d[3];
    for (int k = 0; k < 3; ++k) e[k] = sample[k] - means_[k], d[k] = expected[k] - means_[3 + k];
    moments_[0] += e[0] * d[0], moments_[1] += d[0] * d[0];
    moments_[2] += e[1] * d[1] + e[2] * d[2], moments_[3] += e[2] * d[1] - e[1] * d[2];
    moments_[4] += d[1] * d[1] + d[2] * d[2];
  }
  void Solve() {
    const double scale = std::clamp(moments_[1] > 0 ? moments_[0] / moments_[1] : 1.0, 0.7, 1.3);
    lightness_[0] = scale, lightness_[1] = means_[0] - scale * means_[3];
    const double along = turning_ ? std::hypot(moments_[2], moments_[3]) : moments_[2];
    const double gain = std::clamp(moments_[4] > 0 ? along / moments_[4] : 1.0, 0.6, 1.5);
    const double turn = turning_ ? std::clamp(std::atan2(moments_[3], moments_[2]), -0.35, 0.35) : 0.0;
    plane_[0] = gain * std::cos(turn), plane_[1] = gain * std::sin(turn);
    const double a = means_[4], b = means_[5];
    if (!turning_) return;
    plane_[2] = std::clamp(means_[1] - (plane_[0] * a - plane_[1] * b), -15.0, 15.0);
    plane_[3] = std::clamp(means_[2] - (plane_[1] * a + plane_[0] * b), -15.0, 15.0);
  }

  double means_[6] = {};    // the samples' L, a, b, the strip's L, a, b
  double moments_[5] = {};  // of the centred pairs
  int32_t count_ = 0;
  double lightness_[2] = {1, 0};
  double plane_[4] = {1, 0, 0, 0};
  bool turning_ = false;
};

bool Better(const Match& a, const Match& b) { return a.status != b.status ? a.status < b.status : a.cost < b.cost; }

// The swipe aligned with the column's strip as expected, then again with
// the strip adapted to the press as that alignment shows it.
Match MatchColumn(const double (*samples)[3], int32_t m, const QsaMeasData* reference, int32_t column,
                  Pairing* p) {
  double strip[kVxMaxStripSamples][3];
  const int32_t n = ReferenceStrip(reference, column, strip);
  if (n == 0) return Match{};
  Pair(samples, m, strip, n, p);
  Sequence r;
  for (r.n = 0; r.n < n; ++r.n) r.id[r.n] = static_cast<int16_t>(r.n);
  const Match first = MatchEitherWay(*p, m, r);
  if (first.result.n != n) return first;
  StripAdaptation(samples, first.result, strip, n).Apply(strip, n);
  Pair(samples, m, strip, n, p);
  const Match second = MatchEitherWay(*p, m, r);
  return Better(second, first) ? second : first;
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

// How each strip of the chart row fits the swipe.
struct ColumnFits {
  int32_t status[kMaxColumns];
  double cost[kMaxColumns];
  int32_t rows[kMaxColumns];
  int32_t columns = 0;

  // The column's cost against the middle cost of the others (0 without others).
  double Share(int32_t column) const {
    double others[kMaxColumns];
    int32_t k = 0;
    for (int32_t c = 0; c < columns; ++c)
      if (c != column) others[k++] = cost[c];
    if (k == 0) return 0;
    std::nth_element(others, others + k / 2, others + k);
    return others[k / 2] > 0 ? cost[column] / others[k / 2] : (cost[column] > 0 ? 1 : 0);
  }
  bool Fits(int32_t column, double share) const {
    return status[column] != kVxStripUnrecognised && Share(column) <= share;
  }
  // The expected column when it fits and no other fits clearly better;
  // else the best fitting other one; -1 for none.
  int32_t Chosen(int32_t expected) const {
    int32_t best = -1;
    for (int32_t c = 0; c < columns; ++c)
      if (c != expected && Fits(c, rows[c] < kLongStrip ? kShortOtherShare : kOtherShare) &&
          (best < 0 || cost[c] < cost[best]))
        best = c;
    if (Fits(expected, kOwnShare) && (best < 0 || cost[best] >= kClearlyBetter * cost[expected])) return expected;
    return best;
  }
  // The column the swipe resembles most, when it stands out; else -1.
  int32_t Nearest() const {
    if (columns == 0) return -1;
    const int32_t nearest = int32_t(std::min_element(cost, cost + columns) - cost);
    return Share(nearest) <= kOwnShare ? nearest : -1;
  }
};

}  // namespace

int32_t TVxTarvikCorrelator::Correlate(double (*samples)[3], int32_t* count, const QsaMeasData* reference,
                                       int32_t expectedColumn, int32_t* otherColumn, int32_t* nearestColumn) const {
  if (otherColumn) *otherColumn = -1;
  if (nearestColumn) *nearestColumn = -1;
  const int32_t m = *count;
  if (m > kVxMaxStripSamples || m < 0 || !reference || reference->channels < 3) return kVxStripUnrecognised;
  const int32_t columns = std::min<int32_t>(reference->rowLength, kMaxColumns);
  double strip[kVxMaxStripSamples][3];
  if (expectedColumn >= columns || ReferenceStrip(reference, expectedColumn, strip) == 0) return kVxStripUnrecognised;
  double measured[kVxMaxStripSamples][3];
  std::copy_n(&samples[0][0], 3 * m, &measured[0][0]);
  static thread_local Pairing pairing;  // 80 KB each: kept off the stack
  static thread_local ColumnFits fits;
  fits.columns = columns;
  Match expected;
  for (int32_t c = 0; c < columns; ++c) {
    Match match = MatchColumn(measured, m, reference, c, &pairing);
    fits.status[c] = match.status, fits.cost[c] = match.cost, fits.rows[c] = match.result.n;
    if (c == expectedColumn) expected = match;
  }
  const int32_t chosen = fits.Chosen(expectedColumn);
  if (chosen == expectedColumn) {
    StoreResult(expected, measured, samples, count);
    return expected.status;
  }
  if (chosen >= 0) {
    const Match other = MatchColumn(measured, m, reference, chosen, &pairing);
    StoreResult(other, measured, samples, count);
    if (otherColumn && other.status == kVxStripAligned) *otherColumn = chosen;
    if (nearestColumn) *nearestColumn = chosen;
    return kVxStripOtherColumn;
  }
  if (nearestColumn) *nearestColumn = fits.Nearest();
  StoreResult(expected, measured, samples, count);
  return kVxStripUnrecognised;
}
