#include "engine/builders/monitor_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "colorlib/icc/tag_values.h"
#include "colorlib/icc/tag_vcgt.h"
#include "colorlib/measure/meas_gamut_mapping.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/api/option_store.h"
#include "engine/api/tsm_handle.h"
#include "engine/models/channel_curve_setup.h"
#include "colorlib/spaces/display_primaries.h"
#include "engine/models/tone_curve_estimation.h"
#include "engine/builders/matrix_curve_fit.h"
#include "engine/builders/monitor_mapped_tables.h"
#include "engine/builders/monitor_model.h"
#include "engine/builders/monitor_tables.h"
#include "framework/platform/text_utils.h"
#include "framework/platform/video_lut.h"

namespace {

constexpr double kD65White[3] = {95.04, 100, 108.89};
constexpr double kFitTolerance = 1e-6;

struct Primaries {
  double red[3], green[3], blue[3];
};

// The measured colours relative to the white, the black as the screen
// shows it: the colorimetric set without the black compensation that
// "BlackCompensation" gives it (a display profile that took the black to 0
// would miss the screen's darkest colours by several delta E).  Null
// without memory.
QsaMeasDataPtr MeasuredRelativeSet(const TsmSession* session) {
  QsaMeasDataPtr measured(QsaMeasDataDuplicate(session->colorWorkingSet));
  if (measured && session->colorimetricTransformation &&
      QsaMeasDataApplyTransformation(measured.get(), session->colorimetricTransformation) != kQsaOk)
    measured.reset();
  return measured;
}

// The measured colour (XYZ, relative to the white) of the chart's patch
// of a corner; false for a chart without it.
bool MeasuredCorner(const TsmSession* session, const QsaMeasData* measured, int corner, double* xyz) {
  const int index = QsaMeasDataGetCornerIndex(session->deviceWorkingSet, corner);
  double patch[10] = {};
  return index >= 0 && QsaMeasDataGetPatch(measured, index, patch) == kQsaOk &&
         QsaColorConvertTristimulus(QsaMeasDataGetColorSpace(measured), patch, kQsaSigXYZ, xyz) == kQsaOk;
}

// The measured black: the chart's patch of device (0, 0, 0); 0 for a
// chart without one.
void MeasuredBlack(const TsmSession* session, const QsaMeasData* measured, double* black) {
  QsaVectorFill(3, black, 0);
  const int index = QsaMeasDataGetCornerIndex(session->deviceWorkingSet, kQsaCornerBlack);
  double device[10] = {}, xyz[3];
  if (index < 0 || QsaMeasDataGetPatch(session->deviceWorkingSet, index, device) != kQsaOk ||
      QsaVectorSum(3, device) > 0 || !MeasuredCorner(session, measured, kQsaCornerBlack, xyz))
    return;
  QsaVectorCopy(3, xyz, black);
}

// The measured colours less the black, as XYZ: the light the three
// channels add to what the screen shows at black.
QsaMeasDataPtr LightAboveBlack(const QsaMeasData* measured, const double* black) {
  const int n = QsaMeasDataGetCount(measured);
  QsaMeasDataPtr light(QsaMeasDataNew(kQsaSigXYZ, n, 0));
  for (int i = 0; light && i < n; ++i) {
    double patch[10] = {}, xyz[10] = {};
    QsaMeasDataGetPatch(measured, i, patch);
    QsaColorConvertTristimulus(QsaMeasDataGetColorSpace(measured), patch, kQsaSigXYZ, xyz);
    QsaVectorSub(3, xyz, black, xyz);
    QsaMeasDataSetPatch(light.get(), i, xyz);
  }
  return light;
}

using VideoLutPtr = std::unique_ptr<QsaVideoLut, void (*)(void*)>;

bool IsIdentityRamp(const QsaVideoLut& ramp) {
  const uint16_t* channels[3] = {ramp.red, ramp.green, ramp.blue};
  for (const uint16_t* channel : channels)
    for (int i = 0; i < kQsaVideoLutEntries; ++i)
      if (channel[i] != i * 257 && channel[i] != i * 256) return false;
  return true;
}

// The video card ramp the screen shows the chart through: the one the
// profile carries as 'vcgt'.  Null for the identity ramp or a profile
// without 'vcgt' (the device values then drive the screen as they are).
VideoLutPtr CardRamp(TsmSession* session) {
  VideoLutPtr ramp(nullptr, QsaDisposeMemory);
  if (!TsmGetOptionBool(session, ".AddvcgtTag", 1)) return ramp;
  ramp.reset(QsaNewVideoLut());
  if (ramp && (QsaGetVideoLut(ramp.get(), TsmGetOptionInteger(session, "MonitorID", 0)) != kQsaOk || IsIdentityRamp(*ramp)))
    ramp.reset();
  return ramp;
}

// The ramp's output (0..255) at a device level (0..255), interpolated.
double Drive(const QsaVideoLut& ramp, int channel, double level) {
  const double at = std::clamp(level, 0.0, 255.0) * (kQsaVideoLutEntries - 1) / 255;
  const int i = std::min(static_cast<int>(at), kQsaVideoLutEntries - 2);
  const double low = QsaGetVideoLutEntry(&ramp, channel, i), high = QsaGetVideoLutEntry(&ramp, channel, i + 1);
  return (low + (high - low) * (at - i)) * 255 / 65535;
}

// The device set as the screen's drive: each channel through the ramp.
QsaMeasDataPtr DeviceDrive(const TsmSession* session, const QsaVideoLut& ramp) {
  QsaMeasDataPtr drive(QsaMeasDataDuplicate(session->deviceWorkingSet));
  for (int i = 0; drive && i < QsaMeasDataGetCount(drive.get()); ++i) {
    double patch[10] = {};
    QsaMeasDataGetPatch(drive.get(), i, patch);
    for (int c = 0; c < 3; ++c) patch[c] = Drive(ramp, c, patch[c]);
    QsaMeasDataSetPatch(drive.get(), i, patch);
  }
  return drive;
}

// Power curves of the gammas behind the ramp: sampled at the ramp's entries.
QsaStatus SetCurvesBehindRamp(const QsaVideoLut& ramp, const double* gammas, QsaPolynomialModel* model) {
  std::vector<double> points(3 * kQsaVideoLutEntries);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < kQsaVideoLutEntries; ++i) {
      const double level = i * 255.0 / (kQsaVideoLutEntries - 1);
      points[c * kQsaVideoLutEntries + i] = std::pow(Drive(ramp, c, level) / 255, gammas[c]);
    }
  return QsaSetSampledChannelCurves(&model->curves, kQsaVideoLutEntries, points.data());
}

// The chart as the panel sees it: each patch's drive (the device values,
// through the card ramp when there is one) and its light above black.
std::vector<TsmMatrixCurvePatch> PanelPatches(const TsmSession* session, const QsaMeasData* light, const QsaVideoLut* ramp) {
  std::vector<TsmMatrixCurvePatch> patches(size_t(QsaMeasDataGetCount(light)));
  for (size_t i = 0; i < patches.size(); ++i) {
    double device[10] = {}, xyz[10] = {};
    QsaMeasDataGetPatch(session->deviceWorkingSet, int(i), device);
    QsaMeasDataGetPatch(light, int(i), xyz);
    for (int c = 0; c < 3; ++c) {
      patches[i].drive[c] = ramp ? Drive(*ramp, c, device[c]) : device[c];
      patches[i].light[c] = xyz[c];
    }
  }
  return patches;
}

// The model of the measured tone curves: the panel's curves, behind the
// card ramp when there is one, sampled at the device levels.
QsaStatus MeasuredCurvesModel(const TsmMatrixCurves& fit, const QsaVideoLut* ramp, QsaPolynomialModel** out) {
  double matrix[9];
  const double unit[3] = {1, 1, 1};
  for (int i = 0; i < 9; ++i) matrix[i] = fit.matrix[i] / QsaD50White[i / 3];
  QsaStatus status = TsmMakeMonitorModel(matrix, unit, out);
  std::vector<double> points(3 * kQsaVideoLutEntries);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < kQsaVideoLutEntries; ++i) {
      const double level = i * 255.0 / (kQsaVideoLutEntries - 1);
      points[c * kQsaVideoLutEntries + i] = TsmMatrixCurveResponse(fit, c, ramp ? Drive(*ramp, c, level) : level);
    }
  if (status == kQsaOk) status = QsaSetSampledChannelCurves(&(*out)->curves, kQsaVideoLutEntries, points.data());
  return status;
}

// The model of one power curve per channel (or one for all three).
QsaStatus PowerCurvesModel(TsmSession* session, QsaMeasData* light, const QsaVideoLut* ramp,
                           QsaPolynomialModel** out) {
  const QsaMeasDataPtr drive = ramp ? DeviceDrive(session, *ramp) : nullptr;
  if (ramp && !drive) return kQsaOutOfMemory;
  double matrix[9], gammas[3] = {1, 1, 1};
  const bool commonGamma = TsmGetOptionInteger(session, "MonitorGammaModel", 0) == 2;
  QsaStatus status = QsaIterateModelFit(ramp ? drive.get() : session->deviceWorkingSet,
                                        light, matrix, gammas, commonGamma, 0, kFitTolerance);
  if (status == kQsaOk) status = TsmMakeMonitorModel(matrix, gammas, out);
  if (status == kQsaOk && ramp) status = SetCurvesBehindRamp(*ramp, gammas, *out);
  return status;
}

// Whether the profile gets tables besides its matrix and tone curves.
bool HasTables(const TsmSession* session) { return session->gridSize[0] > 0 && session->gridSize[3] > 0; }

// The model fitted to the light above black: matrix and per-channel tone
// curves of the screen's drive, behind the card ramp when there is one.
// The curves follow the measurements; the common gamma of
// "MonitorGammaModel" 2, or a chart that does not show each channel at
// two levels, gives power curves.
QsaStatus FitMonitorModel(TsmSession* session, const QsaMeasData* measured, const double* black,
                          const QsaVideoLut* ramp, QsaPolynomialModel** out) {
  const QsaMeasDataPtr light = LightAboveBlack(measured, black);
  if (!light) return kQsaOutOfMemory;
  TsmMatrixCurves fit;
  TsmMatrixCurveFrame frame;
  QsaVectorCopy(3, black, frame.black);
  frame.alone = !HasTables(session);
  const bool framed = MeasuredCorner(session, measured, kQsaCornerWhite, frame.white);
  if (TsmGetOptionInteger(session, "MonitorGammaModel", 0) != 2 &&
      TsmFitMatrixCurves(PanelPatches(session, light.get(), ramp), &fit, framed ? &frame : nullptr) == kQsaOk)
    return MeasuredCurvesModel(fit, ramp, out);
  return PowerCurvesModel(session, light.get(), ramp, out);
}

// The three colorants above black, from the measured corners or the model.
QsaStatus ChannelColorants(TsmSession* session, const QsaMeasData* measured, const QsaPolynomialModel* model,
                           const double* black, Primaries* p) {
  double* columns[3] = {p->red, p->green, p->blue};
  const bool direct = TsmGetOptionInteger(session, ".MonitorDirectColorants", 0) != 0;
  for (int c = 0; c < 3; ++c) {
    QsaStatus status;
    if (direct) {
      double patch[10] = {};
      int index = QsaMeasDataGetCornerIndex(session->deviceWorkingSet, kQsaCornerRed + c);
      status = index < 0 ? QsaStatus(kQsaMissingData) : QsaMeasDataGetPatch(measured, index, patch);
      if (status == kQsaOk)
        status = QsaColorConvertTristimulus(QsaMeasDataGetColorSpace(measured), patch, kQsaSigXYZ, columns[c]);
      QsaVectorSub(3, columns[c], black, columns[c]);
    } else {
      const double level[3] = {c == 0 ? 255.0 : 0, c == 1 ? 255.0 : 0, c == 2 ? 255.0 : 0};
      status = QsaPolynomialModelXYZ(model, level[0], level[1], level[2], columns[c]);
    }
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

// The black as shares of the three colorants (black = the sum of share c
// times colorant c), none below 0.
void BlackShares(const Primaries& p, const double* black, double* shares) {
  const double m[9] = {p.red[0], p.green[0], p.blue[0],  //
                       p.red[1], p.green[1], p.blue[1],  //
                       p.red[2], p.green[2], p.blue[2]};
  double inverse[9];
  QsaVectorFill(3, shares, 0);
  if (QsaMatrix3Invert(m, inverse) != kQsaOk) return;
  QsaMatrixTimesVector(3, inverse, black, shares);
  for (int c = 0; c < 3; ++c) shares[c] = std::max(shares[c], 0.0);
}

// The profile's primaries: each colorant with its share of the black (the
// screen's black is the sum of the tone curves' starts), summing to D50.
QsaStatus ComputePrimaries(TsmSession* session, const QsaMeasData* measured, const QsaPolynomialModel* model,
                           const double* black, Primaries* p, double* shares) {
  QsaStatus status = ChannelColorants(session, measured, model, black, p);
  if (status != kQsaOk) return status;
  BlackShares(*p, black, shares);
  double* columns[3] = {p->red, p->green, p->blue};
  for (int c = 0; c < 3; ++c) QsaVectorScale(3, columns[c], 1 + shares[c], columns[c]);
  return QsaScalePrimariesToWhite(QsaD50White, p->red, p->green, p->blue);
}

QsaStatus MonitorWhitePoint(const TsmSession* session, double* white) {
  const char* name = TsmGetOptionText(session, "MonitorWhitePoint", "D50");
  const double* source = QsaD50White;
  if (std::strcmp(name, "D65") == 0) source = kD65White;
  if (std::strcmp(name, "Media") == 0) {
    if (session->mediaWhiteXYZ.value[1] < 1) return kQsaChartNotRecognised;
    source = session->mediaWhiteXYZ.value;
  }
  std::copy(source, source + 3, white);
  return kQsaOk;
}

double Distance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// A channel's response above black (0..1) lifted onto its share of the
// black: the curve then runs from the share's part to 1.
uint16_t LiftedEntry(double v, double share) {
  return static_cast<uint16_t>(std::lround(std::clamp((v + share) / (1 + share), 0.0, 1.0) * 65535));
}

// n entries of the channel's response: the distance from black relative
// to the full channel's, lifted by the channel's share of the black.
QsaStatus SampledToneCurve(const QsaPolynomialModel* model, int channel, double share, int n, uint16_t* entries) {
  double black[3], full[3], level[3] = {0, 0, 0}, xyz[3];
  QsaPolynomialModelXYZ(model, 0, 0, 0, black);
  level[channel] = 255;
  QsaStatus status = QsaPolynomialModelXYZ(model, level[0], level[1], level[2], full);
  const double range = Distance(black, full);
  for (int k = 1; status == kQsaOk && k < n - 1; ++k) {
    level[channel] = k * 255.0 / (n - 1);
    status = QsaPolynomialModelXYZ(model, level[0], level[1], level[2], xyz);
    entries[k] = LiftedEntry(range > 0 ? std::clamp(Distance(black, xyz) / range, 0.0, 1.0) : 0, share);
  }
  entries[0] = LiftedEntry(0, share);
  entries[n - 1] = 65535;
  return status;
}

// The gamma of the channel's own tristimulus component between half and full drive.
uint16_t GammaEntry(const QsaPolynomialModel* model, int channel) {
  double half[3] = {0, 0, 0}, full[3] = {0, 0, 0}, a[3], b[3];
  half[channel] = 127.5;
  full[channel] = 255;
  QsaPolynomialModelXYZ(model, half[0], half[1], half[2], a);
  QsaPolynomialModelXYZ(model, full[0], full[1], full[2], b);
  const double gamma = std::log(a[channel] / b[channel]) / std::log(0.5);
  return static_cast<uint16_t>(std::lround(std::clamp(gamma, 0.0, 255.0) * 256));
}

// Gamma curves hold one entry, the gamma, while that says it all; a screen
// whose black shows or that is seen through a card ramp gets the sampled
// response of its model instead.
QsaStatus WriteMonitorToneCurves(TsmSession* session, const QsaPolynomialModel* model, bool behindRamp,
                          const double* shares) {
  const uint32_t kTags[3] = {QsaFourCC("rTRC"), QsaFourCC("gTRC"), QsaFourCC("bTRC")};
  const bool sampled = TsmGetOptionInteger(session, "MonitorGammaModel", 0) == 0;
  const int n = std::max<int>(2, session->curveResolution);
  std::vector<uint16_t> entries(n);
  QsaStatus status = kQsaOk;
  for (int c = 0; c < 3 && status == kQsaOk; ++c) {
    const bool oneGamma = !sampled && !behindRamp && LiftedEntry(0, shares[c]) == 0;
    if (oneGamma)
      entries[0] = GammaEntry(model, c);
    else
      status = SampledToneCurve(model, c, shares[c], n, entries.data());
    if (status == kQsaOk) status = QsaICCSetCurveTag(session->profile, kTags[c], oneGamma ? 1 : n, entries.data());
  }
  return status;
}

QsaStatus WriteMonitorMatrixTags(TsmSession* session, const Primaries& p) {
  QsaProfileRec* profile = session->profile;
  double white[3];
  const double* lumi = session->mediaWhiteXYZ.value;
  QsaStatus status = MonitorWhitePoint(session, white);
  if (status == kQsaOk) status = QsaICCSetXYZTag(profile, QsaFourCC("rXYZ"), p.red[0], p.red[1], p.red[2]);
  if (status == kQsaOk) status = QsaICCSetXYZTag(profile, QsaFourCC("gXYZ"), p.green[0], p.green[1], p.green[2]);
  if (status == kQsaOk) status = QsaICCSetXYZTag(profile, QsaFourCC("bXYZ"), p.blue[0], p.blue[1], p.blue[2]);
  if (status == kQsaOk) status = QsaICCSetXYZTag(profile, QsaFourCC("wtpt"), white[0], white[1], white[2]);
  if (status == kQsaOk)
    status = QsaICCSetXYZTag(profile, QsaFourCC("lumi"), lumi[0] * 100, lumi[1] * 100, lumi[2] * 100);
  return status;
}

// The chart's device values and measured XYZ, patch after patch.
void ChartColours(const TsmSession* session, const QsaMeasData* measured, std::vector<double>* device,
                  std::vector<double>* xyz) {
  const int n = QsaMeasDataGetCount(measured);
  for (int i = 0; i < n; ++i) {
    double values[10] = {}, patch[10] = {}, colour[3] = {};
    QsaMeasDataGetPatch(session->deviceWorkingSet, i, values);
    QsaMeasDataGetPatch(measured, i, patch);
    QsaColorConvertTristimulus(QsaMeasDataGetColorSpace(measured), patch, kQsaSigXYZ, colour);
    device->insert(device->end(), values, values + 3);
    xyz->insert(xyz->end(), colour, colour + 3);
  }
}

// The tables of the display model: the additive model over the measured
// black, corrected where the chart shows the screen is not additive.
QsaStatus WriteModelTables(TsmSession* session, const QsaMeasData* measured, const QsaPolynomialModel* additive,
                           const double* black) {
  TsmMonitorModel model;
  std::vector<double> device, xyz;
  QsaStatus status = TsmSetUpMonitorModel(additive, black, &model);
  if (status != kQsaOk) return status;
  try {
    ChartColours(session, measured, &device, &xyz);
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
  status = TsmCorrectMonitorModel(device.data(), xyz.data(), static_cast<int>(xyz.size() / 3), &model);
  return status == kQsaOk ? TsmWriteMonitorModelTables(session, model) : status;
}

QsaStatus WriteMatrixProfile(TsmSession* session) {
  const QsaMeasDataPtr measured = MeasuredRelativeSet(session);
  if (!measured) return kQsaOutOfMemory;
  QsaPolynomialModel* model = nullptr;
  Primaries primaries{};
  double black[3], shares[3] = {0, 0, 0};
  MeasuredBlack(session, measured.get(), black);
  const auto ramp = CardRamp(session);
  QsaStatus status = FitMonitorModel(session, measured.get(), black, ramp.get(), &model);
  if (status == kQsaOk) status = ComputePrimaries(session, measured.get(), model, black, &primaries, shares);
  if (status == kQsaOk) status = WriteMonitorMatrixTags(session, primaries);
  if (status == kQsaOk) status = WriteMonitorToneCurves(session, model, ramp != nullptr, shares);
  if (status == kQsaOk && TsmGetOptionInteger(session, ".MonitorLUTModel", 1) != 0)
    status = WriteModelTables(session, measured.get(), model, black);
  else if (status == kQsaOk)
    status = TsmWriteMonitorMappedTables(session);
  QsaFreePolynomialModel(model);
  return status;
}

}  // namespace

QsaStatus TsmMakeMonitorModel(const double* matrix, const double* gammas, QsaPolynomialModel** out) {
  *out = QsaNewPolynomialModel(1, 3);
  if (!*out) return kQsaOutOfMemory;
  QsaStatus status = QsaSetGammaChannelCurves(&(*out)->curves, 3, gammas, 0);
  for (int row = 0; row < 3; ++row)
    for (int c = 0; c < 3; ++c) (*out)->coefficients[row * 3 + c] = matrix[row * 3 + c] * QsaD50White[row];
  return status;
}

QsaStatus TsmPrepareMonitor(TsmSession* session) {
  const int size = session->handle->profileSize;
  const bool xyzModel = TsmGetOptionInteger(session, ".MonitorLUTModel", 1) != 0;
  session->pcs = size == 0 || xyzModel ? kQsaSigXYZ : kQsaSigLab;
  const double grid = size == 0 ? 0 : 8 * size + 9;
  TsmReadGridSizeOptions(session, grid, grid);
  return kQsaOk;
}

QsaStatus TsmLineariseMonitor(TsmSession* session) {
  if (QsaMeasDataGetColorSpace(session->deviceWorkingSet) != kQsaSigRGB) return kQsaOk;
  const QsaMeasDataPtr measured = MeasuredRelativeSet(session);
  if (!measured) return kQsaOutOfMemory;
  double gammas[3] = {1, 1, 1};
  QsaStatus status = QsaEstimateChannelGammas(session->deviceWorkingSet, measured.get(), gammas,
                                              QsaPolynomialDefaultXYZToRGB, true);
  for (double& g : gammas) g /= 2.2;
  if (status == kQsaOk) status = QsaSetGammaChannelCurves(&session->curvesA, 3, gammas, 0.01);
  if (status == kQsaOk) session->curvesB = session->curvesA;
  return status;
}

QsaStatus TsmBuildMonitorTags(TsmSession* session) {
  QsaStatus status = WriteMatrixProfile(session);
  if (status != kQsaOk || !TsmGetOptionBool(session, ".AddvcgtTag", 1)) return status;
  // A screen whose ramp cannot be read (no video card access, a virtual
  // screen) gives a profile without ramp rather than no profile.
  status = QsaICCSetVcgtFromDisplay(session->profile, TsmGetOptionInteger(session, "MonitorID", 0));
  return status == kQsaOutOfMemory ? status : QsaStatus(kQsaOk);
}
