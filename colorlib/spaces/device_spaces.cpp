/*
 * Turns one RGB colour into HSV, HLS, CMY or XYZ and back, with one function per direction. Except
 * for CMY, a single linear step, inputs become fractions first and results are scaled back at the
 * end. HSV and HLS share Hue, and the single-gamma monitor functions repeat their gamma three
 * times and hand over to the three-gamma ones. Input ranges are not checked.
 */
#include "colorlib/spaces/device_spaces.h"

#include <algorithm>
#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"

namespace {

constexpr double kInverse255 = 0.00392156862745098;

// Hue in degrees of r, g, b in 0..1; 0 for a grey.
double Hue(double r, double g, double b, double max, double delta) {
  if (delta == 0) return 0;
  double h;
  // The largest channel picks the sector, red before green on a tie. Yellow (1, 1, 0) takes the
  // red branch: (1 - 0) / 1 = 1, so 60 degrees.
  if (max == r)
    h = (g - b) / delta;
  else if (max == g)
    h = 2 + (b - r) / delta;
  else
    h = 4 + (r - g) / delta;
  h *= 60;
  // Only the red sector can go below 0, when b > g: (1, 0, 0.5) gives -30, returned as 330.
  return h < 0 ? h + 360 : h;
}

double HlsValue(double m1, double m2, double h) {
  // One turn is enough: a hue in 0..360 shifted by 120 either way stays within -120..480.
  if (h < 0)
    h += 360;
  else if (h >= 360)
    h -= 360;
  if (h < 60) return m1 + (m2 - m1) * h / 60;
  if (h < 180) return m2;
  if (h < 240) return m1 + (m2 - m1) * (240 - h) / 60;
  return m1;
}

}  // namespace

QsaStatus QsaRGBToHSV(const double* rgb, double* hsv) {
  double r = rgb[0] / 255, g = rgb[1] / 255, b = rgb[2] / 255;
  double max = std::max({r, g, b}), min = std::min({r, g, b});
  double delta = max - min;
  hsv[0] = max == 0 ? 0.0 : Hue(r, g, b, max, delta);
  hsv[1] = max == 0 ? 0.0 : 100 * delta / max;
  hsv[2] = 100 * max;
  return kQsaOk;
}

QsaStatus QsaHSVToRGB(const double* hsv, double* rgb) {
  double s = hsv[1] / 100, v = hsv[2] / 100;
  double r, g, b;
  if (s == 0) {
    r = g = b = v;
  } else {
    // Hue 360 must become 0. As sector 6 it would reach the default case with f = 0 and q = v,
    // giving magenta instead of red.
    double h = hsv[0] == 360 ? 0.0 : hsv[0] / 60;
    int i = int(h);
    double f = h - i;
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
      case 0: r = v, g = t, b = p; break;
      case 1: r = q, g = v, b = p; break;
      case 2: r = p, g = v, b = t; break;
      case 3: r = p, g = q, b = v; break;
      case 4: r = t, g = p, b = v; break;
      default: r = v, g = p, b = q; break;
    }
  }
  rgb[0] = 255 * r;
  rgb[1] = 255 * g;
  rgb[2] = 255 * b;
  return kQsaOk;
}

QsaStatus QsaRGBToHLS(const double* rgb, double* hls) {
  double r = rgb[0] / 255, g = rgb[1] / 255, b = rgb[2] / 255;
  double max = std::max({r, g, b}), min = std::min({r, g, b});
  double delta = max - min;
  double l = (max + min) / 2;
  double s = 0;
  // Each divisor is the largest delta possible at that lightness, so s stays in 0..1. Skipping
  // equal channels also avoids 0 / 0 for black and white.
  if (max != min) s = l <= 0.5 ? delta / (max + min) : delta / (2 - max - min);
  hls[0] = Hue(r, g, b, max, delta);
  hls[1] = 100 * l;
  hls[2] = 100 * s;
  return kQsaOk;
}

QsaStatus QsaHLSToRGB(const double* hls, double* rgb) {
  double h = hls[0], l = hls[1] / 100, s = hls[2] / 100;
  double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  // m1 mirrors m2 about l: l = 0.5 and s = 1 give m2 = 1 and m1 = 0.
  double m1 = 2 * l - m2;
  double r, g, b;
  if (s == 0) {
    r = g = b = l;
  } else {
    r = HlsValue(m1, m2, h + 120);
    g = HlsValue(m1, m2, h);
    b = HlsValue(m1, m2, h - 120);
  }
  rgb[0] = 255 * r;
  rgb[1] = 255 * g;
  rgb[2] = 255 * b;
  return kQsaOk;
}

QsaStatus QsaRGBToCMY(const double* rgb, double* cmy) {
  for (int i = 0; i < 3; ++i) cmy[i] = 100 - 0.39215686274509803 * rgb[i];
  return kQsaOk;
}

QsaStatus QsaCMYToRGB(const double* cmy, double* rgb) {
  for (int i = 0; i < 3; ++i) rgb[i] = 255 - 2.55 * cmy[i];
  return kQsaOk;
}

QsaStatus QsaXYZToMonitorRGBWithGammas(const double* xyz, const double* white, const double* matrix,
                                       const double* gammas, double* rgb) {
  double p[3];
  QsaVectorDiv(3, xyz, white, p);
  QsaMatrixTimesVector(3, matrix, p, p);
  for (int i = 0; i < 3; ++i) {
    // Negative components, from colours outside the monitor's gamut, skip the power, which would
    // be NaN for a fractional exponent.
    if (p[i] > 0) p[i] = std::pow(p[i], 1 / gammas[i]);
    rgb[i] = 255 * p[i];
  }
  return kQsaOk;
}

QsaStatus QsaMonitorRGBToXYZWithGammas(const double* rgb, const double* white, const double* matrix,
                                       const double* gammas, double* xyz) {
  double p[3];
  for (int i = 0; i < 3; ++i) {
    p[i] = rgb[i] * kInverse255;
    if (p[i] > 0) p[i] = std::pow(p[i], gammas[i]);
  }
  // The matrix applies to linear light, so the gammas have to be undone before it.
  QsaMatrixTimesVector(3, matrix, p, p);
  QsaVectorMul(3, p, white, xyz);
  return kQsaOk;
}

QsaStatus QsaXYZToMonitorRGB(const double* xyz, const double* white, const double* matrix, double gamma,
                             double* rgb) {
  const double gammas[3] = {gamma, gamma, gamma};
  return QsaXYZToMonitorRGBWithGammas(xyz, white, matrix, gammas, rgb);
}

QsaStatus QsaMonitorRGBToXYZ(const double* rgb, const double* white, const double* matrix, double gamma,
                             double* xyz) {
  const double gammas[3] = {gamma, gamma, gamma};
  return QsaMonitorRGBToXYZWithGammas(rgb, white, matrix, gammas, xyz);
}
