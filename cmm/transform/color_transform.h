#pragma once
// Colour transforms: a chain of ICC profiles sampled once into a table
// transform (and, for RGB matrix profiles with nothing but a matrix
// between their tone curves, or at 16 bits from a matrix or grey profile
// to Lab, a matrix-shaper transform; for 8-bit pixels of one channel a
// table of every value), then used to convert runs of pixels or lists of
// colours.
#include <cstdint>

#include "cmm/transform/lut_transform.h"

struct QsaMatrixShaper;
struct QsaSingleChannel;

struct QsaTransform {
  QsaLutTransform* lut;  // null until built
  uint32_t inputSpace;
  uint32_t outputSpace;
  QsaTransformOptions options;
  // Set when the chain is one matrix between tone curves, or a 16-bit one
  // from a matrix or grey profile to Lab: pixels and colours then go
  // through it instead of the table transform.
  QsaMatrixShaper* shaper;
  // Set for 8-bit pixels of one channel: they go through it instead.
  QsaSingleChannel* single;
};

// The transform format word: field 0 bits 0-2 and field 1 bits 7-9 (value
// + 1), field 2 bit 3 (16 bits per channel), field 3 bits 4-6 (quality),
// field 4 bits 10-11.
using QsaTransformFormat = uint32_t;
inline constexpr uint32_t kQsaFormatSixteenBit = 0x8;
inline constexpr uint32_t kQsaFormatQualityMask = 0x70;

// The geometry of a table transform, as QsaICCGetTransformSetup copies it.
struct QsaTransformSetup {
  uint16_t inputTableLength;   // low 16 bits: 256, or 0 for 65536
  uint16_t outputTableLength;  // likewise: 0
  uint16_t gridPoints;
  uint16_t bytesPerChannel;
  uint16_t fractionMask;
  uint16_t cellShift;
  uint32_t hasInputTables;
  uint32_t hasOutputTables;
  uint16_t inputChannels;
  uint16_t outputChannels;
  const uint16_t* inputTables;
  const void* outputTables;
  const uint16_t* grid;
  uint32_t nodeOffsets[kQsaLutMaxInputChannels][kQsaLutMaxGridPoints];
};

QsaTransformFormat QsaICCSetFormatField(QsaTransformFormat format, uint32_t field, uint32_t value);
// 9 for a quality above 7.
uint16_t QsaICCGridPointsForQuality(uint16_t quality, uint32_t inputSpace);

// 21002 when the world cannot be allocated; a world failure is returned
// and *out is left unwritten.
QsaStatus QsaICCCreateTransform(uint32_t inputSpace, uint32_t outputSpace, int16_t count, QsaProfileRec** profiles,
                                const int16_t* intents, QsaTransformFormat format, QsaTransform** out);
// *out is the new transform, or null after a failure.
QsaStatus QsaICCCreateTransformFromWorld(const QsaColorWorld* world, QsaTransformFormat format,
                                         QsaTransformOptions options, QsaTransform** out);
QsaStatus QsaICCCreateTransformDefault(const QsaColorWorld* world, QsaTransformFormat format, QsaTransform** out);
QsaStatus QsaICCBuildTransform(QsaTransformFormat format, const QsaColorWorld* world, QsaTransform* transform);
QsaStatus QsaICCDisposeTransform(QsaTransform* transform);  // null accepted; always 0

// 0x7fffffff for a null transform.
uint32_t QsaICCGetTransformInputSpace(const QsaTransform* transform);
uint32_t QsaICCGetTransformOutputSpace(const QsaTransform* transform);
QsaLutTransform* QsaICCGetTransformLut(const QsaTransform* transform);

// count pixels; the extras are channel values after each pixel.  2001 for
// a null transform.
QsaStatus QsaICCApplyTransform(const QsaTransform* transform, int32_t count, const void* source, void* destination,
                               int16_t sourceExtra, int16_t destinationExtra, QsaLutProgressProc progress);
// Colours of ten values in the units of the spaces, rounded to the
// transform's depth; the first failure is returned and ends the run.
QsaStatus QsaICCTransformColors(const QsaTransform* transform, const double (*source)[10], double (*destination)[10],
                                uint32_t count);
// 20003 when either pointer is null.
QsaStatus QsaICCGetTransformSetup(const QsaLutTransform* lut, QsaTransformSetup* out);
