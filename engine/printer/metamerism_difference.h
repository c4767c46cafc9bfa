#pragma once
// How far apart one reflectance looks under two lights.

// The squared (or plain) CIELAB distance between a reflectance seen under
// two lights (36 bands each, one after the other): under each light, XYZ
// with white Y = 100 times that light's 3 x 3 matrix (matrices: 18 values,
// or null for Lab relative to the light's own white), then Lab to D50.
// -1 when a conversion fails.
double QsaMetamerismDifference(const double* reflectance, const double* lights, const double* matrices,
                               bool squared);
