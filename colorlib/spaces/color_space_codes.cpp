/*
 * Answers questions about colour-space codes and clips values to the ranges of their channels.
 * Three kinds of code are told apart: the numbers 1 to 8, ink codes whose count is read from their
 * characters, and named codes found in a constant table. The channel count and range lookups have
 * a fallback for unknown codes, so they report no errors. The clipping at the end builds on those
 * lookups, except for 'LCh ', which has its own rule.
 */
#include "colorlib/spaces/color_space_codes.h"

#include <algorithm>
#include <cstring>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/tristimulus.h"

namespace {

struct Range {
  double min, max;
};

// One code of the table.  ranges[i] holds channel i; channels past the last
// given range use the last one.  A null letters string means digit names.
struct SpaceInfo {
  icColorSpaceSignature space;
  int16_t channels;
  bool cie;
  const char* letters;
  int rangeCount;
  // Holds rangeCount valid entries; the rest are zero and must not be used as ranges.
  Range ranges[4];
};

constexpr Range kPercent{0, 100};
constexpr Range kSigned{-128, 128};
constexpr Range kHue{0, 360};
// 181 is about 128 * sqrt(2), the chroma of a colour with both a and b at 128.
constexpr Range kChroma{0, 181};
constexpr Range kTristimulus{0, 199.997};

constexpr SpaceInfo kSpaces[] = {
    {kQsaSigGray, 1, false, "G", 1, {kPercent}},
    {kQsaSigGrayInverted, 1, false, nullptr, 1, {kPercent}},
    {kQsaSigRGB, 3, false, "RGB", 1, {{0, 255}}},
    {kQsaSigRGBL, 3, false, nullptr, 1, {{0, 255}}},
    {kQsaSigCMY, 3, false, "CMY", 1, {kPercent}},
    {kQsaSigCMYK, 4, false, "CMYK", 1, {kPercent}},
    {kQsaSigHSV, 3, false, "Hsv", 2, {kHue, kPercent}},
    {kQsaSigHLS, 3, false, "Hls", 2, {kHue, kPercent}},
    {kQsaSigLabK, 4, false, "LabK", 4, {kPercent, kSigned, kSigned, {-128, 100}}},
    {kQsaSigDensity, 4, false, nullptr, 1, {{0, 4}}},
    {kQsaSigSpectrum, 36, false, nullptr, 1, {{0, 200}}},
    {kQsaSigStatus, 4, false, nullptr, 1, {kPercent}},
    {kQsaSigNormalized1, 1, false, nullptr, 1, {{0, 1}}},
    {kQsaSigNormalized3, 3, false, nullptr, 1, {{0, 1}}},
    {kQsaSigNormalized4, 4, false, nullptr, 1, {{0, 1}}},
    {kQsaSigYCbr, 3, false, "Ybr", 1, {kPercent}},
    {kQsaSigXYZ, 3, true, "XYZ", 1, {kTristimulus}},
    {kQsaSigYxy, 3, true, "Yxy", 2, {kTristimulus, {0, 1}}},
    {kQsaSigLab, 3, true, "Lab", 2, {kPercent, kSigned}},
    {kQsaSigLCh, 3, true, "LCh", 3, {kPercent, kChroma, kHue}},
    {kQsaSigLuv, 3, true, "Luv", 2, {kPercent, kSigned}},
    {kQsaSigLChu, 3, true, nullptr, 3, {kPercent, kChroma, kHue}},
    {kQsaSigLabm, 3, true, nullptr, 2, {{0, 112.22}, kSigned}},
    {kQsaSigLChm, 3, true, nullptr, 3, {{0, 112.22}, kChroma, kHue}},
    {kQsaSigJMh, 3, true, "JMh", 3, {kPercent, kChroma, kHue}},
    {kQsaSigJab, 3, true, "Jab", 2, {kPercent, kSigned}},
    {kQsaSigRGB2, 3, true, "RGB", 1, {kPercent}},
    {kQsaSigLMSh, 3, true, nullptr, 1, {kPercent}},
    {kQsaSigLMSj, 3, true, nullptr, 1, {kPercent}},
    {kQsaSigCie1, 3, true, nullptr, 1, {kPercent}},
    {kQsaSigQsa, 3, true, nullptr, 2, {kPercent, kSigned}},
    {kQsaSigQsax, 3, true, nullptr, 1, {kTristimulus}},
    {kQsaSigLabSigned, 3, false, nullptr, 1, {kPercent}},
};

bool IsCountCode(icColorSpaceSignature space) { return space >= 1 && space <= 8; }

// Channel count of an n-colour or multichannel code, 0 for any other code.
int InkCodeChannels(icColorSpaceSignature space) {
  // The mask leaves out the first character, which carries the count in hexadecimal style: 'ACLR'
  // gives 10 and 'FCLR' 15. '0CLR' and '1CLR' match the mask but fall through to 0.
  if ((space & 0x00FFFFFFu) == (QsaFourCC("0CLR") & 0x00FFFFFFu)) {
    char c = char(space >> 24);
    if (c >= '2' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  }
  if ((space & 0xFFFFFF00u) == (QsaFourCC("MCH0") & 0xFFFFFF00u)) {
    char c = char(space & 0xFF);
    if (c >= '2' && c <= '8') return c - '0';
  }
  return 0;
}

// The result points into the constant table, so it stays valid; null means the code is not listed,
// which includes the ink and count codes.
const SpaceInfo* Find(icColorSpaceSignature space) {
  for (const SpaceInfo& info : kSpaces)
    if (info.space == space) return &info;
  return nullptr;
}

Range ChannelRange(icColorSpaceSignature space, int channel) {
  // Count codes say nothing about units, so their channels are left practically unbounded.
  if (IsCountCode(space)) return {-kQsaInfinite, kQsaInfinite};
  const SpaceInfo* info = Find(space);
  if (!info) return kPercent;
  // The index is held within the given ranges. Lab lists two, so channels 1 and 2 both use the
  // second, -128 to 128; a negative channel uses the first.
  return info->ranges[std::min(std::max(channel, 0), info->rangeCount - 1)];
}

// Channels 0 to 8 give '1' to '9' and 9 to 15 give 'A' to 'G'. The double modulo wraps negative
// numbers too, so -1 becomes 15.
char DigitLetter(int channel) {
  int i = ((channel % 16) + 16) % 16;
  return i <= 8 ? char('1' + i) : char('A' + i - 9);
}

}  // namespace

int16_t QsaColorSpaceChannels(icColorSpaceSignature space) {
  if (IsCountCode(space)) return int16_t(space);
  if (int n = InkCodeChannels(space)) return int16_t(n);
  const SpaceInfo* info = Find(space);
  // Unknown codes count as three channels.
  return info ? info->channels : 3;
}

double QsaColorSpaceChannelMin(icColorSpaceSignature space, int channel) {
  return ChannelRange(space, channel).min;
}

double QsaColorSpaceChannelMax(icColorSpaceSignature space, int channel) {
  return ChannelRange(space, channel).max;
}

char QsaColorSpaceChannelLetter(icColorSpaceSignature space, int channel) {
  const SpaceInfo* info = Find(space);
  // A channel beyond the letters falls back to a digit, so channel 4 of CMYK is named '5'.
  if (info && info->letters && channel >= 0 && channel < int(std::strlen(info->letters)))
    return info->letters[channel];
  return DigitLetter(channel);
}

bool QsaColorSpaceIsCIE(icColorSpaceSignature space) {
  const SpaceInfo* info = Find(space);
  return info && info->cie;
}

bool QsaColorSpaceIsNColor(icColorSpaceSignature space) {
  // Both ink families yield a count, and the first character separates them: 'M' occurs only in
  // the 'MCHn' codes.
  return InkCodeChannels(space) != 0 && char(space >> 24) != 'M';
}

bool QsaColorSpaceIsMultiChannel(icColorSpaceSignature space) {
  return InkCodeChannels(space) != 0 && char(space >> 24) == 'M';
}

icColorSpaceSignature QsaColorSpaceForInkCount(int count) {
  if (count < 2 || count > 15) return 0;
  const char digit = count < 10 ? char('0' + count) : char('A' + count - 10);
  const char code[5] = {digit, 'C', 'L', 'R', 0};
  return QsaStringToSignature(code);
}

char* QsaSignatureToString(icColorSpaceSignature space, char* buffer) {
  if (!buffer) return nullptr;
  for (int i = 0; i < 4; ++i) buffer[i] = char(space >> (24 - 8 * i));
  buffer[4] = 0;
  // Only the last character is checked, so 'Lab ' becomes "Lab" while blanks further forward stay.
  if (buffer[3] == ' ') buffer[3] = 0;
  return buffer;
}

icColorSpaceSignature QsaStringToSignature(const char* text) {
  icColorSpaceSignature space = 0;
  // Once the end is seen, text is not read again, so short strings are never overrun. A null text
  // gives four blanks.
  bool ended = !text;
  for (int i = 0; i < 4; ++i) {
    if (!ended && text[i] == 0) ended = true;
    space = (space << 8) | uint8_t(ended ? ' ' : text[i]);
  }
  return space;
}

void QsaLChClip(double* lch) {
  double l = std::min(100.0, std::max(0.0, lch[0]));
  double c = std::min(181.0, std::max(0.0, lch[1]));
  double h = lch[2];
  // Wraps by a single turn, so a hue outside -360 to 720 does not end up in 0 to 360.
  if (h < 0)
    h += 360;
  else if (h >= 360)
    h -= 360;
  double lab[3];
  QsaCHToAB(c, h, &lab[1], &lab[2]);
  double a = lab[1], b = lab[2];
  double limit = 128;
  // Each quarter of the hue circle has one dominant coordinate, and limit is the chroma at which
  // it reaches 128. At hue 0 and chroma 150, a is 150 and the limit 128 * 150 / 150 = 128. The
  // tests against 0 avoid a division by 0 for neutrals, which keep the starting limit.
  if (a != 0 && (h >= 315 || h < 45))
    limit = 128 * c / a;
  else if (b != 0 && h >= 45 && h < 135)
    limit = 128 * c / b;
  else if (a != 0 && h >= 135 && h < 225)
    limit = -128 * c / a;
  else if (b != 0 && h >= 225 && h < 315)
    limit = -128 * c / b;
  lch[0] = l;
  lch[1] = std::min(limit, c);
  lch[2] = h;
}

// values must hold as many entries as the code has channels, 36 for 'spkt'. Hues of spaces other
// than 'LCh ' are clamped, not wrapped: 370 in 'LChu' becomes 360.
void QsaColorClip(icColorSpaceSignature space, double* values) {
  if (space == kQsaSigLCh) {
    QsaLChClip(values);
    return;
  }
  int n = QsaColorSpaceChannels(space);
  for (int i = 0; i < n; ++i) {
    Range r = ChannelRange(space, i);
    values[i] = std::min(r.max, std::max(r.min, values[i]));
  }
}
