#pragma once
// Conversions of three-channel colours between the device-independent
// spaces of the colour library: XYZ, CIELAB, CIELUV, Yxy, their polar forms,
// cone spaces, CIECAM02 and the library's own spaces.  XYZ is scaled so that
// the white has Y = 100; hues are in degrees.
#include "colorlib/spaces/color_space_codes.h"

// The white point of every colour-library conversion.
inline constexpr double QsaD50White[3] = {96.42, 100, 82.49};

// From src to dst through XYZ (with short cuts between a space and its polar
// form).  Returns 0, or 20704 when either code is not a tristimulus code;
// for an unknown destination out then holds XYZ.  out may be in.
QsaStatus QsaColorConvertTristimulusImpl(icColorSpaceSignature src, const double* in,
                                         icColorSpaceSignature dst, double* out);
QsaStatus QsaColorConvertTristimulus(icColorSpaceSignature src, const double* in,
                                     icColorSpaceSignature dst, double* out);

// Single conversions; every out may be the input.
void QsaXYZToLab(const double* xyz, const double* white, double* lab);
void QsaLabToXYZ(const double* lab, const double* white, double* xyz);
void QsaABToCH(double a, double b, double* c, double* h);
void QsaCHToAB(double c, double h, double* a, double* b);
void QsaLChToLChm(const double* lch, double* lchm);
void QsaXYZToLuv(const double* xyz, const double* white, double* luv);
void QsaLuvToXYZ(const double* luv, const double* white, double* xyz);
void QsaXYZToYxy(const double* xyz, double* yxy);
void QsaYxyToXYZ(const double* yxy, double* xyz);
void QsaXYZToLMSh(const double* xyz, double* lms);
void QsaLMShToXYZ(const double* lms, double* xyz);
void QsaXYZToLMSj(const double* xyz, double* lms);
void QsaLMSjToXYZ(const double* lms, double* xyz);
void QsaXYZToQsa(const double* xyz, const double* white, double* out);
void QsaQsaToXYZ(const double* in, const double* white, double* xyz);
void QsaXYZToQsax(const double* xyz, const double* white, double* out);
void QsaQsaxToXYZ(const double* in, const double* white, double* xyz);
void QsaXYZToCie1(const double* xyz, double* out);
void QsaCie1ToXYZ(const double* in, double* xyz);
void QsaXYZToRGB2(const double* xyz, double* rgb);
void QsaRGB2ToXYZ(const double* rgb, double* xyz);
// CIECAM02 under the process-wide viewing conditions.
void QsaXYZToJMh(const double* xyz, double* jmh);
void QsaJMhToXYZ(const double* jmh, double* xyz);
void QsaJMhToJab(const double* jmh, double* jab);
void QsaJabToJMh(const double* jab, double* jmh);

double QsaLightnessFromY(double y);
double QsaYFromLightness(double lightness);
double QsaNeutralLightnessJ(double y);
// out = xyz / sourceWhite * destinationWhite, channel by channel.
void QsaXYZScaleByWhites(const double* sourceWhite, const double* xyz,
                         const double* destinationWhite, double* out);
