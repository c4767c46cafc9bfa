#pragma once
// Status codes of the profile engine beyond those of the framework and the
// colour library.
#include "colorlib/adapt/chromatic_adaptation.h"
#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/status.h"

enum : QsaStatus {
  kTsmNoProfile = 5062,           // no profile has been calculated
  kTsmTiffNoDirectory = 20502,    // no image directory, a tag or the strip rows missing
  kTsmTiffBadStrip = 20503,       // a strip beyond the stored count
  kTsmTiffCompressed = 20504,     // compression other than none
  kTsmTiffBadPhotometric = 20505, // a colour model the rescan cannot read
  kTsmTiffEmptyImage = 20506,     // zero width or height, or samples the rescan cannot read
};
