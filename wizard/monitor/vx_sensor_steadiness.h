#pragma once
// Whether the instrument hanging in the projector's positioning picture
// rests.  Each reading gives the red and blue drive values under the
// instrument, and they scatter as the readings do: most where the
// channel read is dark or the others are bright (the logo's green in the
// picture's middle), up to several drive levels with a light display
// colorimeter.  So a hanging instrument rests once its last few positions
// all lie near their mean, and that mean is its place; a hand that moves
// it starts the count anew.  After too many readings without a rest it is
// not found.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

class TVxSensorSteadiness {
 public:
  enum Verdict : int32_t { kLooking, kResting, kNeverResting };
  // So many positions in a row, each within so many drive levels (of
  // 255, a sixteenth of the picture) of their mean in red and in blue,
  // make a rest; after so many readings without one there is none.
  static constexpr int32_t kRestingReadings = 5, kMostReadings = 600;
  static constexpr double kRestingLevels = 16.0;

  // Notes the position of a reading (drive values 0 .. 255); the verdict
  // with it.
  Verdict Note(double red, double blue) {
    red_[size_t(readings_ % kRestingReadings)] = red;
    blue_[size_t(readings_ % kRestingReadings)] = blue;
    ++readings_;
    if (Resting()) return kResting;
    return readings_ >= kMostReadings ? kNeverResting : kLooking;
  }
  // The mean of the last positions (up to kRestingReadings); false before
  // the first.
  bool Place(double* red, double* blue) const {
    const int32_t count = std::min(readings_, kRestingReadings);
    if (count == 0) return false;
    double sumRed = 0, sumBlue = 0;
    for (int32_t i = 0; i < count; ++i) {
      sumRed += red_[size_t(i)];
      sumBlue += blue_[size_t(i)];
    }
    *red = sumRed / count;
    *blue = sumBlue / count;
    return true;
  }
  int32_t Readings() const { return readings_; }

 private:
  bool Resting() const {
    double red = 0, blue = 0;
    if (readings_ < kRestingReadings || !Place(&red, &blue)) return false;
    for (int32_t i = 0; i < kRestingReadings; ++i)
      if (std::fabs(red_[size_t(i)] - red) > kRestingLevels || std::fabs(blue_[size_t(i)] - blue) > kRestingLevels)
        return false;
    return true;
  }

  std::array<double, kRestingReadings> red_{}, blue_{};
  int32_t readings_ = 0;
};
