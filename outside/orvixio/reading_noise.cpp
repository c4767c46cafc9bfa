/*
 * Scatters a reading with a sigma built from a proportional and a dark part, and picks the
 * integration time that scales it.
 */
#include "outside/orvixio/reading_noise.h"

#include <algorithm>
#include <cmath>

ReadingNoise::ReadingNoise(const StatedRepeatability& stated, uint32_t seed, bool on)
    : stated_(stated), generator_(seed), on_(on) {}

double ReadingNoise::Read(double value, double seconds) {
  if (!on_) return value;
  const double time = seconds > 0 ? seconds : stated_.seconds;
  const double share = stated_.relative * value;
  // With 0.004 for both parts, a reading of 100 gets sigma 0.4 at the stated time and 0.2 at four
  // times it.
  const double sigma = std::sqrt(share * share + stated_.floor * stated_.floor) * std::sqrt(stated_.seconds / time);
  return value + sigma * normal_(generator_);
}

StatedRepeatability DisplayColorimeterRepeatability(bool lightVariant) {
  return lightVariant ? StatedRepeatability{0.008, 0.010, 0.5} : StatedRepeatability{0.004, 0.004, 0.5};
}

double DisplayIntegrationSeconds(const StatedRepeatability& stated, double luminance) {
  // At 10 cd/m2 the factor is 4, so 0.5 s becomes 2 s; the tiny minimum avoids dividing by zero.
  return stated.seconds * std::clamp(40.0 / std::max(luminance, 1e-6), 1.0, 8.0);
}
