/*
 * Derives a monitor's colorimetry from its primaries and white, and moves the record to and from a
 * byte block. One of two routines fills the XYZ fields first: one works from chromaticities alone
 * and solves for the luminances, the other takes the measured luminances as they are. Both also
 * set the colour temperature. BuildRGBToXYZMatrices reads those XYZ fields, so it has to run after
 * either of them.
 */
#include "monitorcontrol/precal/monitor_colorimetry.h"

#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"
#include "monitorcontrol/precal/color_maths.h"
#include "monitorcontrol/precal/record_bytes.h"

namespace {

// Robertson's isotemperature lines: reciprocal megakelvin, u, v, slope t.
struct IsoLine {
  double mired, u, v, t;
};

// Must stay in ascending order of mired, because the search compares each line with its neighbour.
constexpr IsoLine kLines[31] = {
    {0, 0.18006, 0.26352, -0.24341},    {10, 0.18066, 0.26589, -0.25479},
    {20, 0.18133, 0.26846, -0.26876},   {30, 0.18208, 0.27119, -0.28539},
    {40, 0.18293, 0.27407, -0.30470},   {50, 0.18388, 0.27709, -0.32675},
    {60, 0.18494, 0.28021, -0.35156},   {70, 0.18611, 0.28342, -0.37915},
    {80, 0.18740, 0.28668, -0.40955},   {90, 0.18880, 0.28997, -0.44278},
    {100, 0.19032, 0.29326, -0.47888},  {125, 0.19462, 0.30141, -0.58204},
    {150, 0.19962, 0.30921, -0.70471},  {175, 0.20525, 0.31647, -0.84901},
    {200, 0.21142, 0.32312, -1.0182},   {225, 0.21807, 0.32909, -1.2168},
    {250, 0.22511, 0.33439, -1.4512},   {275, 0.23247, 0.33904, -1.7298},
    {300, 0.24010, 0.34308, -2.0637},   {325, 0.24792, 0.34655, -2.4681},
    {350, 0.25591, 0.34951, -2.9641},   {375, 0.26400, 0.35200, -3.5814},
    {400, 0.27218, 0.35407, -4.3633},   {425, 0.28039, 0.35577, -5.3762},
    {450, 0.28863, 0.35714, -6.7262},   {475, 0.29685, 0.35823, -8.5955},
    {500, 0.30505, 0.35907, -11.324},   {525, 0.31320, 0.35968, -15.628},
    {550, 0.32129, 0.36011, -23.325},   {575, 0.32931, 0.36038, -40.770},
    {600, 0.33724, 0.36051, -116.45}};

// The line's temperature: 10^6 / mired rounded, 10^8 K for mired 0.
double LineKelvin(const IsoLine& line) {
  // Mired 0 means an infinite temperature; the large finite value keeps the reciprocals below
  // usable.
  return line.mired == 0 ? 1e8 : std::round(1e6 / line.mired);
}

// Signed distance of the point (u, v) from the line. Opposite signs for two neighbouring lines
// mean that the point lies between them.
double Distance(const IsoLine& line, double u, double v) {
  return ((v - line.v) - (u - line.u) * line.t) / std::sqrt(1 + line.t * line.t);
}

}  // namespace

// Converts x, y to CIE 1960 u, v, finds the two lines around the point and interpolates between
// them in reciprocal temperature. For x 0.3127, y 0.3290 the point lies about 0.15 of the way from
// mired 150 to 175, near 6504 K, and the result is 6500.
int CalcCorrelatedColorTemperature(double x, double y) {
  const double d = 6 * y - x + 1.5;
  const double u = 2 * x / d, v = 3 * y / d;
  for (int i = 0; i < 30; ++i) {
    const double di = Distance(kLines[i], u, v);
    const double dn = Distance(kLines[i + 1], u, v);
    // Testing dn first avoids a division by zero; a point exactly on the next line then gets the
    // fraction di / (di - 0) = 1, that line's own temperature.
    if (dn == 0 || di / dn <= 0) {
      const double ti = LineKelvin(kLines[i]), tn = LineKelvin(kLines[i + 1]);
      const double reciprocal = 1 / ti + di / (di - dn) * (1 / tn - 1 / ti);
      const long kelvin = static_cast<long>(1 / reciprocal);
      // Integer division rounds down to a multiple of 5, so 6503 becomes 6500.
      return static_cast<int>(kelvin / 5 * 5);
    }
  }
  // No pair of lines encloses the point, so it has no temperature within the table.
  return 0;
}

namespace {

// X / y, 1, z / y of a chromaticity.
void UnitXYZ(const YxyMeasurement& m, double* xyz) {
  // Divides by y, so callers rule out 0 first.
  xyz[0] = m.x / m.y;
  xyz[1] = 1;
  xyz[2] = (1 - m.x - m.y) / m.y;
}

void SetPrimary(YxyMeasurement* m, double share, double* xyz) {
  m->Y = share;
  m->z = 1 - m->x - m->y;
  UnitXYZ(*m, xyz);
  for (int k = 0; k < 3; ++k) xyz[k] *= share;
}

}  // namespace

// Finds the luminance shares with which the three primaries add up to the white at Y = 1. The
// matrix columns are the primaries' XYZ at Y = 1, and its inverse times the white gives the
// shares. With sRGB primaries and a D65 white they are about 0.2126, 0.7152 and 0.0722.
bool CalcPrimariesFromChromaticities(MonitorColorimetry* c) {
  YxyMeasurement* primaries[3] = {&c->red, &c->green, &c->blue};
  double m[9], inverse[9], white[3], shares[3];
  for (int p = 0; p < 3; ++p) {
    double unit[3];
    if (primaries[p]->y == 0) return false;
    UnitXYZ(*primaries[p], unit);
    for (int r = 0; r < 3; ++r) m[r * 3 + p] = unit[r];
  }
  // The last check before anything is written to c, so a zero y or primaries that lie on one line
  // leave the record unchanged.
  if (c->white.y == 0 || QsaMatrix3Invert(m, inverse) != kQsaOk) return false;
  UnitXYZ(c->white, white);
  QsaMatrixTimesVector(3, inverse, white, shares);
  c->white.Y = 1;
  c->white.z = 1 - c->white.x - c->white.y;
  QsaVectorCopy(3, white, c->whiteXYZ);
  double* xyz[3] = {c->redXYZ, c->greenXYZ, c->blueXYZ};
  for (int p = 0; p < 3; ++p) SetPrimary(primaries[p], shares[p], xyz[p]);
  for (int k = 0; k < 3; ++k) c->sumXYZ[k] = c->redXYZ[k] + c->greenXYZ[k] + c->blueXYZ[k];
  c->colorTemperature = CalcCorrelatedColorTemperature(c->white.x, c->white.y);
  return true;
}

// Keeps the measured luminances, so sumXYZ may differ from whiteXYZ on a display whose channels do
// not add up exactly.
bool CalcColorimetryFromMeasuredPrimaries(MonitorColorimetry* c) {
  YxyMeasurement* measured[4] = {&c->red, &c->green, &c->blue, &c->white};
  double* xyz[4] = {c->redXYZ, c->greenXYZ, c->blueXYZ, c->whiteXYZ};
  double values[4][3];
  for (int p = 0; p < 4; ++p) {
    const double yxy[3] = {measured[p]->Y, measured[p]->x, measured[p]->y};
    // All four are converted before the first is stored, so a failure leaves the record as it was.
    if (!YxyToXYZ(yxy, values[p])) return false;
  }
  for (int p = 0; p < 4; ++p) {
    measured[p]->z = 1 - measured[p]->x - measured[p]->y;
    QsaVectorCopy(3, values[p], xyz[p]);
  }
  for (int k = 0; k < 3; ++k) c->sumXYZ[k] = c->redXYZ[k] + c->greenXYZ[k] + c->blueXYZ[k];
  c->colorTemperature = CalcCorrelatedColorTemperature(c->white.x, c->white.y);
  return true;
}

// M = P Q^T (Q Q^T)^-1 with P the XYZ of white, red, green and blue and Q
// their RGB (1,1,1), (1,0,0), (0,1,0), (0,0,1).
bool BuildRGBToXYZMatrices(MonitorColorimetry* c) {
  // With four colours for three channels the result is a least-squares fit: each column of M is
  // the primary's XYZ plus a quarter of the white less the sum of the primaries. A white Y of 104
  // against a sum of 100 adds 1 to each primary's Y.
  static const double q[3][4] = {{1, 1, 0, 0}, {1, 0, 1, 0}, {1, 0, 0, 1}};
  const double* p[4] = {c->whiteXYZ, c->redXYZ, c->greenXYZ, c->blueXYZ};
  double pqt[9] = {}, qqt[9] = {}, qqtInverse[9], m[9], mInverse[9];
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) {
      for (int j = 0; j < 4; ++j) {
        pqt[r * 3 + k] += p[j][r] * q[k][j];
        qqt[r * 3 + k] += q[r][j] * q[k][j];
      }
    }
  }
  if (QsaMatrix3Invert(qqt, qqtInverse) != kQsaOk) return false;
  QsaMatrixMultiply(3, pqt, qqtInverse, m);
  // Both matrices are ready before either is copied, so the record never holds a new one beside an
  // old one.
  if (QsaMatrix3Invert(m, mInverse) != kQsaOk) return false;
  QsaVectorCopy(9, m, c->rgbToXyz);
  QsaVectorCopy(9, mInverse, c->xyzToRgb);
  return true;
}

namespace {

void StoreYxy(uint8_t* p, const YxyMeasurement& m) {
  const double v[4] = {m.Y, m.x, m.y, m.z};
  StoreLeDoubles(p, v, 4);
}

void LoadYxy(const uint8_t* p, YxyMeasurement* m) {
  double v[4];
  LoadLeDoubles(p, v, 4);
  *m = YxyMeasurement{v[0], v[1], v[2], v[3]};
}

}  // namespace

// Offsets are fixed and must match LoadMonitorColorimetry. A Yxy takes four doubles, 32 bytes,
// hence the steps 8, 40, 72, 104. Bytes 2 to 7 and 416 to 417 are not written, and the block must
// hold at least 434 bytes, as the limits end at 418 + 16.
void StoreMonitorColorimetry(const MonitorColorimetry& c, uint8_t* block) {
  StoreLe16(block, static_cast<uint16_t>(c.freshMark));
  StoreYxy(block + 8, c.red);
  StoreYxy(block + 40, c.green);
  StoreYxy(block + 72, c.blue);
  StoreYxy(block + 104, c.white);
  StoreLeDouble(block + 136, c.colorTemperature);
  StoreLeDouble(block + 144, c.gamma);
  StoreLeDoubles(block + 152, c.redXYZ, 3);
  StoreLeDoubles(block + 176, c.greenXYZ, 3);
  StoreLeDoubles(block + 200, c.blueXYZ, 3);
  StoreLeDoubles(block + 224, c.whiteXYZ, 3);
  StoreLeDoubles(block + 248, c.sumXYZ, 3);
  StoreLeDoubles(block + 272, c.xyzToRgb, 9);
  StoreLeDoubles(block + 344, c.rgbToXyz, 9);
  for (int i = 0; i < 8; ++i) StoreLe16(block + 418 + 2 * i, static_cast<uint16_t>(c.limits[i]));
}

// Reads back the same offsets without checking the values, so the block must have been filled in
// this layout.
void LoadMonitorColorimetry(const uint8_t* block, MonitorColorimetry* c) {
  c->freshMark = static_cast<int16_t>(LoadLe16(block));
  LoadYxy(block + 8, &c->red);
  LoadYxy(block + 40, &c->green);
  LoadYxy(block + 72, &c->blue);
  LoadYxy(block + 104, &c->white);
  c->colorTemperature = LoadLeDouble(block + 136);
  c->gamma = LoadLeDouble(block + 144);
  LoadLeDoubles(block + 152, c->redXYZ, 3);
  LoadLeDoubles(block + 176, c->greenXYZ, 3);
  LoadLeDoubles(block + 200, c->blueXYZ, 3);
  LoadLeDoubles(block + 224, c->whiteXYZ, 3);
  LoadLeDoubles(block + 248, c->sumXYZ, 3);
  LoadLeDoubles(block + 272, c->xyzToRgb, 9);
  LoadLeDoubles(block + 344, c->rgbToXyz, 9);
  for (int i = 0; i < 8; ++i) c->limits[i] = static_cast<int16_t>(LoadLe16(block + 418 + 2 * i));
}
