#pragma once
// The tone adjustments of digital-camera profiles, applied to the colours
// of the perceptual table: lightness tone curves (push and high-key), a
// contrast curve about the middle grey, dark and light enhancement, and
// the saturation of saturated or of pastel colours.  Colours are the
// channel values of a colour in the given space; every adjustment works
// in Lab and converts back.
#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/status.h"

// A lightness offset curve over 0..1, sampled evenly.
struct QsaCameraCurve {
  static constexpr int kSamples = 257;
  double value[kSamples];
};

struct QsaCameraDarkState {
  QsaCameraCurve dark;   // over L* 0..40
  QsaCameraCurve light;  // over L* 45..85
};

enum : int { kQsaCameraTonePush = 0, kQsaCameraToneHighKey = 1 };

// Mode 0 push (5 points) or 1 high-key (6 points), the mode's offsets
// scaled by |strength| / 100.  20003 for another mode.
QsaStatus QsaCameraToneSetup(QsaCameraCurve* state, int mode, double strength);
// L* + 100 curve(L* / 100).
QsaStatus QsaCameraToneApply(double* colour, icColorSpaceSignature space, const QsaCameraCurve* state);

// Three points with the middle offset |strength| x 0.00015.
QsaStatus QsaCameraContrastSetup(QsaCameraCurve* state, double strength);
// L* moved away from 50 (towards it for a negative strength) by the curve
// over the distance from 50; nothing for strength 0.
QsaStatus QsaCameraContrastApply(double* colour, icColorSpaceSignature space, const QsaCameraCurve* state,
                                 double strength);

QsaStatus QsaCameraDarkSetup(QsaCameraDarkState* state);
// For the dark range and then the light range, when its mode is not 0 and
// L* lies in it: L* changes by curve x 100 x (0.1 + 0.009 strength),
// lowered for a positive mode and raised for a negative one.
QsaStatus QsaCameraDarkApply(double* colour, icColorSpaceSignature space, const QsaCameraDarkState* state,
                             int darkMode, int lightMode, double darkStrength, double lightStrength);

// C* x (1 + s/100 x w) with w rising from 0 at C* 30 to 1 at C* 50 (for
// pastel colours 1 - w instead); nothing for s = 0.
QsaStatus QsaCameraSaturation(double* colour, icColorSpaceSignature space, double strength, bool pastel);
