#pragma once
// The build record of a device-link table: the four colour worlds of the
// two profiles, the grid geometry, the solvers' settings and which
// correction passes run.  Device values are 0..255, Lab on the 8-bit scale
// (L 0..255, a and b around 128).
#include <cstdint>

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
};

// The solvers' defaults: 16 iterations, step factor 1, shrink 0.8 (single
// precision), tolerance scale 1, divisor 1.
void QsaICCInitLinkSolverSettings(QsaLinkBuild* build);
