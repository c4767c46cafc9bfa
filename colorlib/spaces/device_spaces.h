#pragma once
// Fixed device models: HSV, HLS, CMY and the monitor RGB model.  RGB is in
// 0..255, hue in degrees, the other channels in 0..100.  Every function
// takes three doubles and writes three (out may be in) and returns 0.
#include "framework/core/status.h"

// The monitor RGB model relative to the white (gamma 2.0 in the converter).
inline constexpr double QsaMonitorRGBToXYZMatrix[9] = {0.40130692, 0.33720568, 0.2614874,  //
                                                        0.2073,     0.6805,     0.1122,     //
                                                        0.01515519, 0.10160039, 0.88324442};
inline constexpr double QsaMonitorXYZToRGBMatrix[9] = {3.3075625,  -1.5216449, -0.7859176,  //
                                                        -1.0175204, 1.96602792, 0.05149245,  //
                                                        0.06029331, -0.2000447, 1.13975141};
inline constexpr double QsaMonitorGamma = 2.0;

QsaStatus QsaRGBToHSV(const double* rgb, double* hsv);
QsaStatus QsaHSVToRGB(const double* hsv, double* rgb);
QsaStatus QsaRGBToHLS(const double* rgb, double* hls);
QsaStatus QsaHLSToRGB(const double* hls, double* rgb);
QsaStatus QsaRGBToCMY(const double* rgb, double* cmy);
QsaStatus QsaCMYToRGB(const double* cmy, double* rgb);

// XYZ relative to white through the 3 x 3 matrix, then each positive
// component raised to 1/gamma; RGB is not clamped.
QsaStatus QsaXYZToMonitorRGBWithGammas(const double* xyz, const double* white, const double* matrix,
                                       const double* gammas, double* rgb);
QsaStatus QsaMonitorRGBToXYZWithGammas(const double* rgb, const double* white, const double* matrix,
                                       const double* gammas, double* xyz);
QsaStatus QsaXYZToMonitorRGB(const double* xyz, const double* white, const double* matrix, double gamma,
                             double* rgb);
QsaStatus QsaMonitorRGBToXYZ(const double* rgb, const double* white, const double* matrix, double gamma,
                             double* xyz);
