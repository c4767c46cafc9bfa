#pragma once
// Colour worlds: a chain of at most ten steps, each applying one ICC
// profile in one direction or converting between two device-independent
// spaces, and the conversion of single colours through it.  Colours pass
// between steps as 16-bit words (QsaColorToWords encoding) of at most ten
// channels.
#include <cstddef>
#include <cstdint>

#include "cmm/world/step_models.h"
#include "framework/platform/mem_file.h"

inline constexpr int kQsaMaxWorldSteps = 10;

struct QsaPcsConversion {
  uint32_t fromSpace, toSpace;
};

struct QsaWorldStep {
  QsaProfileRec* profile;  // null for a PCS conversion
  union {
    QsaMatrixTrcModel matrixTrc;
    QsaGreyTrcModel grey;
    QsaLutModel lut;
    QsaPcsConversion conversion;
  } model;
  int32_t kind;
  int32_t direction;  // 0 device to PCS, 1 PCS to device
  int16_t intent;
  double mediaWhite[3];
  uint32_t adaptationCorrected;
  double adaptation[9];
  double blackPoint[3];
  // The profile's device space as the chain sees it (the caller's record
  // is never changed).
  uint32_t deviceSpace;
  // Along the chain the version 2 perceptual black adjustment of this
  // step's PCS side is left out: it meets the opposite adjustment of the
  // neighbouring step and the two cancel.
  uint32_t blackAdjustPaired;
};

struct QsaColorWorld {
  uint32_t inputSpace;
  uint32_t outputSpace;
  int16_t stepCount;
  QsaWorldStep steps[kQsaMaxWorldSteps];
  uint32_t profilesBorrowed;
  int16_t shaperSampling;
  uint32_t singleProfile;
};

QsaColorWorld* QsaICCNewColorWorld();
QsaStatus QsaICCInitColorWorld(QsaColorWorld* world, uint32_t inputSpace, uint32_t outputSpace, int16_t count,
                               QsaProfileRec** profiles, const int16_t* intents);
QsaStatus QsaICCInitColorWorldFromLocations(QsaColorWorld* world, uint32_t inputSpace, uint32_t outputSpace,
                                            int16_t count, const QsaProfileLocation* locations,
                                            const int16_t* intents);
QsaStatus QsaICCDisposeColorWorld(QsaColorWorld* world);
uint32_t QsaICCGetWorldInputSpace(const QsaColorWorld* world);
uint32_t QsaICCGetWorldOutputSpace(const QsaColorWorld* world);

// One pixel of channels(inputSpace) channels at 1 or 2 bytes per channel.
QsaStatus QsaICCSingleMatchProc(const void* source, void* destination, const QsaColorWorld* world,
                                int16_t bytesPerChannel);
QsaStatus QsaICCMatchInnerProc(const void* source, void* destination, const QsaColorWorld* world,
                               int16_t bytesPerChannel);
// count colours of kQsaMaxChannels words each, in the world's input space,
// converted in place as QsaICCSingleMatchProc (inner false) or
// QsaICCMatchInnerProc (inner true) at two bytes per channel converts one:
// each step runs once over all of them.  The first colour that fails stops
// the run with its status (the colours before it converted).
QsaStatus QsaICCMatchColors(const QsaColorWorld* world, uint16_t* words, size_t count, bool inner);
// count colours as QsaICCMatchInputStageProc (input true) or
// QsaICCMatchOutputStageProc converts one at two bytes per channel, in
// place: the first or last step's stage once over all of them, the words
// past the resulting space's channels zeroed.  The first colour that fails
// stops the run with its status.
QsaStatus QsaICCMatchStageColors(const QsaColorWorld* world, uint16_t* words, size_t count, bool input);
QsaStatus QsaICCMatchInputStageProc(const void* source, void* destination, const QsaColorWorld* world,
                                    int16_t sourceBytes, int16_t destinationBytes);
QsaStatus QsaICCMatchOutputStageProc(const void* source, void* destination, const QsaColorWorld* world,
                                     int16_t sourceBytes, int16_t destinationBytes);
// The first step's input stage (input) or the last step's output stage on
// every word of every channel, when that stage works on device values
// channel by channel or is a conversion's (which passes the words): ramps[c * 65536 + w] is channel c of what
// QsaICCMatchInputStageProc / QsaICCMatchOutputStageProc give for a pixel
// of words w, for the channels of the world's input or output space.
// False, with nothing written, for any other stage.
bool QsaICCStageRamps(const QsaColorWorld* world, bool input, uint16_t* ramps);
// Whether that stage passes every word of every channel unchanged: a
// conversion's, or the device side of a grey profile's.
bool QsaICCStagePassesWords(const QsaColorWorld* world, bool input);
QsaStatus QsaICCWorldConvertPixels(const QsaColorWorld* world, const void* source, void* destination, int32_t count,
                                   int16_t sourceChannels, int16_t destinationChannels, int16_t sourceExtra,
                                   int16_t destinationExtra, int16_t bytesPerChannel);
// Colours in the units of the spaces (QsaColorToWords / QsaColorFromWords).
QsaStatus QsaICCWorldConvertColor(const QsaColorWorld* world, const double in[10], double out[10]);
QsaStatus QsaICCWorldConvertColorValues(const QsaColorWorld* world, double v0, double v1, double v2, double v3,
                                        double v4, double v5, double v6, double v7, double v8, double v9,
                                        double* out);

QsaStatus QsaICCEvaluateClut(const QsaWorldStep* step, const double* in, double* out);
// The first four bytes of a tag's data; 0 when missing or shorter.
uint32_t QsaICCTagTypeOf(QsaProfileRec* profile, uint32_t signature);

// Internal steps, open for the tests and the stage-wise transform build.
QsaStatus QsaICCInitStep(QsaWorldStep* step, QsaProfileRec* profile, int32_t direction, int16_t intent);
void QsaICCComputeAdaptationCorrection(QsaWorldStep* first, QsaWorldStep* second);
QsaStatus QsaICCStepSpaces(const QsaWorldStep* step, uint32_t flags, uint32_t* in, uint32_t* out);
QsaStatus QsaICCEvalStep(const QsaWorldStep* step, uint16_t* words, uint32_t* space, uint32_t flags,
                         uint32_t singleProfile);
