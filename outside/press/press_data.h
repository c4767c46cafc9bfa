#pragma once
// The data the build takes from fit/: the parameters of the press fitted
// to FOGRA39L and the instrument's band weights.
extern const char* const kFogra39LPressText;
extern const char* const kPressWeightsText;
