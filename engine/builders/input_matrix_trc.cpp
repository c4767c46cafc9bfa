#include "engine/builders/input_matrix_trc.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "colorlib/icc/tag_values.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/tristimulus.h"
#include "colorlib/measure/meas_gamut_mapping.h"
#include "engine/api/gamut_selection.h"
#include "engine/api/option_store.h"
#include "engine/builders/matrix_curve_fit.h"
#include "colorlib/spaces/display_primaries.h"
#include "engine/models/channel_curve_setup.h"

namespace {

constexpr double kTop = 255;

struct Colorants {
  double red[3], green[3], blue[3];
};

QsaStatus ScaledColorants(const QsaPolynomialModel* model, Colorants* c) {
  QsaStatus status = QsaPolynomialModelPrimaries(model, c->red, c->green, c->blue);
  return status == kQsaOk ? QsaScalePrimariesToWhite(QsaD50White, c->red, c->green, c->blue) : status;
}

QsaStatus CornerXYZ(QsaMeasData* set, int corner, double* xyz) {
  double patch[10] = {};
  QsaStatus status = QsaMeasDataGetCornerPatch(set, corner, patch);
  return status == kQsaOk ? QsaColorConvertTristimulus(QsaMeasDataGetColorSpace(set), patch, kQsaSigXYZ, xyz) : status;
}

QsaStatus WriteMatrixTags(QsaProfileRec* profile, const Colorants& c, const double* white) {
  QsaStatus status = QsaICCSetXYZTag(profile, QsaFourCC("rXYZ"), c.red[0], c.red[1], c.red[2]);
  if (status == kQsaOk) status = QsaICCSetXYZTag(profile, QsaFourCC("gXYZ"), c.green[0], c.green[1], c.green[2]);
  if (status == kQsaOk) status = QsaICCSetXYZTag(profile, QsaFourCC("bXYZ"), c.blue[0], c.blue[1], c.blue[2]);
  if (status == kQsaOk) status = QsaICCSetXYZTag(profile, QsaFourCC("wtpt"), white[0], white[1], white[2]);
  if (status == kQsaOk) status = QsaICCSetXYZTag(profile, QsaFourCC("bkpt"), 0, 0, 0);
  return status;
}

// Per channel the profile's tone curve (0..1) at a device value 0..255.
using ChannelResponse = std::function<double(int channel, double drive)>;

// The colorants scaled, X, Y and Z each, so that the profile gives the
// D50 white for the white's device values: relative colorimetry then
// takes the chart's white to the PCS white, and absolute colorimetry,
// which scales X, Y and Z back by the media white, gives the chart's
// colours without a tilt of hue.  20104 when the white gives a component
// at or below 0.
QsaStatus PinColorantsToWhite(const double* drive, const ChannelResponse& response, Colorants* c) {
  const double level[3] = {response(0, drive[0]), response(1, drive[1]), response(2, drive[2])};
  double* columns[3] = {c->red, c->green, c->blue};
  for (int r = 0; r < 3; ++r) {
    const double white = level[0] * c->red[r] + level[1] * c->green[r] + level[2] * c->blue[r];
    if (!(white > 0)) return kQsaSingularMatrix;
    for (double* column : columns) column[r] *= QsaD50White[r] / white;
  }
  return kQsaOk;
}

// The media white: for a camera's modelled white the session's (the
// model's full drive), otherwise the measured white of the chart, brought
// down to Y = 100 where it lies above the PCS white.
QsaStatus WhitePoint(TsmSession* session, bool camera, double* white) {
  QsaStatus status;
  if (camera && TsmWhiteIsModelled(session)) {
    QsaColorRec xyz{};
    status = session->mediaWhite.ConvertInto(kQsaSigXYZ, &xyz);
    std::copy(xyz.value, xyz.value + 3, white);
    return status;
  }
  status = CornerXYZ(session->colorWorkingSet, kQsaCornerWhite, white);
  const double above = white[1] / QsaD50White[1];
  if (status == kQsaOk && above > 1)
    for (int i = 0; i < 3; ++i) white[i] /= above;
  return status;
}

// A stated white that the camera clipped: the tone curves follow the
// chart's response, taken over the levels at which the colorants give the
// D50 white, up to the level below the white's device values, and step to
// 1 there, as the camera's light steps where it clips; the colorants are
// scaled by those levels.  (Pinned colorants would scale every colour by
// what the white's light exceeds full drive's by.)
class ClippedWhiteStep {
 public:
  // 20104 when the colorants give the white only with a channel at or
  // below no light.
  QsaStatus Take(const TsmSession* session, Colorants* c) {
    double m[9], inverse[9];
    const double* columns[3] = {c->red, c->green, c->blue};
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) m[3 * r + k] = columns[k][r];
    QsaStatus status = TsmStatedWhiteDrive(session, drive_);
    if (status == kQsaOk) status = QsaMatrix3Invert(m, inverse);
    for (int k = 0; k < 3 && status == kQsaOk; ++k) {
      levels_[k] = inverse[3 * k] * QsaD50White[0] + inverse[3 * k + 1] * QsaD50White[1] +
                   inverse[3 * k + 2] * QsaD50White[2];
      if (!(levels_[k] > 0)) status = kQsaSingularMatrix;
    }
    double* scaled[3] = {c->red, c->green, c->blue};
    for (int k = 0; k < 3 && status == kQsaOk; ++k)
      for (int r = 0; r < 3; ++r) scaled[k][r] *= levels_[k];
    return status;
  }
  // A curve's value (0..1) at a device value (0..255), from the chart's
  // response there.
  double Value(int channel, double drive, double response) const {
    return drive >= std::floor(drive_[channel]) ? 1 : std::min(1.0, response / levels_[channel]);
  }

 private:
  double drive_[3], levels_[3];
};

// The colorants held to the stated white: pinned to it through the tone
// curves (their response), or, for a white the camera clipped, scaled for
// the curves' step.
QsaStatus HoldColorantsAtWhite(const TsmSession* session, const ChannelResponse& response, ClippedWhiteStep* step,
                               Colorants* c) {
  if (step) return step->Take(session, c);
  double drive[3];
  const QsaStatus status = TsmStatedWhiteDrive(session, drive);
  return status == kQsaOk ? PinColorantsToWhite(drive, response, c) : status;
}

// The white point and the colorants' tags, the colorants first held to the
// white when a response is given.
QsaStatus WriteColorantsAndWhite(TsmSession* session, bool camera, const ChannelResponse* pin,
                                 ClippedWhiteStep* step, Colorants* c) {
  double white[3];
  QsaStatus status = pin ? HoldColorantsAtWhite(session, *pin, step, c) : QsaStatus(kQsaOk);
  if (status == kQsaOk) status = WhitePoint(session, camera, white);
  if (status == kQsaOk) status = WriteMatrixTags(session->profile, *c, white);
  return status;
}

// Channel c's response along its own ramp (component c of XYZ).
QsaStatus PrimaryResponse(const QsaPolynomialModel* model, int channel, double v, double* out) {
  double level[3] = {0, 0, 0}, xyz[3];
  level[channel] = v;
  QsaStatus status = QsaPolynomialModelXYZ(model, level[0], level[1], level[2], xyz);
  *out = xyz[channel];
  return status;
}

// The grey ramp (v, v, v): XYZ of the model, or for cameras the model's
// own curve stage.
QsaStatus GreyResponse(const QsaPolynomialModel* model, bool camera, double v, double* out) {
  return camera ? QsaLinearizePolynomialModelInput(v, v, v, kQsaSigRGB, out, model) : QsaPolynomialModelXYZ(model, v, v, v, out);
}

QsaStatus ToneCurves(const QsaPolynomialModel* model, bool fromPrimaries, bool camera, int n,
                     std::vector<uint16_t>* curves) {
  double low[3], high[3], at[3];
  QsaStatus status = kQsaOk;
  for (int c = 0; c < 3 && status == kQsaOk && fromPrimaries; ++c) {
    status = PrimaryResponse(model, c, 0, &low[c]);
    if (status == kQsaOk) status = PrimaryResponse(model, c, kTop, &high[c]);
  }
  if (!fromPrimaries) status = GreyResponse(model, camera, 0, low);
  if (!fromPrimaries && status == kQsaOk) status = GreyResponse(model, camera, kTop, high);
  for (int i = 0; i < n && status == kQsaOk; ++i) {
    const double v = i * kTop / (n - 1);
    for (int c = 0; c < 3 && status == kQsaOk && fromPrimaries; ++c) status = PrimaryResponse(model, c, v, &at[c]);
    if (!fromPrimaries) status = GreyResponse(model, camera, v, at);
    for (int c = 0; c < 3; ++c) {
      const double range = high[c] - low[c];
      const double value = range != 0 ? std::clamp((at[c] - low[c]) / range, 0.0, 1.0) : 0.0;
      curves[c][size_t(i)] = QsaScaleToWord(value, 0, 1);
    }
  }
  for (int c = 0; c < 3; ++c) {
    curves[c].front() = 0;
    curves[c].back() = 65535;
  }
  return status;
}

using ToneCurveSet = std::vector<uint16_t>[3];

// A tone curve's value (0..1) at a device value 0..255, interpolated
// between its entries as a colour engine reads it.
double CurveValue(const std::vector<uint16_t>& curve, double drive) {
  const double at = std::clamp(drive / kTop, 0.0, 1.0) * double(curve.size() - 1);
  const size_t i = std::min(size_t(at), curve.size() - 2);
  return (curve[i] + (curve[i + 1] - curve[i]) * (at - double(i))) / 65535.0;
}

QsaStatus ModelToneCurves(TsmSession* session, const QsaPolynomialModel* model, bool camera, ToneCurveSet& curves) {
  const int n = std::max<int>(2, session->curveResolution);
  try {
    for (auto& curve : curves) curve.resize(size_t(n));
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
  const bool fromPrimaries = TsmGetOptionInteger(session, ".GrayAxisMethod", 0) != 0;
  return ToneCurves(model, fromPrimaries, camera, n, curves);
}

// The tone curves stepped to a clipped white.
void StepToneCurves(const ClippedWhiteStep& step, ToneCurveSet& curves) {
  for (int c = 0; c < 3; ++c) {
    const size_t n = curves[c].size();
    for (size_t i = 0; i < n; ++i) {
      const double drive = double(i) * kTop / double(n - 1);
      curves[c][i] = QsaScaleToWord(step.Value(c, drive, curves[c][i] / 65535.0), 0, 1);
    }
  }
}

QsaStatus WriteToneCurves(TsmSession* session, const ToneCurveSet& curves) {
  const uint32_t kTags[3] = {QsaFourCC("rTRC"), QsaFourCC("gTRC"), QsaFourCC("bTRC")};
  QsaStatus status = kQsaOk;
  for (int c = 0; c < 3 && status == kQsaOk; ++c)
    status = QsaICCSetCurveTag(session->profile, kTags[c], int(curves[c].size()), curves[c].data());
  return status;
}

// The chart as matrix-and-curve patches: device values and XYZ.
std::vector<TsmMatrixCurvePatch> ChartPatches(QsaMeasData* device, QsaMeasData* colours) {
  std::vector<TsmMatrixCurvePatch> patches(size_t(QsaMeasDataGetCount(device)));
  const icColorSpaceSignature space = QsaMeasDataGetColorSpace(colours);
  for (size_t i = 0; i < patches.size(); ++i) {
    double values[10] = {}, colour[10] = {};
    QsaMeasDataGetPatch(device, int(i), values);
    QsaMeasDataGetPatch(colours, int(i), colour);
    QsaColorConvertTristimulus(space, colour, kQsaSigXYZ, patches[i].light);
    std::copy(values, values + 3, patches[i].drive);
  }
  return patches;
}

// The colorants of the fitted matrix: each channel's full light, on the
// scale of the colours fitted.  A scanner's colorimetric colours are
// relative to the chart's white, so the matrix as fitted gives that white
// the PCS white wherever the device drives it (full drive may lie above),
// and absolute colorimetry gives the chart's colours back through the
// measured white.  (Pinning the white patch exactly would carry the fit's
// error there into every colour as a cast.)  A camera's colorants are
// pinned at the white it states: full drive, or its chart's white patch.
Colorants FittedColorants(const TsmMatrixCurves& fit) {
  Colorants c{};
  double* columns[3] = {c.red, c.green, c.blue};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) columns[k][r] = fit.matrix[3 * r + k];
  return c;
}

QsaStatus WriteFittedCurves(TsmSession* session, const TsmMatrixCurves& fit, const ClippedWhiteStep* step) {
  const int n = std::max<int>(2, session->curveResolution);
  const uint32_t kTags[3] = {QsaFourCC("rTRC"), QsaFourCC("gTRC"), QsaFourCC("bTRC")};
  std::vector<uint16_t> curve;
  try {
    curve.resize(size_t(n));
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
  QsaStatus status = kQsaOk;
  for (int c = 0; c < 3 && status == kQsaOk; ++c) {
    for (int i = 0; i < n; ++i) {
      const double drive = i * kTop / (n - 1), response = TsmMatrixCurveResponse(fit, c, drive);
      curve[size_t(i)] = QsaScaleToWord(step ? step->Value(c, drive, response) : response, 0, 1);
    }
    curve.back() = 65535;
    status = QsaICCSetCurveTag(session->profile, kTags[c], n, curve.data());
  }
  return status;
}

// The matrix and curves of a chart, whose levels show their noise only
// from level to level.
QsaStatus FitChart(QsaMeasData* device, QsaMeasData* colours, TsmMatrixCurves* fit) {
  return TsmFitMatrixCurves(ChartPatches(device, colours), fit, nullptr, TsmLevelNoise::kWithNeighbours);
}

// The tags of the matrix and the tone curves fitted to the chart together,
// each curve the channel's own response: a grey the device sees as grey
// stays grey, whatever the primaries.  20003 when the chart does not show
// each channel at two levels.
QsaStatus FittedMatrixTrc(TsmSession* session, QsaMeasData* device, QsaMeasData* colours, bool camera) {
  TsmModelChart chart;
  TsmMatrixCurves fit;
  QsaStatus status = chart.Take(session, device, colours);
  if (status == kQsaOk) status = FitChart(chart.device(), chart.colours(), &fit);
  if (status != kQsaOk) return status;
  Colorants colorants = FittedColorants(fit);
  const ChannelResponse response = [&fit](int c, double drive) { return TsmMatrixCurveResponse(fit, c, drive); };
  ClippedWhiteStep step;
  ClippedWhiteStep* clipped = session->statedWhiteClip.Any() ? &step : nullptr;
  status = WriteColorantsAndWhite(session, camera, camera ? &response : nullptr, clipped, &colorants);
  if (status == kQsaOk) status = WriteFittedCurves(session, fit, clipped);
  return status;
}

// The lowest level (0..1) above no signal at which the chart measures
// each channel.
void LowestChartLevels(QsaMeasData* device, double* lowest) {
  std::fill(lowest, lowest + 3, 1.0);
  for (int i = 0; i < QsaMeasDataGetCount(device); ++i) {
    double values[10] = {};
    if (QsaMeasDataGetPatch(device, i, values) != kQsaOk) continue;
    for (int c = 0; c < 3; ++c)
      if (values[c] > 0) lowest[c] = std::min(lowest[c], values[c] / kTop);
  }
}

// How a curve joins the fit's response below the chart's lowest level l
// of its channel: the curve is the response times a factor that meets the
// curve's value there and its slope just above (over one step of the
// smooth and grey-axis methods' 51 samples), r + r' (x - l) x / l, which
// keeps the value r at no light; held within half and twice r.  A curve
// that met the value alone would kink at l, and a table interpolates
// across the kink in its darkest cells, where a chart's black patch lies.
class ToeJoin {
 public:
  QsaStatus Set(const TsmMatrixCurves& fit, const QsaChannelCurveRec* curves, int channel, double level) {
    level_ = level;
    const double above = std::min(1.0, level + kSlopeStep);
    double at = 0, next = 0;
    QsaStatus status = QsaChannelCurveForward(curves, kQsaSigNormalized3, channel, level, &at);
    if (status == kQsaOk) status = QsaChannelCurveForward(curves, kQsaSigNormalized3, channel, above, &next);
    const double response = TsmMatrixCurveResponse(fit, channel, level * kTop);
    const double responseAbove = TsmMatrixCurveResponse(fit, channel, above * kTop);
    ratio_ = response > 0 ? at / response : 0;
    slope_ = responseAbove > 0 && above > level ? (next / responseAbove - ratio_) / (above - level) : 0;
    return status;
  }
  bool Holds() const { return ratio_ > 0; }
  double Factor(double x) const {
    return std::clamp(ratio_ + slope_ * (x - level_) * x / level_, ratio_ / 2, 2 * ratio_);
  }

 private:
  static constexpr double kSlopeStep = 0.02;
  double level_ = 0, ratio_ = 0, slope_ = 0;
};

// The curves as they are from the chart's lowest level of each channel up,
// and below it the fit's response joined to them (ToeJoin), down to no
// light.
QsaStatus ContinueBelowChart(const TsmMatrixCurves& fit, const double* lowest, QsaChannelCurveRec* curves) {
  constexpr int n = kTsmMatrixCurveEntries;
  std::vector<double> samples(3 * size_t(n));
  for (int c = 0; c < 3; ++c) {
    ToeJoin join;
    QsaStatus status = join.Set(fit, curves, c, lowest[c]);
    for (int j = 0; j < n && status == kQsaOk; ++j) {
      const double x = double(j) / (n - 1);
      double& y = samples[size_t(c) * n + size_t(j)];
      if (x < lowest[c] && join.Holds())
        y = TsmMatrixCurveResponse(fit, c, x * kTop) * join.Factor(x);
      else
        status = QsaChannelCurveForward(curves, kQsaSigNormalized3, c, x, &y);
    }
    if (status != kQsaOk) return status;
  }
  return QsaSetSampledChannelCurves(curves, n, samples.data());
}

constexpr int kCubeCorners = 8;
constexpr double kCorners[kCubeCorners][3] = {{0, 0, 0},   {255, 255, 255}, {255, 0, 0},   {0, 255, 0},
                                              {0, 0, 255}, {0, 255, 255},   {255, 0, 255}, {255, 255, 0}};

// The cube corners after the chart: black as the plain conversion of RGB
// (0, 0, 0), the others as the model gives them.
QsaStatus AppendCubeCorners(const QsaPolynomialModel* model, QsaMeasData* device, QsaMeasData* colours) {
  const icColorSpaceSignature space = QsaMeasDataGetColorSpace(colours);
  QsaStatus status = kQsaOk;
  for (int i = 0; i < kCubeCorners && status == kQsaOk; ++i) {
    double values[10] = {kCorners[i][0], kCorners[i][1], kCorners[i][2]}, colour[10] = {};
    QsaColorRec plain{};
    if (i == 0) {
      status = QsaColorConvert(kQsaSigRGB, values, space, &plain);
      std::copy(plain.value, plain.value + 3, colour);
    } else {
      status = QsaEvaluatePolynomialModel(values[0], values[1], values[2], space, colour, model);
    }
    if (status == kQsaOk) status = QsaMeasDataAppendPatch(device, values);
    if (status == kQsaOk) status = QsaMeasDataAppendPatch(colours, colour);
  }
  return status;
}

// The tags of the polynomial model of the curve options: for a chart the
// matrix-and-curve fit cannot take.
QsaStatus ModelMatrixTrc(TsmSession* session, QsaMeasData* device, QsaMeasData* colours, bool camera) {
  TsmModelChart chart;
  QsaPolynomialModel* model = nullptr;
  QsaStatus status = chart.Take(session, device, colours);
  if (status == kQsaOk)
    status = QsaCreatePolynomialModel(chart.device(), chart.colours(), &model, TsmInputModelOptions(session, camera),
                                      nullptr);
  ClippedWhiteStep step;
  ClippedWhiteStep* clipped = session->statedWhiteClip.Any() ? &step : nullptr;
  Colorants colorants{};
  ToneCurveSet curves;
  if (status == kQsaOk)
    status = clipped ? QsaPolynomialModelPrimaries(model, colorants.red, colorants.green, colorants.blue)
                     : ScaledColorants(model, &colorants);
  if (status == kQsaOk) status = ModelToneCurves(session, model, camera, curves);
  const ChannelResponse response = [&curves](int c, double drive) { return CurveValue(curves[c], drive); };
  if (status == kQsaOk) status = WriteColorantsAndWhite(session, camera, &response, clipped, &colorants);
  if (status == kQsaOk && clipped) StepToneCurves(step, curves);
  if (status == kQsaOk) status = WriteToneCurves(session, curves);
  QsaFreePolynomialModel(model);
  return status;
}

}  // namespace

QsaStatus TsmFitInputCurves(QsaMeasData* device, QsaMeasData* colours, const QsaCurveFitOptions& method,
                            std::unique_ptr<QsaChannelCurveRec>* out) {
  out->reset(new (std::nothrow) QsaChannelCurveRec{});
  QsaChannelCurveRec* curves = out->get();
  if (!curves) return kQsaOutOfMemory;
  TsmMatrixCurves fit;
  const bool fitted = FitChart(device, colours, &fit) == kQsaOk;
  if (fitted && !method.greyAxis && method.smooth == 0)
    return QsaSetSampledChannelCurves(curves, kTsmMatrixCurveEntries, fit.response.data());
  QsaStatus status = QsaFitChannelCurves(curves, device, colours, 1.0, method, nullptr);
  if (status != kQsaOk || !fitted) return status;
  double lowest[3];
  LowestChartLevels(device, lowest);
  return ContinueBelowChart(fit, lowest, curves);
}

namespace {

// The colours scaled, X, Y and Z each.
QsaStatus ScaledColours(QsaMeasData* colours, const double* scale, QsaMeasDataPtr* out) {
  out->reset(QsaMeasDataDuplicate(colours));
  if (!*out) return kQsaOutOfMemory;
  const icColorSpaceSignature space = QsaMeasDataGetColorSpace(colours);
  QsaStatus status = kQsaOk;
  for (int i = 0; status == kQsaOk && i < QsaMeasDataGetCount(colours); ++i) {
    double patch[10] = {}, xyz[3];
    status = QsaMeasDataGetPatch(colours, i, patch);
    if (status == kQsaOk) status = QsaColorConvertTristimulus(space, patch, kQsaSigXYZ, xyz);
    for (int c = 0; c < 3; ++c) xyz[c] *= scale[c];
    if (status == kQsaOk) status = QsaColorConvertTristimulus(kQsaSigXYZ, xyz, space, patch);
    if (status == kQsaOk) status = QsaMeasDataSetPatch(out->get(), i, patch);
  }
  return status;
}

// The scale that takes the full drive of the chart's matrix and curves
// (the sum of the channels' full light) to the D50 white; 1 when the chart
// does not fit.
void FullDriveScale(QsaMeasData* device, QsaMeasData* colours, double* scale) {
  TsmMatrixCurves fit;
  const bool fitted = FitChart(device, colours, &fit) == kQsaOk;
  for (int r = 0; r < 3; ++r) {
    const double full = fitted ? fit.matrix[3 * r] + fit.matrix[3 * r + 1] + fit.matrix[3 * r + 2] : 0;
    scale[r] = full > 0 ? QsaD50White[r] / full : 1;
  }
}

// With the chart's white patch stated, the colours (relative to the
// patch) in the frame of full drive; none otherwise.
QsaStatus FullDriveFrame(const TsmSession* session, QsaMeasData* device, QsaMeasData* colours,
                         QsaMeasDataPtr* framed) {
  if (!TsmStatesWhitePatch(session)) return kQsaOk;
  double scale[3];
  FullDriveScale(device, colours, scale);
  return ScaledColours(colours, scale, framed);
}

// Whether a camera's device value lies at the top of the range: one
// within a level of full drive shows no more than that the light reached it.
bool TopOfRange(double level) { return level > kTop - 1; }

// How far the light the chart foretells for the white may lie above the
// light its device value shows before the value is taken as clipped: the
// matrix and curves fitted without the white miss its light by well under
// that, while a camera that clips shows the white a tenth of a stop and
// more below its light.
constexpr double kClippedLight = 1.03;

// The level above which the camera's chart checks take a channel of the
// white patch as clipped and ask for a shorter exposure: a camera exposed
// as they ask shows its white at or below it.
constexpr double kWhiteMayClipAbove = 245;

// The camera's own top, where it shows one: the chart's highest level in
// any channel, when a second reading (another channel or patch) lies within
// a level of it, or when it lies above the levels of a white exposed as
// asked (a decoded JPEG's 254 or 250, reached by one channel alone where a
// tinted light clips only the white's lightest channel); above the range
// otherwise (a single reading lower down is as likely the chart's lightest
// light).
double OwnTop(const std::vector<TsmMatrixCurvePatch>& patches) {
  double highest = 0;
  for (const TsmMatrixCurvePatch& p : patches)
    for (double level : p.drive) highest = std::max(highest, level);
  int near = 0;
  for (const TsmMatrixCurvePatch& p : patches)
    for (double level : p.drive) near += level > highest - 1 ? 1 : 0;
  return near > 1 || highest > kWhiteMayClipAbove ? highest : kTop + 1;
}

// Per channel the light the rest of the chart foretells for the white
// patch (the matrix and curves fitted to the patches below each channel's
// highest level, the white's colour through the matrix's inverse), as a
// share of the light the fit gives for the white's device value; false
// when the chart without its highest levels does not fit.
bool ForetoldWhiteLight(const TsmSession* session, const std::vector<TsmMatrixCurvePatch>& all, const double* drive,
                        double* foretold) {
  double highest[3] = {};
  for (const TsmMatrixCurvePatch& p : all)
    for (int c = 0; c < 3; ++c) highest[c] = std::max(highest[c], p.drive[c]);
  std::vector<TsmMatrixCurvePatch> below;
  for (const TsmMatrixCurvePatch& p : all)
    if (p.drive[0] < highest[0] - 1 && p.drive[1] < highest[1] - 1 && p.drive[2] < highest[2] - 1) below.push_back(p);
  TsmMatrixCurves fit;
  double white[3], inverse[9];
  if (TsmFitMatrixCurves(below, &fit, nullptr, TsmLevelNoise::kWithNeighbours) != kQsaOk ||
      CornerXYZ(session->colorWorkingSet, kQsaCornerWhite, white) != kQsaOk ||
      QsaMatrix3Invert(fit.matrix, inverse) != kQsaOk)
    return false;
  for (int c = 0; c < 3; ++c) {
    const double light = inverse[3 * c] * white[0] + inverse[3 * c + 1] * white[1] + inverse[3 * c + 2] * white[2];
    const double shown = TsmMatrixCurveResponse(fit, c, drive[c]);
    if (!(shown > 0)) return false;
    foretold[c] = light / shown;
  }
  return true;
}

}  // namespace

QsaStatus TsmFitModelCurves(const TsmSession* session, QsaMeasData* device, QsaMeasData* colours,
                            const QsaCurveFitOptions& method, std::unique_ptr<QsaChannelCurveRec>* out) {
  QsaMeasDataPtr framed;
  const QsaStatus status = FullDriveFrame(session, device, colours, &framed);
  if (status != kQsaOk) return status;
  return TsmFitInputCurves(device, framed ? framed.get() : colours, method, out);
}

TsmWhiteClip TsmFindStatedWhiteClip(const TsmSession* session) {
  TsmWhiteClip clip;
  double drive[3];
  if (!TsmStatesWhitePatch(session) || TsmStatedWhiteDrive(session, drive) != kQsaOk) return clip;
  const std::vector<TsmMatrixCurvePatch> patches = ChartPatches(session->deviceWorkingSet, session->colorWorkingSet);
  const double own = OwnTop(patches);
  bool below[3], any = false;
  for (int c = 0; c < 3; ++c) {
    below[c] = !TopOfRange(drive[c]) && drive[c] > own - 1;
    any = any || below[c];
  }
  double foretold[3];
  const bool fitted = any && ForetoldWhiteLight(session, patches, drive, foretold);
  for (int c = 0; c < 3; ++c) {
    const bool top = TopOfRange(drive[c]);
    clip.channel[c] = top || (below[c] && fitted && foretold[c] > kClippedLight);
    clip.from[c] = (top ? kTop : drive[c]) - 1;
  }
  return clip;
}

QsaStatus TsmModelChart::Take(const TsmSession* session, QsaMeasData* device, QsaMeasData* colours) {
  device_ = device;
  colours_ = colours;
  const TsmWhiteClip& clip = session->statedWhiteClip;
  if (!clip.Any()) return kQsaOk;
  std::vector<int> clipped;
  for (int i = 0; i < QsaMeasDataGetCount(device); ++i) {
    double values[10] = {};
    if (QsaMeasDataGetPatch(device, i, values) == kQsaOk && clip.Clipped(values)) clipped.push_back(i);
  }
  if (clipped.empty()) return kQsaOk;
  keptDevice_.reset(QsaMeasDataDuplicate(device));
  keptColours_.reset(QsaMeasDataDuplicate(colours));
  if (!keptDevice_ || !keptColours_) return kQsaOutOfMemory;
  QsaStatus status = kQsaOk;
  for (auto i = clipped.rbegin(); i != clipped.rend() && status == kQsaOk; ++i) {
    status = QsaMeasDataDeletePatch(keptDevice_.get(), *i);
    if (status == kQsaOk) status = QsaMeasDataDeletePatch(keptColours_.get(), *i);
  }
  device_ = keptDevice_.get();
  colours_ = keptColours_.get();
  return status;
}

QsaMeasData* TsmCopyWithRoom(QsaMeasData* set, int extra) {
  QsaMeasData* copy = QsaMeasDataDuplicate(set);
  if (copy && QsaMeasDataGrow(copy, extra) != kQsaOk) {
    QsaMeasDataFree(copy);
    return nullptr;
  }
  return copy;
}

QsaStatus TsmExtendInputSets(TsmSession* session, QsaMeasData** device, QsaMeasData** colours) {
  *device = TsmCopyWithRoom(session->deviceWorkingSet, kCubeCorners);
  *colours = TsmCopyWithRoom(session->colorWorkingSet, kCubeCorners);
  QsaStatus status = *device && *colours ? QsaStatus(kQsaOk) : QsaStatus(kQsaOutOfMemory);
  if (status == kQsaOk)
    status = TsmSelectPerceptualTransformation(session, *colours, session->handle->perceptualMode,
                                               QsaMeasDataGetColorSpace(*colours), nullptr, nullptr);
  QsaPolynomialModelOptions options;
  options.constantTerm = true;
  QsaPolynomialModel* model = nullptr;
  if (status == kQsaOk) status = QsaCreatePolynomialModel(*device, *colours, &model, options, nullptr);
  if (status == kQsaOk) status = AppendCubeCorners(model, *device, *colours);
  if (status == kQsaOk) status = QsaMeasDataFindCornerPatches(*device);
  if (status == kQsaOk) status = QsaMeasDataCopyCornerIndexes(*device, *colours);
  if (status == kQsaOk) status = QsaMeasDataApplyTransformation(*colours, session->perceptualTransformation);
  QsaFreePolynomialModel(model);
  if (status != kQsaOk) {
    QsaMeasDataFree(*device);
    QsaMeasDataFree(*colours);
    *device = *colours = nullptr;
  }
  return status;
}

bool TsmWhiteIsModelled(const TsmSession* session) {
  return session->deviceType == kTsmCamera &&
         std::strcmp(TsmGetOptionText(session, ".DCCalcWhitePoint", "Yes"), "Yes") == 0 &&
         std::strcmp(TsmGetOptionText(session, ".DCOldVersion", "No"), "Yes") != 0;
}

bool TsmStatesWhitePatch(const TsmSession* session) {
  return session->deviceType == kTsmCamera && !TsmWhiteIsModelled(session) &&
         std::strcmp(TsmGetOptionText(session, ".DCOldVersion", "No"), "Yes") != 0;
}

void TsmHoldAtStatedWhite(const TsmSession* session, QsaPolynomialModelOptions* options) {
  if (!TsmStatesWhitePatch(session)) return;
  TsmStatedWhiteDrive(session, options->whiteDrive);
  options->holdWhite = !session->statedWhiteClip.Any();
}

QsaStatus TsmStatedWhiteDrive(const TsmSession* session, double* drive) {
  double patch[10] = {kTop, kTop, kTop};
  const QsaStatus status = TsmWhiteIsModelled(session)
                               ? QsaStatus(kQsaOk)
                               : QsaMeasDataGetCornerPatch(session->deviceWorkingSet, kQsaCornerWhite, patch);
  if (status != kQsaOk) std::fill(patch, patch + 3, kTop);
  std::copy(patch, patch + 3, drive);
  return status;
}

QsaPolynomialModelOptions TsmInputModelOptions(const TsmSession* session, bool camera) {
  QsaPolynomialModelOptions options;
  options.curves.greyAxis = TsmGetOptionInteger(session, ".GrayAxisMethod", 0) != 0;
  options.curves.resample = TsmGetOptionInteger(session, ".UseSpline", 0) != 0;
  options.curves.withModel = TsmGetOptionInteger(session, ".UseFunction", 0) != 0;
  options.curves.extrapolate = TsmGetOptionInteger(session, ".Normalize", 0) != 0;
  options.curves.smooth = TsmModelCurveMethod(camera).smooth;
  if (camera) TsmHoldAtStatedWhite(session, &options);
  return options;
}

QsaCurveFitOptions TsmModelCurveMethod(bool camera) {
  QsaCurveFitOptions method;
  method.smooth = camera ? 1 : 0;
  return method;
}

QsaStatus TsmInputMatrixTrc(TsmSession* session, const TsmInputModelFlags& flags) {
  const bool extent = TsmGetOptionInteger(session, ".Extent", 0) != 0;
  QsaMeasData *extendedDevice = nullptr, *extendedColours = nullptr;
  QsaStatus status = extent ? TsmExtendInputSets(session, &extendedDevice, &extendedColours) : QsaStatus(kQsaOk);
  QsaMeasData* device = extent ? extendedDevice : session->deviceWorkingSet;
  QsaMeasData* colours = extent ? extendedColours : flags.camera ? session->perceptualSet : session->colorimetricSet;
  const bool fitted = status == kQsaOk && FittedMatrixTrc(session, device, colours, flags.camera) == kQsaOk;
  if (status == kQsaOk && !fitted) status = ModelMatrixTrc(session, device, colours, flags.camera);
  QsaMeasDataFree(extendedDevice);
  QsaMeasDataFree(extendedColours);
  return status;
}
