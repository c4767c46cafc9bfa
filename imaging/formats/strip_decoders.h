#pragma once
// The TIFF strip decoders: LZW as TIFF defines it (9 to 12-bit codes, most
// significant bit first, the width growing one code early), optionally
// followed by undoing horizontal differencing, and PackBits.  Both pull
// compressed bytes from the file's stream (their bits reversed first where
// the file stores the lowest bit first) and are reset for every strip.
// A failing or short read ends the strip; the caller sees fewer bytes.
#include <cstdint>

#include "framework/platform/special_file.h"

struct QsaTiffImage;

struct QsaLzwDecoder {
  TFile* stream;
  uint32_t bytesLeft;
  uint32_t stripByteCount;
  uint64_t byteTotal;  // decoded bytes of the strip so far
  int32_t predictor;   // horizontal differencing to undo
  uint32_t width;
  int32_t samplesPerPixel;
  int32_t bytesPerSample;  // 1, or 2 for 16-bit samples
  int32_t littleEndian;    // byte order of 16-bit samples in the file
  int32_t reverseBits;     // FillOrder 2: each byte's bits the other way round
  uint8_t previousPixel[64];
  uint8_t window[516];  // two bytes kept from the last fill, then up to 512 new ones
  int32_t fillIndex;
  int32_t bitCount;
  int32_t bitPosition;
  int32_t exhausted;
  uint16_t clearCode;
  uint16_t endCode;
  int32_t codeWidth;
  uint16_t codeMask;
  uint16_t nextCode;
  int32_t firstCode;
  uint16_t previousCode;
  uint8_t firstChar;
  uint16_t* prefix;  // 4096 entries
  uint8_t* suffix;   // 4096 entries
  uint8_t* stack;    // 4096 entries
  int32_t stackTop;
  int32_t endFlag;
};

struct QsaPackBitsDecoder {
  TFile* stream;
  uint32_t bytesLeft;
  uint32_t stripByteCount;
  uint32_t width;
  int32_t samplesPerPixel;
  int32_t reverseBits;  // FillOrder 2: each byte's bits the other way round
  int32_t endFlag;
  uint8_t input[4096];
  uint32_t fill;
  uint32_t readIndex;
  int32_t runCounter;
  int8_t runHeader;  // -128: no run active
  uint8_t repeatByte;
};

// Null when memory runs out.
QsaLzwDecoder* QsaLzwNew(const QsaTiffImage* image);
void QsaLzwStartStrip(QsaLzwDecoder* decoder, uint32_t byteCount);
void QsaLzwReset(QsaLzwDecoder* decoder);
uint16_t QsaLzwGetCode(QsaLzwDecoder* decoder);
uint8_t QsaLzwNextByte(QsaLzwDecoder* decoder);
// *produced: room on entry, bytes delivered on return (whole pixels);
// *consumed: the strip's byte count once its end was met, else 0.
QsaStatus QsaLzwDecodeStrip(QsaLzwDecoder* decoder, uint32_t* consumed, uint32_t* produced, uint8_t* buffer);
void QsaLzwFree(QsaLzwDecoder* decoder);

QsaPackBitsDecoder* QsaPackBitsNew(const QsaTiffImage* image);
void QsaPackBitsStartStrip(QsaPackBitsDecoder* decoder, uint32_t byteCount);
bool QsaPackBitsFill(QsaPackBitsDecoder* decoder);
uint8_t QsaPackBitsNextLiteral(QsaPackBitsDecoder* decoder);
uint8_t QsaPackBitsNextByte(QsaPackBitsDecoder* decoder);
QsaStatus QsaPackBitsDecodeStrip(QsaPackBitsDecoder* decoder, uint32_t* consumed, uint32_t* produced,
                                 uint8_t* buffer);
