// Scaling between doubles and 8/16-bit integers, and the ICC fixed-point
// number formats.
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"

namespace {

constexpr double kWordStep = 1.0 / 65535.0;
constexpr double kByteStep = 1.0 / 255.0;

// ((x - lo) * top) / (hi - lo) + 0.5, held to 0..top, truncated.
double ScaleToInteger(double x, double lo, double hi, double top) {
  const double v = ((x - lo) * top) / (hi - lo) + 0.5;
  if (!(v >= 0.0)) return 0.0;  // also a NaN from an empty range
  if (v > top) return top;
  return std::trunc(v);
}

}  // namespace

uint16_t QsaScaleToWord(double x, double lo, double hi) {
  return static_cast<uint16_t>(ScaleToInteger(x, lo, hi, 65535.0));
}

uint8_t QsaScaleToByte(double x, double lo, double hi) {
  return static_cast<uint8_t>(ScaleToInteger(x, lo, hi, 255.0));
}

double QsaScaleFromWord(unsigned w, double lo, double hi) { return lo + w * kWordStep * (hi - lo); }

double QsaScaleFromByte(unsigned b, double lo, double hi) { return lo + b * kByteStep * (hi - lo); }

double QsaFixed16ToDouble(uint32_t value) {
  if (value == 0) return 0.0;
  if (value == 0x10000u) return 1.0;
  const auto whole = static_cast<int16_t>(static_cast<uint16_t>(value >> 16));
  return whole + (value & 0xFFFFu) / 65536.0;
}

uint32_t QsaDoubleToFixed16(double x) {
  // The largest and smallest values the format holds; beyond them (and for
  // NaN) the result saturates instead of wrapping the integer part.
  if (std::isnan(x)) return 0;
  if (x >= 32767.0 + 65535.0 / 65536.0) return 0x7FFFFFFFu;
  if (x <= -32768.0) return 0x80000000u;
  // A value within half a step below an integer rounds up to it.
  const double whole = std::floor(x + 1.0 / 131072.0);
  const uint16_t fraction = QsaScaleToWord(x - whole, 0.0, 65535.0 / 65536.0);
  const auto high = static_cast<uint16_t>(static_cast<int32_t>(whole));
  return (static_cast<uint32_t>(high) << 16) | fraction;
}

double QsaFixed8ToDouble(uint16_t value) {
  if (value == 0) return 0.0;
  if (value == 256) return 1.0;
  return (value >> 8) + (value & 0xFFu) / 256.0;
}
