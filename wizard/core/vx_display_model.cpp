#include "wizard/core/vx_display_model.h"

#include <cmath>

#include "colorlib/numeric/numeric_kernel.h"

namespace {

constexpr int kPoints = DisplayModel::kCurvePoints;

double* Curve(DisplayModel* model, int channel) {
  double* curves[3] = {model->red, model->green, model->blue};
  return curves[channel];
}

const double* Curve(const DisplayModel& model, int channel) {
  const double* curves[3] = {model.red, model.green, model.blue};
  return curves[channel];
}

double Gamma(const DisplayModel& model, int channel) {
  return std::log(Curve(model, channel)[kPoints / 2]) / std::log(model.level[kPoints / 2]);
}

// Local exponents of one channel's normalised grey steps y over x, the
// empty ones (ends, near-black steps) taken from their neighbours towards
// the middle.
void LocalExponents(int32_t n, const double* x, const double* y, double* e) {
  for (int32_t i = 0; i < n; ++i)
    e[i] = (i == 0 || i == n - 1 || y[i] < 0.001) ? 0.0 : std::log(y[i]) / std::log(x[i]);
  for (int32_t i = n / 2 - 1; i >= 0; --i)
    if (e[i] == 0.0) e[i] = e[i + 1];
  for (int32_t i = n / 2 + 1; i < n; ++i)
    if (e[i] == 0.0) e[i] = e[i - 1];
}

// A grey step whose luminance is within this share of the white's, and
// every step after it, shows the display clipped: a panel's own response
// is still short of its white by a tenth or more one step below it.
constexpr double kClippedShare = 0.98;

// Where the display clips, from its greys' luminance y over x (black taken
// off, the white 1): the first step k (1 <= k < n - 1) from which every
// step reaches kClippedShare of the white, 0 when none does; and the level
// where the luminance, carried on from the two steps below k by their
// local exponent, reaches the white.  The contrast drives all channels
// alike, so they clip at that one level; the channels' own values, which
// the primaries' crosstalk bends, would place it apart for each.
struct ToneClip {
  int32_t step = 0;
  double level = 1;
};

ToneClip FindClip(int32_t n, const double* x, const double* y) {
  ToneClip clip;
  int32_t k = n - 1;
  while (k > 1 && y[k - 1] >= kClippedShare) --k;
  if (k == n - 1 || k < 3 || !(y[k - 2] > 0.0) || !(y[k - 1] > y[k - 2])) return clip;
  const double exponent = std::log(y[k - 1] / y[k - 2]) / std::log(x[k - 1] / x[k - 2]);
  clip.step = k;
  // On the model's grid of levels, so that its curves reach the white at
  // a point of their own rather than inside their last span.
  const double level = QsaClamp(x[k - 1] * std::pow(y[k - 1], -1.0 / exponent), x[k - 1], x[k]);
  const double grid = DisplayModel::kCurvePoints - 1;
  clip.level = std::fmin(std::ceil(level * grid - 1e-9) / grid, 1.0);
  return clip;
}

// A clipping channel from its step below the clip, v there, to the white
// at the clip level, along the power that joins them; the white above.
double ClippedResponse(const ToneClip& clip, double below, double v, double level) {
  if (level >= clip.level || v >= 1.0) return 1.0;
  if (!(v > 0.0)) return 0.0;
  return v * std::pow(level / below, std::log(v) / std::log(below / clip.level));
}

// The greys' luminance normalised to the white, the black taken off.
void GreyLuminance(int32_t n, const double (*greys)[3], double* y) {
  const double black = greys[0][1], white = greys[n - 1][1] - black;
  for (int32_t i = 0; i < n; ++i) y[i] = white > 0.0 ? (greys[i][1] - black) / white : 0.0;
}

void Multiply(const double m[3][3], const double v[3], double out[3]) {
  for (int r = 0; r < 3; ++r) out[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
}

}  // namespace

double QsaLookupToneCurve(int32_t n, const double* xs, const double* ys, double power, double v) {
  if (v < 0.0) return 0.0;
  if (v < xs[0]) return v * ys[0] / xs[0];
  if (v > xs[n - 1]) return std::pow(v, power) * xs[n - 1];
  int32_t low = -1, high = -1;
  for (int32_t j = 0; j + 1 < n; ++j)
    if (xs[j] <= v && v < xs[j + 1]) low = j;
  for (int32_t i = n - 1; i > 0 && high < 0; --i)
    if (xs[i - 1] < v && v <= xs[i]) high = i;
  if (low < 0 || high <= low) return QsaTableInterpolateLinear(n, xs, ys, v);
  return QsaTableInterpolateLinear(high - low + 1, xs + low, ys + low, v);
}

void BuildToneCurves(DisplayModel* model, double gammaRed, double gammaGreen, double gammaBlue) {
  const double gammas[3] = {gammaRed, gammaGreen, gammaBlue};
  for (int i = 0; i < kPoints; ++i) {
    model->level[i] = i * 0.01;
    for (int c = 0; c < 3; ++c) Curve(model, c)[i] = std::pow(model->level[i], gammas[c]);
  }
}

QsaStatus SetPrimaries(DisplayModel* model, const double red[3], const double green[3], const double blue[3]) {
  double m[9];
  const double* rows[3] = {red, green, blue};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r * 3 + c] = rows[r][c] * 0.01;
  QsaMatrixTranspose(3, m);
  for (int i = 0; i < 9; ++i) model->rgbToXyz[i / 3][i % 3] = m[i];
  double inverse[9];
  if (QsaStatus status = QsaMatrix3Invert(m, inverse)) return status;
  for (int i = 0; i < 9; ++i) model->xyzToRgb[i / 3][i % 3] = inverse[i];
  return kQsaOk;
}

void FitToneCurves(DisplayModel* model, int32_t n, const double (*greys)[3]) {
  double x[64], y[3][64], e[64], r[64];
  if (n < 3 || n > 64) return;
  double white[3];
  Multiply(model->xyzToRgb, greys[n - 1], white);
  for (int32_t i = 0; i < n; ++i) {
    double rgb[3], ratio[3];
    Multiply(model->xyzToRgb, greys[i], rgb);
    QsaVectorDiv(3, rgb, white, ratio);
    for (int c = 0; c < 3; ++c) y[c][i] = ratio[c];
    x[i] = double(i) / (n - 1);
  }
  double luminance[64];
  GreyLuminance(n, greys, luminance);
  const ToneClip clip = FindClip(n, x, luminance);
  for (int c = 0; c < 3; ++c) {
    LocalExponents(n, x, y[c], e);
    for (int32_t i = 0; i < n; ++i) r[i] = y[c][i] - std::pow(x[i], e[i]);
    for (int i = 0; i < kPoints; ++i) {
      const double level = i * 0.01;
      model->level[i] = level;
      const double value = clip.step && level > x[clip.step - 1]
                               ? ClippedResponse(clip, x[clip.step - 1], y[c][clip.step - 1], level)
                               : std::pow(level, QsaTableInterpolateLinear(n, x, e, level)) +
                                     QsaTableInterpolateLinear(n, x, r, level);
      Curve(model, c)[i] = QsaClamp(value, 0.0, 1.0);
    }
  }
}

bool GreysClip(int32_t n, const double (*greys)[3]) {
  if (n < 3 || n > 64) return false;
  double luminance[64];
  GreyLuminance(n, greys, luminance);
  return luminance[n - 2] >= kClippedShare;
}

void GetGammas(const DisplayModel& model, double* red, double* green, double* blue) {
  double* outs[3] = {red, green, blue};
  for (int c = 0; c < 3; ++c)
    if (outs[c]) *outs[c] = Gamma(model, c);
}

void LinearFromDevice(const DisplayModel& model, const double device[3], double linear[3]) {
  for (int c = 0; c < 3; ++c)
    linear[c] = QsaLookupToneCurve(kPoints, model.level, Curve(model, c), Gamma(model, c), device[c] / 255.0);
}

void DeviceFromLinear(const DisplayModel& model, const double linear[3], double device[3]) {
  for (int c = 0; c < 3; ++c)
    device[c] = 255.0 * QsaLookupToneCurve(kPoints, Curve(model, c), model.level, 1.0 / Gamma(model, c), linear[c]);
}

void DeviceFromScaledLinear(const DisplayModel& model, const double scaled[3], double device[3]) {
  const double linear[3] = {scaled[0] / 255.0, scaled[1] / 255.0, scaled[2] / 255.0};
  DeviceFromLinear(model, linear, device);
}

void DeviceFromXYZ(const DisplayModel& model, const double xyz[3], double device[3]) {
  double linear[3];
  Multiply(model.xyzToRgb, xyz, linear);
  for (double& v : linear) v *= 0.01;
  DeviceFromLinear(model, linear, device);
}

void DeviceFromXYZScaled(const DisplayModel& model, const double xyz[3], double fraction, double device[3]) {
  double linear[3];
  Multiply(model.xyzToRgb, xyz, linear);
  const double largest = std::fmax(linear[0], std::fmax(linear[1], linear[2]));
  for (double& v : linear) v = largest > 0.0 ? v * fraction / largest : 0.0;
  DeviceFromLinear(model, linear, device);
}

void XYZFromDevice(const DisplayModel& model, const double device[3], double* xyz) {
  if (!xyz) return;
  double linear[3];
  LinearFromDevice(model, device, linear);
  for (double& v : linear) v *= 100.0;
  Multiply(model.rgbToXyz, linear, xyz);
}

void MonitorPrimaries::SetPrimary(int32_t row, const double xyz[3]) {
  if (row < 0 || row > 2) return;
  for (int c = 0; c < 3; ++c) rows[row][c] = xyz[c];
}

void MonitorPrimaries::LinearRGBFromXYZ(const double xyz[3], double rgb[3]) const {
  double m[9], inverse[9];
  for (int i = 0; i < 9; ++i) m[i] = rows[i / 3][i % 3];
  QsaMatrixTranspose(3, m);
  if (QsaMatrix3Invert(m, inverse) != kQsaOk) {
    rgb[0] = rgb[1] = rgb[2] = -1.0;
    return;
  }
  QsaMatrixTimesVector(3, inverse, xyz, rgb);
}
