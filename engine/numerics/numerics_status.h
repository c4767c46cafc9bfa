#pragma once
// Status codes of the engine's numerics beyond the shared ones of
// framework/core/status.h.
#include "framework/core/status.h"

enum : QsaStatus {
  kQsaInvalidSplineRange = 20101,  // a spline input range not above 0
  kQsaVanishingPivot = 20102,
  kQsaSingularOrTooLarge = 20103,  // singular system, bad size or knots
  kQsaSingularMatrix = 20104,
  kQsaIterationLimit = 20105,      // search stopped at its limit; result usable
  kQsaTooFewSplineCoefficients = 21004,
};
