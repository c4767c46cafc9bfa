#pragma once
// The 16-bit words of one colour space as values and back, as
// QsaColorFromWords and QsaColorToWords give them, with the channel ranges
// looked up once for many colours (a transform converts the words between
// the steps of its chain at every grid node).
#include <algorithm>
#include <cstdint>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_space_codes.h"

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
  void FromWords(const uint16_t* words, double* values) const {
    for (int i = 0; i < channels_; ++i) values[i] = QsaScaleFromWord(words[i], lo_[i], hi_[i]);
  }
  void ToWords(const double* values, uint16_t* words) const {
    for (int i = 0; i < channels_; ++i) words[i] = QsaScaleToWord(values[i], lo_[i], hi_[i]);
  }

 private:
  int channels_ = 0;
  double lo_[kMaxChannels] = {}, hi_[kMaxChannels] = {};
};
