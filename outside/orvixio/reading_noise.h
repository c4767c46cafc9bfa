#pragma once
// The scatter of a simulated instrument's repeated readings as its maker
// states it: one sigma as a share of the reading and one sigma in the
// dark, both for a stated integration time; a longer integration shrinks
// both with its square root, so low light scatters more unless the
// instrument integrates longer.  Seeded; off, a reading is exact.
#include <cstdint>
#include <random>

struct StatedRepeatability {
  double relative = 0;  // 1 sigma as a share of the reading
  double floor = 0;     // 1 sigma in the reading's units with no light
  double seconds = 1;   // the integration time both are stated for
};

class ReadingNoise {
 public:
  ReadingNoise(const StatedRepeatability& stated, uint32_t seed, bool on);
  // The value read after integrating for `seconds` (0: the stated time).
  double Read(double value, double seconds = 0);
  bool On() const { return on_; }

 private:
  StatedRepeatability stated_;
  std::mt19937 generator_;
  std::normal_distribution<double> normal_{0.0, 1.0};
  bool on_;
};

// Display colorimeters as their makers state them (light in cd/m2): the
// standard one and its light variant.  They integrate longer in low light:
// from the stated time at 40 cd/m2 and above to eight times it.
StatedRepeatability DisplayColorimeterRepeatability(bool lightVariant);
double DisplayIntegrationSeconds(const StatedRepeatability& stated, double luminance);
