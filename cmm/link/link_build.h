#pragma once
// The build record of a device-link table: the four colour worlds of the
// two profiles, the grid geometry, the solvers' settings and which
// correction passes run.  Device values are 0..255, Lab on the 8-bit scale
// (L 0..255, a and b around 128).
#include <cstdint>

#include "cmm/transform/transform_options.h"
#include "cmm/world/color_world.h"

struct QsaLinkBuild {
  int16_t type;
  QsaColorWorld* sourceToLab;
  QsaColorWorld* labToSource;
  QsaColorWorld* destinationToLab;
  QsaColorWorld* labToDestination;
  int16_t intent;
  double sourceWhiteL, sourceBlackL, destinationWhiteL, destinationBlackL;
  int16_t inputChannels, outputChannels, gridPoints;
  uint32_t sourceClass, destinationClass;
  uint32_t sourcePCS, sourceSpace, destinationPCS, destinationSpace;
  int16_t maxIterations;
  double stepFactor;
  double stepShrink;
  double toleranceScale;
  double blackReplacement[4];
  double inverseJacobian[3][3];
  double chromaBoost;
  double chromaBoostScale;
  double* chromaFactor;
  double lightnessChromaLimit;
  uint32_t colorimetric;
  uint32_t cornerFix, darkBlackRamp, blackAxisClean, shadowFix, greyFix;
  int16_t cornerRadius;
  uint16_t* grid16;
  double* gridValues;
  int32_t blackGenerationMode;
  double blackGenerationStart, maximumBlack, totalInkLimit;
  double darkestPoint[4];
  double lightnessErrorDivisor;
  // Black generation (see black_generation.h).
  double* kToCmyCurves;  // 256 values per output channel, C, M and Y filled
  double* cmyToKCurves;
  double* neutralTable;  // 11 rows of C, M, Y, K percentages
  double* blackLimitCurve;
  int16_t blackLimitCount;
  double replaceScale;
  double channelScale[3];
  double blackScale;
  double channelThreshold[4];
  double neutralChromaLimit;
  double startLevel, maximumBlackLevel, totalInkLevel;
};

// Progress of a builder: (user value, 0..65535); a non-zero answer cancels.
using QsaLinkProgressProc = int16_t (*)(int32_t user, int32_t progress);

// Fills the caller's grid (gridPoints^inputChannels nodes of
// outputChannels 16-bit values) with the device link of the option
// record's profiles.  2002 for black generation mode 3 before anything is
// opened; the setup's status; 15 when the profiles' channel counts are not
// the caller's; 1 when the build fails after the setup (the grid is then
// unchanged).
QsaStatus QsaICCBuildLinkLut(uint16_t* grid, const QsaTransformOptions* options, int16_t inputChannels,
                             int16_t outputChannels, int16_t gridPoints);
// Opens both profiles, sets type, geometry, the four worlds and the
// reference values.  3 for an unsupported pair, 4 when a world cannot be
// made, 5 when a conversion fails, 8 without memory for the chroma
// factors, a tag or open status otherwise.
QsaStatus QsaICCSetupLinkBuild(const QsaProfileLocation* source, const QsaProfileLocation* destination,
                               QsaLinkBuild* build);
// The build type of a pair of headers (15: unsupported); clears
// *colorimetric for the types that do not invert the destination.
QsaStatus QsaICCLinkBuildType(const QsaICCHeader* source, const QsaICCHeader* destination, int16_t* type,
                              uint32_t* colorimetric);
// Disposes the worlds and frees the record's tables (pointers become null).
QsaStatus QsaICCReleaseLinkBuild(QsaLinkBuild* build);

// The grid of a record: gridPoints^inputChannels nodes, the last input
// varying fastest.
int64_t QsaICCLinkNodeCount(const QsaLinkBuild* build);
void QsaICCLinkNodeIndices(const QsaLinkBuild* build, int64_t node, int* index);
// Before the first node of each value i of the first input: progress
// (user, trunc(i / gridPoints x 65535)); 20002 when it answers non-zero.
QsaStatus QsaICCLinkReportProgress(const QsaLinkBuild* build, int64_t node, QsaLinkProgressProc progress,
                                   int32_t user);

// 65280 / 65535: 16-bit Lab words to the 8-bit Lab scale (times 256).
inline constexpr double kQsaLinkLabScale = 0.9961089494163424;

// How neutral a colour of this chroma is: 1 at the neutral axis, falling
// along half a cosine wave to 0 at limit, 0 beyond.
double QsaICCLinkNeutralFade(double chroma, double limit);

// Conversions shared by the builders (device values 0..255, Lab on the
// 8-bit scale); 5 when the world fails.
// Device values (trunc(v x 257)) through the world into its 16-bit words.
QsaStatus QsaICCLinkDeviceToWords(const QsaColorWorld* world, const double* device, int channels,
                                  uint16_t words[kQsaMaxChannels]);
// Lab words as nearest(w x 65280 / 65535) / 256.
QsaStatus QsaICCLinkDeviceToLab(const QsaColorWorld* world, const double* device, int channels, double lab[3]);
QsaStatus QsaICCLinkLabToDevice(const QsaColorWorld* world, const double lab[3], int channels, double* device);

// The solvers' defaults: 16 iterations, step factor 1, shrink 0.8 (single
// precision), tolerance scale 1, divisor 1.
void QsaICCInitLinkSolverSettings(QsaLinkBuild* build);
