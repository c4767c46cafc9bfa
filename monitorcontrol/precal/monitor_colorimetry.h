#pragma once
// A monitor's colorimetry: primaries and white as luminance and
// chromaticity, gamma and colour temperature, their tristimulus values and
// the RGB/XYZ matrices, and the limits of the gains and biases.
#include <cstdint>

// YxyMeasurement: Y, x, y and z = 1 - x - y, as the colorimeter driver
// exchanges it.
#include "colorimeter/vxsense.h"

struct MonitorColorimetry {
  int16_t freshMark;
  YxyMeasurement red;
  YxyMeasurement green;
  YxyMeasurement blue;
  YxyMeasurement white;
  double colorTemperature;  // kelvin
  double gamma;
  double redXYZ[3];
  double greenXYZ[3];
  double blueXYZ[3];
  double whiteXYZ[3];
  double sumXYZ[3];
  double xyzToRgb[9];
  double rgbToXyz[9];
  // maximum gains red, green, blue, maximum biases red, green, blue,
  // gain limit, bias limit
  int16_t limits[8];
};

// From each primary's and the white's measured Y, x, y: z, the tristimulus
// values, their sums and the white's colour temperature.  False (record
// unchanged) when a y is 0 or a value is not finite.
bool CalcColorimetryFromMeasuredPrimaries(MonitorColorimetry* c);
// From the chromaticities alone: the primaries' luminance shares (and
// tristimulus values) that add up to a white of luminance 1, their sums
// and the white's colour temperature.  False (record unchanged) when the
// primaries do not span a colour space.
bool CalcPrimariesFromChromaticities(MonitorColorimetry* c);
// The least-squares RGB-to-XYZ matrix through white, red, green and blue,
// and its inverse.  False (matrices unchanged) when it cannot be inverted.
bool BuildRGBToXYZMatrices(MonitorColorimetry* c);
// Robertson's method: kelvin as a multiple of 5, 0 outside the table.
int CalcCorrelatedColorTemperature(double x, double y);

constexpr int kMonitorColorimetrySize = 1000;
// The record's fields at their offsets in the 1000 bytes; the other bytes
// of the block are left as they are.
void StoreMonitorColorimetry(const MonitorColorimetry& c, uint8_t* block);
void LoadMonitorColorimetry(const uint8_t* block, MonitorColorimetry* c);
