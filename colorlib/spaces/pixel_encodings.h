#pragma once
// Integer encodings of one colour (8 and 16 bits per channel) and in-place
// conversions of pixel rows between the encodings of image files (inverted
// grey, signed Lab, CMYK with inverted extra inks) and the internal ones.
// Colours are up to ten doubles in the units of their space.  Every
// function returns 0.
#include <cstdint>

#include "colorlib/spaces/color_space_codes.h"

QsaStatus QsaColorToBytes(icColorSpaceSignature space, const double* values, uint8_t* bytes);
QsaStatus QsaColorFromBytes(icColorSpaceSignature space, const uint8_t* bytes, double* values);
// 16-bit pixels: CMYK and RGB scale linearly, Lab as in the 8-bit encoding.
QsaStatus QsaColorToPixelWords(icColorSpaceSignature space, const double* values, uint16_t* words);
QsaStatus QsaColorFromPixelWords(icColorSpaceSignature space, const uint16_t* words, double* values);
// 16-bit values over the channel ranges, Lab with a and b over -128..127.
QsaStatus QsaColorToWords(icColorSpaceSignature space, const double* values, uint16_t* words);
QsaStatus QsaColorFromWords(icColorSpaceSignature space, const uint16_t* words, double* values);
// The 16-bit Lab encoding of ICC profiles: L = 100 on 0xFF00, a = b = 0 on 0x8000.
QsaStatus QsaColorToICCWords(icColorSpaceSignature space, const double* values, uint16_t* words);
QsaStatus QsaColorFromICCWords(icColorSpaceSignature space, const uint16_t* words, double* values);
// 16-bit values over the channel ranges of every space (Lab: L* 0..100, a*
// and b* -128..128), and the inverse: each value linear over its channel's
// range, word 0 the lower and 65535 the upper bound, not clamped.  Only the
// space's channels are read and written.
QsaStatus QsaColorChannelsToWords(icColorSpaceSignature space, const double* values, uint16_t* words);
QsaStatus QsaColorChannelsFromWords(icColorSpaceSignature space, const uint16_t* words, double* values);

// Pixel rows: count pixels of the space's channels followed by extra values
// of the same width.  src and dst may be the same buffer.
QsaStatus QsaPixelsInvert8(icColorSpaceSignature space, int32_t count, const uint8_t* src, uint8_t* dst,
                           int32_t extra);
QsaStatus QsaPixelsConvertEncodingMulti8(icColorSpaceSignature space, int32_t count, const uint8_t* src,
                                         uint8_t* dst, int32_t extra);
QsaStatus QsaPixelsConvertEncoding8(icColorSpaceSignature space, int32_t count, const uint8_t* src,
                                    uint8_t* dst, int32_t extra);
QsaStatus QsaPixelsConvertEncoding16(icColorSpaceSignature space, int32_t count, const uint16_t* src,
                                     uint16_t* dst, int32_t extra);
