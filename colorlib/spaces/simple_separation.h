#pragma once
// The separation core that turns cyan, magenta and yellow (0..100, no black)
// into four inks with a given black, and the simple CMY/CMYK conversions
// that the colour-space converter uses.

#include <cstdint>

// The neutral ink-limit reduction of a separation record: applied when valid
// and reduction is not 0.
struct QsaSeparationLimit {
  int32_t valid;
  double reduction;  // 0..0.8
  double grey;       // mean C, M, Y level at which the reduction was found
};

// How neutral (y1, y2, y3) is around the grey level g: 1 for a neutral at g.
double QsaSeparationNeutrality(double y1, double y2, double y3, double g);

// Four inks from x1, x2, x3 and black K within the four ink limits; limit
// may be null.
void QsaSeparateCore(double x1, double x2, double x3, double k, double maxC, double maxM, double maxY,
                     double maxK, const QsaSeparationLimit* limit, double* out);

// CMYK to the CMY that prints the same colour without black.
void QsaCMYKToCMY(double c, double m, double y, double k, double* out);
// The core with all four limits 100 and black K.
void QsaSeparateSimple(double x1, double x2, double x3, double k, double* out);
// QsaSeparateSimple with K = min(x1, x2, x3).
void QsaSeparateDefault(double x1, double x2, double x3, double* out);
