#include "engine/builders/monitor_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "colorlib/icc/tag_values.h"
#include "colorlib/icc/tag_vcgt.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/api/option_store.h"
#include "engine/api/tsm_handle.h"
#include "engine/models/channel_curve_setup.h"
#include "colorlib/spaces/display_primaries.h"
#include "engine/models/tone_curve_estimation.h"
#include "engine/builders/monitor_mapped_tables.h"
#include "engine/builders/monitor_tables.h"
#include "framework/platform/text_utils.h"

namespace {

constexpr double kD65White[3] = {95.04, 100, 108.89};
constexpr double kFitTolerance = 1e-6;

struct Primaries {
  double red[3], green[3], blue[3];
};

// The model fitted to the device working set and the colorimetric set.
QsaStatus FitMonitorModel(TsmSession* session, QsaPolynomialModel** out) {
  double matrix[9], gammas[3] = {1, 1, 1};
  const bool commonGamma = TsmGetOptionInteger(session, "MonitorGammaModel", 0) == 2;
  QsaStatus status = QsaIterateModelFit(session->deviceWorkingSet, session->colorimetricSet, matrix, gammas,
                                        commonGamma, 0, kFitTolerance);
  return status == kQsaOk ? TsmMakeMonitorModel(matrix, gammas, out) : status;
}

QsaStatus ModelXYZ(const QsaPolynomialModel* model, double r, double g, double b, double* xyz) {
  return QsaEvaluatePolynomialModel(r, g, b, kQsaSigXYZ, xyz, model);
}

// The three primaries, from the measured corners or the model, summing to D50.
QsaStatus ComputePrimaries(TsmSession* session, const QsaPolynomialModel* model, Primaries* p) {
  double* columns[3] = {p->red, p->green, p->blue};
  const bool direct = TsmGetOptionInteger(session, ".MonitorDirectColorants", 0) != 0;
  for (int c = 0; c < 3; ++c) {
    QsaStatus status;
    if (direct) {
      double patch[10] = {};
      int index = QsaMeasDataGetCornerIndex(session->deviceWorkingSet, kQsaCornerRed + c);
      status = index < 0 ? QsaStatus(kQsaMissingData) : QsaMeasDataGetPatch(session->colorimetricSet, index, patch);
      if (status == kQsaOk)
        status = QsaColorConvertTristimulus(QsaMeasDataGetColorSpace(session->colorimetricSet), patch, kQsaSigXYZ,
                                            columns[c]);
    } else {
      const double level[3] = {c == 0 ? 255.0 : 0, c == 1 ? 255.0 : 0, c == 2 ? 255.0 : 0};
      status = ModelXYZ(model, level[0], level[1], level[2], columns[c]);
    }
    if (status != kQsaOk) return status;
  }
  return QsaScalePrimariesToWhite(QsaD50White, p->red, p->green, p->blue);
}

QsaStatus WhitePoint(const TsmSession* session, double* white) {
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

// n entries of the channel's response: the distance from black relative
// to the full channel's, 0 and 65535 at the ends.
QsaStatus SampledToneCurve(const QsaPolynomialModel* model, int channel, int n, uint16_t* entries) {
  double black[3], full[3], level[3] = {0, 0, 0}, xyz[3];
  ModelXYZ(model, 0, 0, 0, black);
  level[channel] = 255;
  QsaStatus status = ModelXYZ(model, level[0], level[1], level[2], full);
  const double range = Distance(black, full);
  for (int k = 1; status == kQsaOk && k < n - 1; ++k) {
    level[channel] = k * 255.0 / (n - 1);
    status = ModelXYZ(model, level[0], level[1], level[2], xyz);
    const double v = range > 0 ? std::clamp(Distance(black, xyz) / range, 0.0, 1.0) : 0;
    entries[k] = static_cast<uint16_t>(std::lround(v * 65535));
  }
  entries[0] = 0;
  entries[n - 1] = 65535;
  return status;
}

// The gamma of the channel's own tristimulus component between half and full drive.
uint16_t GammaEntry(const QsaPolynomialModel* model, int channel) {
  double half[3] = {0, 0, 0}, full[3] = {0, 0, 0}, a[3], b[3];
  half[channel] = 127.5;
  full[channel] = 255;
  ModelXYZ(model, half[0], half[1], half[2], a);
  ModelXYZ(model, full[0], full[1], full[2], b);
  const double gamma = std::log(a[channel] / b[channel]) / std::log(0.5);
  return static_cast<uint16_t>(std::lround(std::clamp(gamma, 0.0, 255.0) * 256));
}

QsaStatus WriteToneCurves(TsmSession* session, const QsaPolynomialModel* model) {
  const uint32_t kTags[3] = {QsaFourCC("rTRC"), QsaFourCC("gTRC"), QsaFourCC("bTRC")};
  const bool sampled = TsmGetOptionInteger(session, "MonitorGammaModel", 0) == 0;
  const int n = sampled ? std::max<int>(2, session->curveResolution) : 1;
  std::vector<uint16_t> entries(n);
  QsaStatus status = kQsaOk;
  for (int c = 0; c < 3 && status == kQsaOk; ++c) {
    if (sampled)
      status = SampledToneCurve(model, c, n, entries.data());
    else
      entries[0] = GammaEntry(model, c);
    if (status == kQsaOk) status = QsaICCSetCurveTag(session->profile, kTags[c], n, entries.data());
  }
  return status;
}

QsaStatus WriteMatrixTags(TsmSession* session, const Primaries& p) {
  QsaProfileRec* profile = session->profile;
  double white[3];
  const double* lumi = session->mediaWhiteXYZ.value;
  QsaStatus status = WhitePoint(session, white);
  if (status == kQsaOk) status = QsaICCSetXYZTag(profile, QsaFourCC("rXYZ"), p.red[0], p.red[1], p.red[2]);
  if (status == kQsaOk) status = QsaICCSetXYZTag(profile, QsaFourCC("gXYZ"), p.green[0], p.green[1], p.green[2]);
  if (status == kQsaOk) status = QsaICCSetXYZTag(profile, QsaFourCC("bXYZ"), p.blue[0], p.blue[1], p.blue[2]);
  if (status == kQsaOk) status = QsaICCSetXYZTag(profile, QsaFourCC("wtpt"), white[0], white[1], white[2]);
  if (status == kQsaOk)
    status = QsaICCSetXYZTag(profile, QsaFourCC("lumi"), lumi[0] * 100, lumi[1] * 100, lumi[2] * 100);
  return status;
}

QsaStatus WriteMatrixProfile(TsmSession* session) {
  QsaPolynomialModel* model = nullptr;
  Primaries primaries{};
  QsaStatus status = FitMonitorModel(session, &model);
  if (status == kQsaOk) status = ComputePrimaries(session, model, &primaries);
  if (status == kQsaOk) status = WriteMatrixTags(session, primaries);
  if (status == kQsaOk) status = WriteToneCurves(session, model);
  if (status == kQsaOk && TsmGetOptionInteger(session, ".MonitorLUTModel", 1) != 0) {
    const double columns[9] = {primaries.red[0],   primaries.red[1],   primaries.red[2],
                               primaries.green[0], primaries.green[1], primaries.green[2],
                               primaries.blue[0],  primaries.blue[1],  primaries.blue[2]};
    status = TsmWriteMonitorModelTables(session, model, columns);
  } else if (status == kQsaOk) {
    status = TsmWriteMonitorMappedTables(session);
  }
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
  double gammas[3] = {1, 1, 1};
  QsaStatus status = QsaEstimateChannelGammas(session->deviceWorkingSet, session->colorimetricSet, gammas,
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
