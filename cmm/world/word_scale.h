#pragma once
// The 16-bit words of one colour space as values and back, as
// QsaColorFromWords and QsaColorToWords give them, with the channel ranges
// looked up once for many colours (a transform converts the words between
// the steps of its chain at every grid node).
#include <algorithm>
#include <cstdint>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_space_codes.h"

// QsaScaleToWord and QsaScaleFromWord with the same operations, inline:
// the chain converts words at every node of a transform's grid.
inline uint16_t QsaWordOf(double x, double lo, double hi) {
  const double v = ((x - lo) * 65535.0) / (hi - lo) + 0.5;
  if (!(v >= 0.0)) return 0;  // also a NaN
  if (v > 65535.0) return 65535;
  return uint16_t(v);
}
inline double QsaValueOfWord(unsigned w, double lo, double hi) { return lo + w * (1.0 / 65535.0) * (hi - lo); }

class QsaWordScale {
 public:
  static constexpr int kMaxChannels = 10;

  explicit QsaWordScale(uint32_t space) {
    channels_ = std::clamp(int(QsaColorSpaceChannels(space)), 0, kMaxChannels);
    for (int i = 0; i < channels_; ++i) {
      // The word encoding of Lab spans L 0..100 and a, b -128..127.
      if (space == kQsaSigLab) {
        lo_[i] = i == 0 ? 0 : -128;
        hi_[i] = i == 0 ? 100 : 127;
      } else {
        lo_[i] = QsaColorSpaceChannelMin(space, i);
        hi_[i] = QsaColorSpaceChannelMax(space, i);
      }
    }
  }
  // The scale of Lab or XYZ, made once; null for any other space.
  static const QsaWordScale* OfConnectionSpace(uint32_t space) {
    static const QsaWordScale lab(kQsaSigLab), xyz(kQsaSigXYZ);
    return space == kQsaSigLab ? &lab : space == kQsaSigXYZ ? &xyz : nullptr;
  }
  void FromWords(const uint16_t* words, double* values) const {
    for (int i = 0; i < channels_; ++i) values[i] = QsaValueOfWord(words[i], lo_[i], hi_[i]);
  }
  void ToWords(const double* values, uint16_t* words) const {
    for (int i = 0; i < channels_; ++i) words[i] = QsaWordOf(values[i], lo_[i], hi_[i]);
  }

 private:
  int channels_ = 0;
  double lo_[kMaxChannels] = {}, hi_[kMaxChannels] = {};
};
