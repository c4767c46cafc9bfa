// The CMY sample set of the printer data preparation.
#include "engine/printer/device_sample_set.h"

#include "engine/api/engine_data_set.h"
#include "engine/models/color_difference.h"

namespace {

// The comparison in Offer is strict, so a distance of exactly 1 still counts as the same sample.
constexpr double kSameSample = 1.0;  // squared distance

struct SampleSet {
  QsaMeasData* set;
  QsaStatus status;  // the first failing append ends the filling
};

// The earlier of two close samples wins, so the order of the offers matters: corners come first.
// After a failure further offers do nothing, and callers need not check.
void Offer(SampleSet* s, double c, double m, double y) {
  if (s->status != kQsaOk) return;
  const double values[10] = {c, m, y};
  if (QsaNearestSquaredDistance(s->set, values) > kSameSample) s->status = QsaMeasDataAppendPatch(s->set, values);
}

void OfferCornersAndTints(SampleSet* s, int n) {
  // The bits of k choose the full inks: k = 5 gives 100, 0, 100.
  for (int k = 0; k < 8; ++k) Offer(s, k & 1 ? 100 : 0, k & 2 ? 100 : 0, k & 4 ? 100 : 0);
  const int tint = 100 / (4 * n);
  Offer(s, tint, 0, 0);
  Offer(s, 0, tint, 0);
  Offer(s, 0, 0, tint);
}

void OfferGrid(SampleSet* s, int n) {
  // Integer division rounds down: n = 3 gives 0, 33, 66, 100.
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j)
      for (int k = 0; k <= n; ++k) Offer(s, i * 100 / n, j * 100 / n, k * 100 / n);
}

void OfferNeutralCubes(SampleSet* s, int n) {
  for (int step = 0; step < 2 * n; ++step) {
    // Cubes start evenly along the grey axis, for n = 5 at 0, 10, up to 90; points above 100 are
    // left out.
    const int o = step * 100 / (2 * n);
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b)
        for (int c = 0; c < 3; ++c) {
          const int v[3] = {o + 7 * a, o + 7 * b, o + 7 * c};
          if (v[0] <= 100 && v[1] <= 100 && v[2] <= 100) Offer(s, v[0], v[1], v[2]);
        }
  }
}

// The channel gets the level, the others its complement: for n = 5, channel 0 and counters 0, 0, 0
// the level is 10 and the sample 10, 90, 90.
void OfferLattice(SampleSet* s, int n, int channel) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; i + j < n; ++j)
      for (int k = 0; i + j + k < n; ++k) {
        const int counters[3] = {i, j, k};
        double v[3];
        for (int c = 0; c < 3; ++c) {
          const int level = static_cast<int>((counters[c] + 0.5) * 100 / n);
          v[c] = c == channel ? level : 100 - level;
        }
        Offer(s, v[0], v[1], v[2]);
      }
}

}  // namespace

// An upper bound before duplicates are dropped: 5 steps and 3 lattices give 270 + 216 + 105 + 3 =
// 594. The corners are already counted in the grid.
int32_t QsaSampleSetCapacity(int16_t n, int16_t latticeCount) {
  const int32_t steps = n <= 0 ? kQsaSampleGridSteps : n;
  return 54 * steps + (steps + 1) * (steps + 1) * (steps + 1) + latticeCount * steps * (steps + 1) * (steps + 2) / 6 +
         3;
}

QsaStatus QsaBuildDeviceSampleSet(QsaMeasData** out, int16_t latticeCount, const int16_t* latticeChannels,
                                  int16_t n, bool neutralCubes) {
  if (!out) return kQsaBadArgument;
  *out = nullptr;
  const int steps = n <= 0 ? kQsaSampleGridSteps : n;
  TsmMeasData* made = TsmNewMeasData(kQsaSigCMY, QsaSampleSetCapacity(static_cast<int16_t>(steps), latticeCount), 0);
  if (!made) return kQsaOutOfMemory;
  // The count is set back to zero so that the appends fill the set from its start.
  SampleSet s{&made->base, QsaMeasDataSetCount(&made->base, 0)};
  OfferCornersAndTints(&s, steps);
  OfferGrid(&s, steps);
  if (neutralCubes) OfferNeutralCubes(&s, steps);
  for (int g = 0; g < latticeCount; ++g) OfferLattice(&s, steps, latticeChannels ? latticeChannels[g] : g);
  if (s.status != kQsaOk) {
    QsaMeasDataFree(&made->base);
    return s.status;
  }
  *out = &made->base;
  // The caller now owns the set.
  return kQsaOk;
}
