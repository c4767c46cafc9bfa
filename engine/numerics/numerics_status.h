#pragma once
// Status codes of the engine's numerics beyond those of the shared status
// header and the colour library's numeric kernel (20102 vanishing pivot,
// 20103 bad size or singular system, 20104 singular matrix).
#include "colorlib/numeric/numeric_kernel.h"
#include "framework/core/status.h"

enum : QsaStatus {
  kQsaInvalidSplineRange = 20101,  // a spline input range not above 0
  kQsaIterationLimit = 20105,      // search stopped at its limit; result usable
  kQsaTooFewSplineCoefficients = 21004,
};
