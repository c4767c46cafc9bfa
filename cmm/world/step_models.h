#pragma once
// The models of one colour-world step: an RGB matrix with tone curves, a
// grey tone curve, or a lookup-table tag ('mft1', 'mft2', 'mAB ', 'mBA '),
// built from a profile's tags and evaluated on 16-bit channel values.
#include <cstddef>
#include <cstdint>

#include "cmm/world/icc_curves.h"
#include "colorlib/icc/profile.h"

inline constexpr int kQsaMaxChannels = 10;   // channels of a colour anywhere in a chain
inline constexpr int kQsaMaxLutInputs = 10;  // inputs of a lookup grid
inline constexpr int kQsaMaxGridPoints = 65; // grid points per input

// Stage flags of a step evaluation.
enum : uint32_t {
  kQsaStageInput = 1,
  kQsaStageMiddle = 2,
  kQsaStageOutput = 4,
  kQsaStageAll = 7,
};

// Whether the stage flags ask for the stage.
inline bool QsaStageRuns(uint32_t flags, uint32_t stage) { return (flags & stage) != 0; }

// Step kinds.
enum : int32_t {
  kQsaStepUnused = 0,
  kQsaStepMatrixToPcs = 1,
  kQsaStepMatrixToDevice = 2,
  kQsaStepGreyToPcs = 3,
  kQsaStepGreyToDevice = 4,
  kQsaStepLut = 5,
  kQsaStepPcsConversion = 6,
};

// Rendering intents.
enum : int16_t {
  kQsaIntentPerceptual = 0,
  kQsaIntentRelative = 1,
  kQsaIntentSaturation = 2,
  kQsaIntentAbsolute = 3,
  kQsaIntentRelativeBpc = 4,
  kQsaIntentAbsolutePerceptual = 1028,
};


struct QsaMatrixTrcModel {
  uint32_t legacyVersion;
  uint32_t perceptual;
  uint32_t forward;
  uint32_t pcs;
  double redColorant[3], greenColorant[3], blueColorant[3];
  double matrix[9];
  QsaCurveSet red, green, blue;
  // The tone curves run in the input stage (to PCS) or the output stage
  // (to device) instead of the middle one: set by the world when the
  // chain between is linear in XYZ, so that a table transform puts them
  // into its input and output tables and its grid stays exact.
  uint32_t outerCurves;
};

struct QsaGreyTrcModel {
  uint32_t legacyVersion;
  uint32_t perceptual;
  uint32_t forward;
  uint32_t pcs;
  QsaCurveSet grey;
  // The curve runs in the input stage (to PCS) or its inverse in the
  // output stage (to device) instead of the middle one: set by the world
  // for its first or last step when the curve has a flat run or a jump, so
  // that a table transform puts the curve into its input or output table
  // and its grid interpolates light, never light or grey values across a
  // jump or a sharp knee of the curve.  To PCS the light handed on is
  // measured from the black that the step compensates.
  uint32_t outerCurve;
  // Where the curve jumps up (QsaTrcJump), to device, when jumps is set.
  uint32_t jumps;
  QsaCurveJump jump;
};

struct QsaLutModel {
  uint32_t legacyVersion;
  uint32_t legacyTable;
  uint32_t perceptualTables;
  uint32_t sixteenBitCurves;
  uint32_t forward;
  uint8_t inputChannels, outputChannels;
  uint32_t matrixPresent;
  double matrix[12];
  QsaCurveSet inputCurves, outputCurves, middleCurves;
  uint32_t clutPresent;
  uint32_t clutSixteenBit;
  uint32_t clutValues;
  const uint8_t* clut;
  uint8_t gridPoints[16];
  uint32_t strides[kQsaMaxLutInputs];
  // Grids of three or more inputs are interpolated by simplices in their
  // last three inputs (linearly across any before them); grids of Lab
  // inputs, whose neutral axis a simplex split would bend, multilinearly.
  uint32_t simplexGrid;
};

struct QsaWorldStep;

QsaStatus QsaICCSelectStepKind(int32_t* kind, QsaProfileRec* profile, int32_t direction);
QsaStatus QsaICCFindLutTag(uint32_t wanted, uint32_t* found, QsaProfileRec* profile);
QsaStatus QsaICCReadColorantXYZ(uint32_t tag, double xyz[3], QsaProfileRec* profile);

QsaStatus QsaICCInitMatrixTrcModel(QsaMatrixTrcModel* model, QsaProfileRec* profile, int16_t direction, int16_t intent);
QsaStatus QsaICCInitGreyModel(QsaGreyTrcModel* model, QsaProfileRec* profile, int16_t direction, int16_t intent);
QsaStatus QsaICCInitLutModel(QsaLutModel* model, QsaProfileRec* profile, int16_t direction, int16_t intent);
void QsaICCMatrixStepNeeded(QsaLutModel* model);

// One colour through the step's model; in and out may be the same words.
QsaStatus QsaICCEvalMatrixTrcToPcs(const QsaWorldStep* step, const uint16_t* in, uint16_t* out, uint32_t flags,
                                   uint32_t singleProfile);
QsaStatus QsaICCEvalMatrixTrcToDevice(const QsaWorldStep* step, const uint16_t* in, uint16_t* out, uint32_t flags,
                                      uint32_t singleProfile);
QsaStatus QsaICCEvalGreyToPcs(const QsaWorldStep* step, const uint16_t* in, uint16_t* out, uint32_t flags,
                              uint32_t singleProfile);
QsaStatus QsaICCEvalGreyToDevice(const QsaWorldStep* step, const uint16_t* in, uint16_t* out, uint32_t flags,
                                 uint32_t singleProfile);
QsaStatus QsaICCEvalLutModel(const QsaWorldStep* step, const uint16_t* in, uint16_t* out, uint32_t flags,
                             uint32_t singleProfile);
// The same in place on count colours of kQsaMaxChannels words each.
QsaStatus QsaICCEvalLutColors(const QsaWorldStep* step, uint16_t* words, size_t count, uint32_t flags,
                              uint32_t singleProfile);

// The input stage (flags 1) or the output stage (flags 4) of a step whose
// stage side is a device space, channel by channel: ramps[c * 65536 + w]
// receives the word that the stage gives channel c holding word w (as
// QsaICCEvalStep would), for every channel of that side.  False, with
// nothing written, for stages that are not of that kind.
bool QsaICCMatrixStageRamps(const QsaWorldStep* step, uint32_t flags, uint16_t* ramps);
// The same for the outer stage of a grey step whose curve runs there (the
// input stage to PCS, the output stage to device; one channel).
bool QsaICCGreyStageRamps(const QsaWorldStep* step, uint32_t flags, uint16_t* ramps);
bool QsaICCLutStageRamps(const QsaWorldStep* step, uint32_t flags, uint32_t singleProfile, uint16_t* ramps);

// Multilinear interpolation of the model's grid at v (0..1 per input).
void QsaClutInterpolate(const QsaLutModel* model, const double* v, double* out);

// Moves the PCS words between the version 2 and version 4 perceptual
// black (only with the perceptual flag).
QsaStatus QsaICCAdjustPerceptualBlack(uint32_t perceptual, bool toVersion4, uint16_t* words, uint32_t space);
// The same move on XYZ (0..100 scale), in place.
void QsaICCPerceptualBlackXYZ(bool toVersion4, double* xyz);

void QsaICCReleaseStep(QsaWorldStep* step);
