#pragma once
// Four-character colour-space codes, their channel counts, names and value
// ranges, and clipping of colours to those ranges.
#include <cstdint>

#include "framework/core/status.h"

// The first character is the most significant byte ('RGB ' is 0x52474220).
// The small numbers 1 to 8 are codes that only state a channel count.
using icColorSpaceSignature = uint32_t;

constexpr icColorSpaceSignature QsaFourCC(const char (&text)[5]) {
  return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
         (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

enum : icColorSpaceSignature {
  kQsaSigGray = QsaFourCC("GRAY"),
  kQsaSigGrayInverted = QsaFourCC("GRA`"),  // inverted-grey pixels
  kQsaSigRGB = QsaFourCC("RGB "),
  kQsaSigRGBL = QsaFourCC("RGBL"),
  kQsaSigCMY = QsaFourCC("CMY "),
  kQsaSigCMYK = QsaFourCC("CMYK"),
  kQsaSigHSV = QsaFourCC("HSV "),
  kQsaSigHLS = QsaFourCC("HLS "),
  kQsaSig2Color = QsaFourCC("2CLR"),
  kQsaSig3Color = QsaFourCC("3CLR"),
  kQsaSig4Color = QsaFourCC("4CLR"),
  kQsaSig5Color = QsaFourCC("5CLR"),
  kQsaSig6Color = QsaFourCC("6CLR"),
  kQsaSig7Color = QsaFourCC("7CLR"),
  kQsaSig8Color = QsaFourCC("8CLR"),
  kQsaSig9Color = QsaFourCC("9CLR"),
  kQsaSigAColor = QsaFourCC("ACLR"),
  kQsaSigFColor = QsaFourCC("FCLR"),
  kQsaSigMultiChannel2 = QsaFourCC("MCH2"),
  kQsaSigMultiChannel3 = QsaFourCC("MCH3"),
  kQsaSigMultiChannel4 = QsaFourCC("MCH4"),
  kQsaSigMultiChannel5 = QsaFourCC("MCH5"),
  kQsaSigMultiChannel6 = QsaFourCC("MCH6"),
  kQsaSigMultiChannel7 = QsaFourCC("MCH7"),
  kQsaSigMultiChannel8 = QsaFourCC("MCH8"),
  kQsaSigLabK = QsaFourCC("LabK"),
  kQsaSigDensity = QsaFourCC("dens"),
  kQsaSigSpectrum = QsaFourCC("spkt"),
  kQsaSigStatus = QsaFourCC("stat"),
  kQsaSigNormalized1 = QsaFourCC("nrm1"),
  kQsaSigNormalized3 = QsaFourCC("nrm3"),
  kQsaSigNormalized4 = QsaFourCC("nrm4"),
  kQsaSigYCbr = QsaFourCC("YCbr"),
  kQsaSigXYZ = QsaFourCC("XYZ "),
  kQsaSigYxy = QsaFourCC("Yxy "),
  kQsaSigLab = QsaFourCC("Lab "),
  kQsaSigLCh = QsaFourCC("LCh "),
  kQsaSigLuv = QsaFourCC("Luv "),
  kQsaSigLChu = QsaFourCC("LChu"),
  kQsaSigLabm = QsaFourCC("Labm"),
  kQsaSigLChm = QsaFourCC("LChm"),
  kQsaSigJMh = QsaFourCC("JMh2"),
  kQsaSigJab = QsaFourCC("Jab2"),
  kQsaSigRGB2 = QsaFourCC("RGB2"),
  kQsaSigLMSh = QsaFourCC("LMSh"),
  kQsaSigLMSj = QsaFourCC("LMSj"),
  kQsaSigCie1 = QsaFourCC("cie1"),
  kQsaSigQsa = QsaFourCC("Qsa "),
  kQsaSigQsax = QsaFourCC("Qsax"),
  kQsaSigLabSigned = QsaFourCC("LabS"),
};

int16_t QsaColorSpaceChannels(icColorSpaceSignature space);
double QsaColorSpaceChannelMin(icColorSpaceSignature space, int channel);
double QsaColorSpaceChannelMax(icColorSpaceSignature space, int channel);
char QsaColorSpaceChannelLetter(icColorSpaceSignature space, int channel);
bool QsaColorSpaceIsCIE(icColorSpaceSignature space);
// '2CLR' .. '9CLR' and 'ACLR' .. 'FCLR'.
bool QsaColorSpaceIsNColor(icColorSpaceSignature space);
// The n-colour code of a number of inks: 2..9 give '2CLR' .. '9CLR', 10..15
// 'ACLR' .. 'FCLR'; any other count 0.
icColorSpaceSignature QsaColorSpaceForInkCount(int count);
// 'MCH2' .. 'MCH8'.
bool QsaColorSpaceIsMultiChannel(icColorSpaceSignature space);

// Writes the four characters and a terminating zero into buffer (five
// bytes), dropping a trailing blank; a null buffer gives null.
char* QsaSignatureToString(icColorSpaceSignature space, char* buffer);
// The first four characters of text, missing ones replaced by blanks.
icColorSpaceSignature QsaStringToSignature(const char* text);

// Clamps each channel of values to its range; 'LCh ' keeps its hue and
// limits chroma so that the dominant a or b coordinate stays within ±128.
void QsaColorClip(icColorSpaceSignature space, double* values);
void QsaLChClip(double* lch);
