#include "engine/builders/printer_curves.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "colorlib/spaces/tristimulus.h"
#include "engine/api/option_store.h"
#include "engine/api/tsm_handle.h"
#include "engine/builders/reduced_chart_curves.h"
#include "engine/gamut/gamut_mapping.h"
#include "engine/models/channel_curve_setup.h"
#include "engine/models/color_difference.h"
#include "engine/models/tone_curve_estimation.h"
#include "engine/numerics/curve_utilities.h"
#include "engine/printer/printer_model.h"

namespace {

constexpr int kMaxInks = 10;

bool InkSpace(icColorSpaceSignature space) {
  return QsaColorSpaceIsNColor(space) && QsaColorSpaceChannels(space) <= kMaxInks;
}

bool PrinterSpace(icColorSpaceSignature space) {
  return space == kQsaSigCMY || space == kQsaSigCMYK || InkSpace(space);
}

// The patches of the solid inks (each ink at 100, the others at 0) in the
// handle's device set, for ink spaces; none for CMY and CMYK.
std::vector<uint16_t> SolidInkPatches(const TsmSession* session) {
  std::vector<uint16_t> list;
  const icColorSpaceSignature space = session->deviceColorSpace;
  if (!InkSpace(space)) return list;
  for (int c = 0; c < QsaColorSpaceChannels(space); ++c) {
    double values[kQsaColorValues] = {};
    values[c] = 100;
    int16_t index = 0;
    double distance = 0;
    QsaFindNearestPatch(session->handle->deviceView, values, &index, &distance);
    list.push_back(static_cast<uint16_t>(index));
  }
  return list;
}

// The smallest 'B2A1' grid that gets a node at the darkest colour: coarser
// grids keep their nodes for the rest of the lightness range (with 9
// points the grey axis would lose more than the darks gain).
constexpr int kDarkestNodeGrid = 17;

// The patch of the smallest L*: 'B2A1' gets a node at its colour, so that
// the darkest colour the chart shows is printed as measured.  -1 when no
// patch reads as Lab.
int32_t DarkestPatch(const QsaMeasData* set) {
  int32_t darkest = -1;
  double smallest = 0;
  for (int i = 0; i < QsaMeasDataGetCount(set); ++i) {
    double patch[kQsaColorValues] = {}, lab[3] = {};
    if (QsaMeasDataGetPatch(set, i, patch) != kQsaOk ||
        QsaColorConvertTristimulus(QsaMeasDataGetColorSpace(set), patch, kQsaSigLab, lab) != kQsaOk)
      continue;
    if (darkest < 0 || lab[0] < smallest) {
      darkest = i;
      smallest = lab[0];
    }
  }
  return darkest;
}

// x[from + 1 .. to - 1] evenly between x[from] and x[to].
void SpreadEvenly(double* x, int from, int to) {
  for (int k = from + 1; k < to; ++k) x[k] = x[from] + (x[to] - x[from]) * (k - from) / (to - from);
}

// The nodes of a* or b* (normalised): evenly spread with one at the
// neutral and, when the darkest colour's value is given, one there and
// one as far on the other side.  The curve then rises as steeply on both
// sides of the neutral: a profile's input table samples it between two
// entries there, and a bend at the neutral would move every grey off it.
void ChromaNodes(int n, double* x, const double* dark) {
  const int m = (n - 1) / 2;
  x[0] = 0;
  x[m] = 0.5;
  x[n - 1] = 1;
  SpreadEvenly(x, 0, m);
  SpreadEvenly(x, m, n - 1);
  if (!dark || std::abs(*dark - 0.5) < 0.25 / (n - 1)) return;
  const double offset = std::abs(std::clamp(*dark, 0.25, 0.75) - 0.5);
  x[m + 1] = 0.5 + offset;
  x[m - 1] = 0.5 - offset;
  SpreadEvenly(x, m + 1, n - 1);
  SpreadEvenly(x, 0, m - 1);
}

// 'B2A1' curves of CMY and CMYK printers: the nodes evenly spread over
// L* above the darkest patch (one node at its L*, one at 0) and over a*
// and b* with one at the neutral and, on grids of kDarkestNodeGrid points
// or more, one at the darkest patch's a* and b*.  Nodes at the corner
// colours would leave cells of 30 L* and 60 a* and more on the smaller
// grids, where the interpolation misses by several delta E.
QsaStatus EvenLabCurves(int n, const QsaMeasData* set, QsaChannelCurveRec* curves) {
  if (n < 4 || n > kQsaCurveMaxPoints) return kQsaBadArgument;
  const int32_t darkest = DarkestPatch(set);
  double lab[3] = {}, patch[kQsaColorValues] = {};
  const bool dark = darkest >= 0 && QsaMeasDataGetPatch(set, darkest, patch) == kQsaOk &&
                    QsaColorConvertTristimulus(QsaMeasDataGetColorSpace(set), patch, kQsaSigLab, lab) == kQsaOk;
  QsaChannelCurveSet(curves, kQsaCurvePoints, 3, nullptr);
  QsaChannelCurvePoints& p = curves->points;
  for (int c = 0; c < 3; ++c) {
    p.pointCount[c] = int16_t(n);
    QsaLinearRamp(int16_t(n), p.y[c]);
  }
  double* l = p.x[0];
  l[0] = 0;
  l[1] = dark ? std::clamp(lab[0] / 100, 0.0, 0.5) : 1.0 / (n - 1);
  l[n - 1] = 1;
  SpreadEvenly(l, 1, n - 1);
  for (int c = 1; c < 3; ++c) {
    const double value = (lab[c] + 128) / 256;
    ChromaNodes(n, p.x[c], dark && n >= kDarkestNodeGrid ? &value : nullptr);
  }
  return kQsaOk;
}

// One curve set of the reduced-chart tone curves from the device working
// set and colourSet; colourSet is corrected unless the curves say not to.
QsaStatus ReducedChartCurveSet(TsmSession* session, QsaMeasData* colourSet, QsaChannelCurveRec* curves, bool forced,
                               bool colorimetric) {
  TsmReducedChartArea area{};
  area.curves = curves;
  QsaStatus status = TsmBuildReducedChartCurves(session->deviceWorkingSet, colourSet, &area, forced);
  if (status == kQsaOk && !curves->reducedChart)
    status = TsmCorrectReducedChartData(session->deviceWorkingSet, colourSet, &area, session->reducedChartMatrix,
                                        session->reducedChartTable, session->gridSize[1], colorimetric);
  return status;
}

// Curve sets A (colour working set) and G (colorimetric set) of a reduced
// chart, kept as identity (their samples stay for the tags), copied to B
// and H.
QsaStatus ReducedChartCurves(TsmSession* session) {
  QsaStatus status = ReducedChartCurveSet(session, session->colorWorkingSet, &session->curvesA, false, false);
  if (status == kQsaOk)
    status = ReducedChartCurveSet(session, session->colorimetricSet, &session->curvesG,
                                  session->curvesA.reducedChart != 0, true);
  QsaResetChannelCurves(&session->curvesA);
  QsaResetChannelCurves(&session->curvesG);
  session->curvesB = session->curvesA;
  session->curvesH = session->curvesG;
  return status;
}

bool Version4(const TsmSession* session) { return session->handle->version >= 0x04000000u; }

}  // namespace

QsaStatus TsmMeasureRampStep(const QsaMeasData* deviceSet, const QsaMeasData* colorSet, int channel, int n,
                             double* x, double* y) {
  if (!deviceSet || !colorSet || !x || !y || n < 4) return kQsaBadArgument;
  const icColorSpaceSignature space = QsaMeasDataGetColorSpace(deviceSet);
  const double lo = QsaColorSpaceChannelMin(space, channel), hi = QsaColorSpaceChannelMax(space, channel);
  double device[kQsaColorValues] = {}, paper[3], solid[3], lab[3];
  for (int c = 0; c < QsaColorSpaceChannels(space); ++c) device[c] = QsaColorSpaceChannelMin(space, c);
  QsaStatus status = TsmPredictLab(deviceSet, colorSet, device, paper);
  device[channel] = hi;
  if (status == kQsaOk) status = TsmPredictLab(deviceSet, colorSet, device, solid);
  const double range = QsaDistance3(paper, solid);
  double e = range;
  for (int i = 0; status == kQsaOk && i < n; ++i) {
    x[i] = device[channel] = lo + (hi - lo) * i / (n - 1);
    status = TsmPredictLab(deviceSet, colorSet, device, lab);
    const double d1 = QsaDistance3(lab, paper), d2 = QsaDistance3(lab, solid);
    y[i] = range > 0 ? range * d1 / (d1 + d2) : x[i] - lo;
    if (i == 0) e = range > 0 ? d2 : hi - lo;
  }
  for (int k = 1; status == kQsaOk && k <= 3 && e > 0; ++k) {
    const double h = 1 - k * 0.33333334;
    y[k] = e * ((y[k] / e) * (1 - h) + h * x[k] / hi);
  }
  return status;
}

QsaStatus TsmPrepareRampCurve(double* y, int count) {
  QsaStatus status = QsaLimitCurveToMonotonic(count, y, 0.1);
  if (status == kQsaOk) status = QsaSortCurvePoints(count, y, nullptr);
  if (status == kQsaOk) status = QsaSpreadAndSmoothCurve(count - 2, y + 1, 0.3, 0.1);
  return status;
}

QsaStatus TsmLinearizationCurve(const QsaMeasData* deviceSet, const QsaMeasData* colorSet,
                                QsaChannelCurveRec* curves) {
  if (!deviceSet || !curves) return kQsaBadArgument;
  const int channels = QsaColorSpaceChannels(QsaMeasDataGetColorSpace(deviceSet));
  if (channels > kQsaCurveChannels) return kQsaBadArgument;
  QsaChannelCurveSet(curves, kQsaCurvePoints, static_cast<int16_t>(channels), nullptr);
  curves->flagWord = 0;
  QsaStatus status = kQsaOk;
  for (int c = 0; status == kQsaOk && c < channels; ++c) {
    double* x = curves->points.x[c];
    double* y = curves->points.y[c];
    curves->points.pointCount[c] = kTsmRampSteps;
    status = TsmMeasureRampStep(deviceSet, colorSet, c, kTsmRampSteps, x, y);
    if (status == kQsaOk) status = QsaSortCurvePoints(kTsmRampSteps, x, y);
    if (status == kQsaOk) status = TsmPrepareRampCurve(y, kTsmRampSteps);
    if (status == kQsaOk) status = QsaNormalizeCurve(kTsmRampSteps, x);
    if (status == kQsaOk) status = QsaNormalizeCurve(kTsmRampSteps, y);
  }
  return status;
}

QsaStatus TsmBuildPrinterCurves(TsmSession* session) {
  const bool reducedChart = TsmGetOptionBool(session, ".TC22_VXPILOT", 0);
  if (reducedChart && (PrinterSpace(session->deviceColorSpace) || session->deviceColorSpace == kQsaSigRGB))
    return ReducedChartCurves(session);
  if (!PrinterSpace(session->deviceColorSpace)) return kQsaOk;
  QsaStatus status = TsmLinearizationCurve(session->deviceWorkingSet, session->perceptualSet, &session->curvesA);
  if (status == kQsaOk)
    status = TsmLinearizationCurve(session->deviceWorkingSet, session->colorimetricSet, &session->curvesG);
  session->curvesB = session->curvesA;
  session->curvesH = session->curvesG;
  return status;
}

QsaStatus TsmBuildPerceptualPcsCurves(TsmSession* session, TGamutMapping* mapping) {
  if (session->pcs != kQsaSigLab) return kQsaOk;
  const auto points = static_cast<int16_t>(session->gridSize[3]);
  if (mapping && mapping->HasPrimaryColors()) {
    QsaStatus status =
        QsaBuildLabChannelCurvesFromSet(points, mapping->GetPrimaryColors(), &session->curvesC, Version4(session));
    if (status == kQsaOk) QsaResetChannelCurves(&session->curvesD);
    return status;
  }
  if (!PrinterSpace(session->deviceColorSpace)) return kQsaOk;
  const std::vector<uint16_t> list = SolidInkPatches(session);
  QsaStatus status = QsaBuildLabChannelCurves(points, session->perceptualSet, &session->curvesC,
                                              static_cast<int16_t>(list.size()), list.data(), Version4(session));
  if (status == kQsaOk) QsaResetChannelCurves(&session->curvesD);
  return status;
}

QsaStatus TsmBuildColorimetricPcsCurves(TsmSession* session) {
  if (session->pcs != kQsaSigLab || !PrinterSpace(session->deviceColorSpace)) return kQsaOk;
  const std::vector<uint16_t> list = SolidInkPatches(session);
  const int16_t grid = static_cast<int16_t>(session->gridSize[4]);
  if (list.empty()) {
    QsaStatus status = EvenLabCurves(grid, session->colorimetricSet, &session->curvesF);
    if (status == kQsaOk) QsaResetChannelCurves(&session->curvesD);
    return status;
  }
  QsaStatus status =
      QsaBuildLabChannelCurves(grid, session->colorimetricSet, &session->curvesF, static_cast<int16_t>(list.size()),
                               list.data(), false, grid >= kDarkestNodeGrid ? DarkestPatch(session->colorimetricSet) : -1);
  if (status == kQsaOk) QsaResetChannelCurves(&session->curvesD);
  return status;
}

QsaStatus TsmPredictLab(const QsaMeasData* deviceSet, const QsaMeasData* colorSet, const double* device,
                        double* lab) {
  double colour[kQsaColorValues] = {};
  QsaStatus status = QsaFindDeviceColor(deviceSet, colorSet, device, colour);
  return status == kQsaOk ? QsaColorConvertTristimulus(QsaMeasDataGetColorSpace(colorSet), colour, kQsaSigLab, lab)
                          : status;
}

QsaStatus TsmPredictXYZ(const QsaMeasData* colorSet, const QsaMeasData* deviceSet, const double* values,
                        double* sum) {
  if (!colorSet || !deviceSet || !values) return kQsaBadArgument;
  double colour[kQsaColorValues] = {}, xyz[3];
  QsaStatus status = QsaFindDeviceColor(deviceSet, colorSet, values, colour);
  if (status == kQsaOk)
    status = QsaColorConvertTristimulus(QsaMeasDataGetColorSpace(colorSet), colour, kQsaSigXYZ, xyz);
  if (status == kQsaOk && sum) *sum = xyz[0] + xyz[1] + xyz[2];
  return status;
}
