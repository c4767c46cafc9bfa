/*
 * Packs the channels of one colour into bytes or 16-bit words, unpacks them, and converts whole
 * pixel rows between integer encodings. The word functions mostly share ToScaledWords and
 * FromScaledWords and differ in the upper bounds they pass for Lab; CMYK and RGB pixels have
 * truncating paths of their own. The row functions either run a per-channel rule through
 * ConvertRow or fall back to CopyRow. An encode and its decode must use the same bounds, or values
 * shift on a round trip.
 */
#include "colorlib/spaces/pixel_encodings.h"

#include <algorithm>
#include <cstring>

#include "colorlib/numeric/numeric_kernel.h"

namespace {

// The byte and word encodings of Lab: a and b over -128..127.
constexpr double kLabAbMax = 127;
// The ICC 16-bit Lab encoding.
constexpr double kIccLMax = 100.390625;  // 100·65535/65280
// With -128 as the lower bound, word 0x8000 decodes to 32768 / 65535 * 255.996 - 128, about
// -0.00005, which puts neutral on 0x8000.
constexpr double kIccAbMax = 127.996;
// The double just above 2.55, so that 100 % encodes as 255.
constexpr double kPercentToByte = 2.5500000000000003;
constexpr double kInverse255 = 0.00392156862745098;

bool IsRGB(icColorSpaceSignature space) { return space == kQsaSigRGB || space == kQsaSigRGBL; }

struct Bounds {
  double lo, hi;
};

// Channel i's range; Lab takes the given lightness and a, b maxima.
Bounds ChannelBounds(icColorSpaceSignature space, int i, double labLMax, double labAbMax) {
  // Only Lab uses the two maxima passed in; every other space takes its range from the channel
  // tables, so the callers' choice of maxima does not affect it.
  if (space == kQsaSigLab) return i == 0 ? Bounds{0, labLMax} : Bounds{-128, labAbMax};
  return {QsaColorSpaceChannelMin(space, i), QsaColorSpaceChannelMax(space, i)};
}

// Clamped to 0..max and truncated towards zero.
unsigned HeldAndTruncated(double v, double max) { return unsigned(std::min(max, std::max(0.0, v))); }

QsaStatus ToScaledWords(icColorSpaceSignature space, const double* values, uint16_t* words, double lMax,
                        double abMax) {
  int n = QsaColorSpaceChannels(space);
  for (int i = 0; i < n; ++i) {
    Bounds b = ChannelBounds(space, i, lMax, abMax);
    words[i] = QsaScaleToWord(values[i], b.lo, b.hi);
  }
  return kQsaOk;
}

QsaStatus FromScaledWords(icColorSpaceSignature space, const uint16_t* words, double* values, double lMax,
                          double abMax) {
  int n = QsaColorSpaceChannels(space);
  for (int i = 0; i < n; ++i) {
    Bounds b = ChannelBounds(space, i, lMax, abMax);
    values[i] = QsaScaleFromWord(words[i], b.lo, b.hi);
  }
  return kQsaOk;
}

template <typename T>
void CopyRow(const T* src, T* dst, int32_t count, int32_t perPixel) {
  // The tests for positive sizes come before the casts, since a negative count would turn into a
  // huge size_t. memmove allows the two rows to overlap.
  if (src != dst && count > 0 && perPixel > 0) std::memmove(dst, src, size_t(count) * size_t(perPixel) * sizeof(T));
}

// Applies convert(channel, value) to the channel values of each pixel and
// copies the extra values.
template <typename T, typename Convert>
void ConvertRow(int32_t count, int channels, int32_t extra, const T* src, T* dst, Convert convert) {
  // Each value is read before the same position is written, and both pointers advance together, so
  // a row can be converted in place.
  for (int32_t p = 0; p < count; ++p) {
    for (int i = 0; i < channels; ++i) *dst++ = T(convert(i, *src++));
    for (int32_t e = 0; e < extra; ++e) *dst++ = *src++;
  }
}

// Returns true when the space has a rule of its own and the row is done, extra values included. On
// false nothing has been written and the caller has to copy the row.
bool ConvertSpecial8(icColorSpaceSignature space, int32_t count, const uint8_t* src, uint8_t* dst,
                     int32_t extra) {
  if (space == kQsaSigGrayInverted) {
    ConvertRow(count, 1, extra, src, dst, [](int, unsigned v) { return 255 - v; });
    return true;
  }
  if (space == kQsaSigLabSigned) {
    // Moves a and b from two's complement to an offset of 128: byte 0x80 (-128) becomes 0, 0
    // becomes 128 and 0x7F becomes 255. The mask drops the borrow of the unsigned subtraction.
    ConvertRow(count, 3, extra, src, dst, [](int i, unsigned v) { return i == 0 ? v : (v - 128) & 0xFF; });
    return true;
  }
  return false;
}

}  // namespace

QsaStatus QsaColorToBytes(icColorSpaceSignature space, const double* values, uint8_t* bytes) {
  int n = QsaColorSpaceChannels(space);
  for (int i = 0; i < n; ++i) {
    if (space == kQsaSigCMYK) {
      // Truncation makes 50 % come out as 127, from 127.5. Values outside 0..100 are held at the
      // ends before the cast, which would be undefined for a negative or too large double.
      bytes[i] = uint8_t(HeldAndTruncated(values[i] * kPercentToByte, 255));
    } else if (IsRGB(space)) {
      bytes[i] = uint8_t(HeldAndTruncated(values[i], 255));
    } else {
      // The range -128..127 spans 255 units, as many as a byte has steps, so whole a and b values
      // fall on whole bytes.
      Bounds b = ChannelBounds(space, i, 100, kLabAbMax);
      bytes[i] = QsaScaleToByte(values[i], b.lo, b.hi);
    }
  }
  return kQsaOk;
}

QsaStatus QsaColorFromBytes(icColorSpaceSignature space, const uint8_t* bytes, double* values) {
  int n = QsaColorSpaceChannels(space);
  for (int i = 0; i < n; ++i) {
    if (space == kQsaSigCMYK) {
      values[i] = bytes[i] * kInverse255 * 100;
    } else if (IsRGB(space)) {
      values[i] = bytes[i];  // exact, so that the truncating encode gives the byte back
    } else {
      Bounds b = ChannelBounds(space, i, 100, kLabAbMax);
      values[i] = QsaScaleFromByte(bytes[i], b.lo, b.hi);
    }
  }
  return kQsaOk;
}

QsaStatus QsaColorToPixelWords(icColorSpaceSignature space, const double* values, uint16_t* words) {
  if (space != kQsaSigCMYK && !IsRGB(space)) return ToScaledWords(space, values, words, 100, kLabAbMax);
  // The factors are 65535 / 100 and 65535 / 255. Factor 257 repeats an RGB byte value in both
  // halves of the word: 128 becomes 32896, which is 0x8080.
  double factor = space == kQsaSigCMYK ? 655.35 : 257;
  int n = QsaColorSpaceChannels(space);
  for (int i = 0; i < n; ++i) words[i] = uint16_t(HeldAndTruncated(values[i] * factor, 65535));
  return kQsaOk;
}

QsaStatus QsaColorFromPixelWords(icColorSpaceSignature space, const uint16_t* words, double* values) {
  if (space != kQsaSigCMYK && !IsRGB(space)) return FromScaledWords(space, words, values, 100, kLabAbMax);
  double max = space == kQsaSigCMYK ? 100 : 255;
  int n = QsaColorSpaceChannels(space);
  for (int i = 0; i < n; ++i) values[i] = words[i] / 65535.0 * max;
  return kQsaOk;
}

// Unlike QsaColorToPixelWords, CMYK and RGB get no truncating path here; they are scaled over
// their channel ranges like the other spaces.
QsaStatus QsaColorToWords(icColorSpaceSignature space, const double* values, uint16_t* words) {
  return ToScaledWords(space, values, words, 100, kLabAbMax);
}

QsaStatus QsaColorFromWords(icColorSpaceSignature space, const uint16_t* words, double* values) {
  return FromScaledWords(space, words, values, 100, kLabAbMax);
}

QsaStatus QsaColorToICCWords(icColorSpaceSignature space, const double* values, uint16_t* words) {
  return ToScaledWords(space, values, words, kIccLMax, kIccAbMax);
}

QsaStatus QsaColorFromICCWords(icColorSpaceSignature space, const uint16_t* words, double* values) {
  return FromScaledWords(space, words, values, kIccLMax, kIccAbMax);
}

// With 128 as the upper bound the a and b range is symmetric, so 0 falls at 32767.5, halfway
// between two words. These words are therefore not interchangeable with those of QsaColorToWords,
// where the bound is 127.
QsaStatus QsaColorChannelsToWords(icColorSpaceSignature space, const double* values, uint16_t* words) {
  return ToScaledWords(space, values, words, 100, 128);
}

QsaStatus QsaColorChannelsFromWords(icColorSpaceSignature space, const uint16_t* words, double* values) {
  return FromScaledWords(space, words, values, 100, 128);
}

QsaStatus QsaPixelsInvert8(icColorSpaceSignature space, int32_t count, const uint8_t* src, uint8_t* dst,
                           int32_t extra) {
  if (space == kQsaSigRGB) {
    CopyRow(src, dst, count, 3 + extra);
    return kQsaOk;
  }
  int n = QsaColorSpaceChannels(space);
  for (int32_t p = 0; p < count; ++p) {
    for (int i = 0; i < n; ++i) *dst++ = uint8_t(255 - *src++);
    src += extra;
    dst += extra;
  }
  return kQsaOk;
}

QsaStatus QsaPixelsConvertEncodingMulti8(icColorSpaceSignature space, int32_t count, const uint8_t* src,
                                         uint8_t* dst, int32_t extra) {
  int n = QsaColorSpaceChannels(space);
  if (QsaColorSpaceIsNColor(space) && n >= 5 && n <= 10) {
    // The first four channels pass through unchanged and only the inks from the fifth on are
    // inverted, so the rule is its own inverse.
    ConvertRow(count, n, extra, src, dst, [](int i, unsigned v) { return i < 4 ? v : 255 - v; });
    return kQsaOk;
  }
  if (!ConvertSpecial8(space, count, src, dst, extra)) CopyRow(src, dst, count, n + extra);
  return kQsaOk;
}

QsaStatus QsaPixelsConvertEncoding8(icColorSpaceSignature space, int32_t count, const uint8_t* src,
                                    uint8_t* dst, int32_t extra) {
  if (!ConvertSpecial8(space, count, src, dst, extra))
    CopyRow(src, dst, count, QsaColorSpaceChannels(space) + extra);
  return kQsaOk;
}

QsaStatus QsaPixelsConvertEncoding16(icColorSpaceSignature space, int32_t count, const uint16_t* src,
                                     uint16_t* dst, int32_t extra) {
  if (space == kQsaSigGrayInverted) {
    ConvertRow(count, 1, extra, src, dst, [](int, unsigned v) { return 65535 - v; });
  } else if (space == kQsaSigLabSigned) {
    // Lightness 0..65535 onto the ICC range 0..65280; a and b from signed.
    ConvertRow(count, 3, extra, src, dst, [](int i, unsigned v) {
      // Subtracts about v / 257 from the lightness: for 65535 the shifted term is 255, leaving
      // 65280, and 0 stays 0. The product stays below 2^24, so it cannot overflow. For a and b,
      // signed 0 becomes 0x8000 and 0x8000 (-32768) becomes 0.
      return i == 0 ? v - ((v * 255 + 256) >> 16) : (v - 0x8000) & 0xFFFF;
    });
  } else {
    CopyRow(src, dst, count, QsaColorSpaceChannels(space) + extra);
  }
  return kQsaOk;
}
