#pragma once
// The gamut compressor: a device gamut (a colour data set and its search
// structure) into which colours are brought by scaling chroma, pulling
// lightness towards the middle of the gamut and turning hue by a fixed
// correction table.  Colours are arrays of ten channel values of which
// three are used.
#include <cstdint>

#include "colorlib/measure/meas_data.h"
#include "engine/gamut/point_set_ops.h"

struct QsaGamutCompressor {
  int16_t mode;
  double strictness;     // s of the lightness pull
  double hueCorrection;  // factor of the hue-correction table
  double tolerance;      // largest squared distance that counts as inside
  double darkAnchor[kQsaColorValues];
  double lightAnchor[kQsaColorValues];
  QsaMeasData* gamut;       // owned copy in the working space
  TsmGamutSearch* search;   // owned
  icColorSpaceSignature workingSpace;
  QsaMeasData* source;      // owned copy of the set the gamut was made from
  QsaStatus gamutStatus;    // status of making the gamut from the source
};

// Hue shift in degrees of the correction table at hue h.
double QsaHueCorrectionShift(double h);

// 20003 for a null out pointer, 21002 without memory.
QsaStatus QsaGamutCompressorCreate(QsaGamutCompressor** out);
// Rebuilds the compressor over a copy of the gamut set (null: no gamut) in
// the working space; the status of the conversion (nothing for a null
// compressor).  A set with the same colour space, values and corners as the
// last one, in the same working space, keeps the thinned gamut already made.
QsaStatus QsaGamutCompressorSetup(QsaGamutCompressor* c, int16_t mode, double strictness, const QsaMeasData* gamut,
                                  icColorSpaceSignature working);
// Strictness 1.0 when flag is 0, else 0.0.
QsaStatus QsaGamutCompressorSetupSimple(QsaGamutCompressor* c, int16_t mode, int flag, const QsaMeasData* gamut,
                                        icColorSpaceSignature working);
void QsaGamutCompressorSetParams(QsaGamutCompressor* c, double hueCorrection, double tolerance);
void QsaGamutCompressorClear(QsaGamutCompressor* c);
void QsaGamutCompressorFree(QsaGamutCompressor* c);

// Compression x in [0, 1] (1 unchanged, 0 fully compressed) of a colour in
// the working space.
QsaStatus QsaCompressColor(const QsaGamutCompressor* c, const double* colour, double x, double* out);
// The same with explicit lightness anchors a and b and hue factor 1; acts
// only on 'Lab ' (out untouched otherwise).
void QsaCompressLabColor(icColorSpaceSignature space, double a, double b, double strictness, const double* colour,
                         double x, double* out);
// Flag 1 when the squared distance of the colour (space 0: already Lab) to
// the gamut exceeds the tolerance; point receives the nearest point.
QsaStatus QsaIsOutOfGamut(icColorSpaceSignature space, const double* colour, const QsaGamutCompressor* c,
                          int* flag, double* point);
// Colour mapped into the gamut by compression (the nearest point of the
// last compression that came within the tolerance).
QsaStatus QsaGamutCompressorMap(const QsaGamutCompressor* c, icColorSpaceSignature space, const double* colour,
                                double* out);
// Colour mapped to the nearest gamut point.
QsaStatus QsaGamutCompressorMapNearest(const QsaGamutCompressor* c, icColorSpaceSignature space,
                                       const double* colour, double* out);
