#pragma once
// Searches for destination device values whose colour, through the
// destination's device-to-Lab world, matches a target Lab (8-bit scale):
// the inverse Jacobian of the first three channels, a damped Newton search
// over three channels, and the CMYK search that keeps the grey ratio of the
// source's black.
#include "cmm/link/link_build.h"

struct QsaLinkSolve {
  double targetLab[3];
  double startDevice[4];
  double currentLab[3];
  double device[4];
  double error;      // in: 100000; out: the smallest error reached
  double tolerance;  // the search stops at or below it
  double chroma;     // chroma of the source colour (8-bit scale)
  double replaceScaleA, replaceScaleB;
  int16_t exact;     // the first evaluation matched exactly
};

// The device values (0..255) through destinationToLab: Lab on the 8-bit scale.
QsaStatus QsaICCLinkEvaluate(const QsaLinkBuild* build, const double* device, double lab[3]);

QsaStatus QsaICCDeviceInverseJacobian(const double device[4], double matrix[3][3], QsaLinkBuild* build,
                                      bool keepStored);
QsaStatus QsaICCSolveDevice(QsaLinkSolve* solve, QsaLinkBuild* build);
QsaStatus QsaICCSolveBlackPreserving(QsaLinkSolve* solve, QsaLinkBuild* build, bool localJacobian);
