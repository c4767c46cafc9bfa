/*
 * Turns the measured patches of an RGB or CMYK chart into a printer model made of successively
 * finer tables. Initialisation clears the owned pointers, configures the stage grids and constants
 * from the device space, and then builds: patches are read as CIELAB, a Jacobian around a
 * reference grey is taken, and the coarse, refined and fine stages lead to the final table, with
 * black nodes in between for CMYK. All buffers hang on the model, so after a failure at any step
 * QsaFreeReducedChartModel releases what was allocated.
 */
#include "engine/printer/reduced_chart_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/printer/reduced_chart_stages.h"
#include "framework/core/memory.h"

namespace {

// Only the first count entries of steps and step are used; steps is the number of levels and step
// their distance.
struct StageLayout {
  int count;
  int steps[4];
  double step[4];  // level spacing of each stage
};

// RGB: 2, 3 and 17 points; CMYK: the two K slices, 3 and 17 points.
constexpr StageLayout kRgbStages{3, {2, 3, 17}, {255, 128, 15.9375}};
constexpr StageLayout kCmykStages{4, {2, 2, 3, 17}, {100, 100, 50, 6.25}};

// Gives a zeroed curve, or null when memory runs out; the model that stores it owns it until
// QsaFreeReducedChartModel.
double* NewCurve(int length) {
  auto* curve = static_cast<double*>(QsaAllocMemory(sizeof(double) * size_t(length)));
  if (curve) std::fill(curve, curve + length, 0.0);
  return curve;
}

void ConfigureStages(QsaReducedChartModel* m, const StageLayout& layout, double maximum) {
  m->stageCount = int16_t(layout.count);
  for (int k = 0; k < layout.count; ++k) {
    m->stepsPerStage[k] = int16_t(layout.steps[k]);
    for (int j = 0; j < layout.steps[k]; ++j) {
      // The limit matters for the RGB stage with step 128: its levels are 0, 128 and 255 instead
      // of 256. The 17-point stages end exactly at the top, as 16 * 15.9375 = 255 and 16 * 6.25 =
      // 100.
      m->stageLevels[k][j] = std::min(j * layout.step[k], maximum);
      m->stageIndexes[k][j] = j;
    }
  }
}

// The chart patch whose first three device values equal the given ones
// (the last in patch order); false when none does.
bool FindPatch(const std::vector<QsaReducedPatch>& chart, double c, double m, double y, double* lab) {
  // The search runs to the end, so a later match replaces an earlier one; without a match lab
  // keeps what the caller put there. Equality is exact, so a level of 152.9 does not count as 153.
  bool found = false;
  for (const QsaReducedPatch& p : chart)
    if (p.device[0] == c && p.device[1] == m && p.device[2] == y) {
      std::copy(p.lab, p.lab + 3, lab);
      found = true;
    }
  return found;
}

// The Jacobian at the reference grey from its three one-channel-lowered
// neighbours, its inverse and the three grey-balance steps.
void BuildJacobian(const std::vector<QsaReducedPatch>& chart, QsaReducedChartModel* m) {
  // For RGB the grey is 153 and the step 17, so each neighbour has one channel at 136; for CMYK
  // they are 55, 15 and 40.
  const double g = m->referenceGrey[0], s = m->jacobianStep, top = m->deviceMaximum[0];
  double grey[3] = {}, neighbour[3][3] = {};
  FindPatch(chart, 0, 0, 0, m->anchorColours[0]);
  FindPatch(chart, g, g, g, grey);
  FindPatch(chart, top, top, top, m->anchorColours[2]);
  std::copy(grey, grey + 3, m->anchorColours[1]);
  FindPatch(chart, g - s, g, g, neighbour[0]);
  FindPatch(chart, g, g - s, g, neighbour[1]);
  FindPatch(chart, g, g, g - s, neighbour[2]);
  // Row r holds the change of L*, a* and b* per device unit by which channel r is lowered, not
  // raised.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m->jacobian[r * 3 + c] = (neighbour[r][c] - grey[c]) / s;
  QsaMatrix3Invert(m->jacobian, m->inverseJacobian);  // a singular Jacobian leaves the inverse as it was
  for (int a = 0; a < 3; ++a) {
    // The wanted shift keeps L* and removes half of the anchor's cast: a* = 4 and b* = -6 give (0,
    // -2, 3). As a row vector times the inverse Jacobian it becomes the amount by which to lower
    // each channel.
    const double u[3] = {0, -0.5 * m->anchorColours[a][1], -0.5 * m->anchorColours[a][2]};
    for (int c = 0; c < 3; ++c)
      m->greyBalance[a][c] = u[0] * m->inverseJacobian[c] + u[1] * m->inverseJacobian[3 + c] +
                             u[2] * m->inverseJacobian[6 + c];
    m->greyBalance[a][3] = 0;
  }
}

// Collects the grey patches (white first among equals) and every channel's
// ramp, and notes a tinted black ink.
void CollectGreysAndRamps(const std::vector<QsaReducedPatch>& chart, QsaReducedChartModel* m) {
  // The counts are only increased here and initialisation does not reset them, so greyCount and
  // rampCounts must be zero on entry.
  const int n = m->deviceChannels;
  const bool cmyk = n == 4;
  const double top = m->deviceMaximum[0], paper = cmyk ? 0 : top;
  for (const QsaReducedPatch& p : chart) {
    double colour[3];
    QsaReducedNormalised8Bit(p.lab, colour);
    const double* d = p.device;
    const bool grey = d[0] == d[1] && d[1] == d[2] && (!cmyk || d[3] == 0);
    if (grey && m->greyCount < kQsaReducedMaxRamp) {
      m->greyLevels[m->greyCount] = d[0] / top;
      std::copy(colour, colour + 3, m->greyColours[m->greyCount++]);
    }
    // Paper is 255 in all RGB channels or 0 in all CMYK channels. It belongs to the greys but to
    // no ramp; BuildGreyCurves adds it to the ramps later.
    if (grey && d[0] == paper) {
      std::copy(colour, colour + 3, m->whiteColour);
      continue;
    }
    // A ramp patch differs from paper in exactly one channel, for example (0, 255, 255) for the
    // first RGB channel.
    int free = -1, others = 0;
    for (int c = 0; c < n; ++c) {
      if (d[c] != paper) {
        free = c;
        ++others;
      }
    }
    // The test of others must come first: on a patch without a free channel, free is still -1 and
    // would index outside the array.
    if (others != 1 || m->rampCounts[free] >= kQsaReducedMaxRamp) continue;
    const int k = m->rampCounts[free]++;
    m->rampLevels[free][k] = d[free] / top;
    std::copy(colour, colour + 3, m->rampColours[free][k]);
    // Multiplying by 256 undoes the normalisation, where 128 is neutral. One black patch with a* =
    // 10 gives 138, which is more than 9 away, and switches the mode for the whole model.
    if (cmyk && free == 3 && (std::fabs(colour[1] * 256 - 128) > 9 || std::fabs(colour[2] * 256 - 128) > 9))
      m->blackMode = 2;
  }
}

// Sorts count levels with their colours, removes equal levels and the
// white from the colours; the new count.
int SortLessWhite(int count, double* levels, double (*colours)[3], const double* white) {
  std::vector<int> order(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) order[size_t(i)] = i;
  // Stability keeps equal levels in patch order, which the replacement of duplicates below relies
  // on.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return levels[a] < levels[b]; });
  // The results are written over the input arrays, so the unsorted values are copied first;
  // otherwise entries still to be read would be lost.
  std::vector<double> l(levels, levels + count);
  std::vector<double> c(colours[0], colours[0] + 3 * count);
  int kept = 0;
  for (int i : order) {
    // Stepping back lets the next write replace the duplicate: levels 1, 0.5, 0.5 end as 0.5, 1
    // with the colour of the third patch.
    if (kept > 0 && levels[kept - 1] == l[size_t(i)]) --kept;  // the later patch counts
    levels[kept] = l[size_t(i)];
    for (int v = 0; v < 3; ++v) colours[kept][v] = c[size_t(i) * 3 + v] - white[v];
    ++kept;
  }
  return kept;
}

// The grey curves (per component, grey less white over the grey level) and
// the sorted, white-relative ramps.
QsaStatus BuildGreyCurves(const std::vector<QsaReducedPatch>& chart, QsaReducedChartModel* m) {
  CollectGreysAndRamps(chart, m);
  for (int c = 0; c < m->deviceChannels; ++c) {
    if (m->rampCounts[c] >= kQsaReducedMaxRamp) continue;
    const int k = m->rampCounts[c]++;
    // White sits at level 0 for inks and at level 1 for RGB, where paper is the full device value.
    // After the subtraction it becomes a zero difference that anchors the ramp.
    m->rampLevels[c][k] = m->deviceChannels == 4 ? 0 : 1;
    std::copy(m->whiteColour, m->whiteColour + 3, m->rampColours[c][k]);
    m->rampCounts[c] = int16_t(SortLessWhite(m->rampCounts[c], m->rampLevels[c], m->rampColours[c], m->whiteColour));
  }
  m->greyCount = int16_t(SortLessWhite(m->greyCount, m->greyLevels, m->greyColours, m->whiteColour));
  if (m->deviceChannels == 3) std::copy(m->whiteColour, m->whiteColour + 3, m->paperColour);
  // Counted after duplicates are gone, so at least two distinct grey levels are needed to span a
  // curve.
  if (m->greyCount < 2) return kQsaBadArgument;
  for (int v = 0; v < 3; ++v) {
    // Stored in the model at once, so the curve is released with it even if the spline below
    // fails.
    m->greyCurves[v] = NewCurve(kQsaReducedCurveLength);
    if (!m->greyCurves[v]) return kQsaOutOfMemory;
    double ys[kQsaReducedMaxRamp];
    for (int i = 0; i < m->greyCount; ++i) ys[i] = m->greyColours[i][v];
    const QsaStatus status =
        QsaSplineCurveFill(m->greyCount, m->greyLevels, ys, kQsaReducedCurveLength, m->greyCurves[v], 1.0, 1);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

}  // namespace

// The divisors differ so that L* = 100 becomes exactly 1 and a neutral a* or b* exactly 128 / 256
// = 0.5.
void QsaReducedNormalised8Bit(const double* lab, double* out) {
  double eight[3];
  QsaReducedEncode8Bit(lab, eight);
  out[0] = eight[0] / 255;
  out[1] = eight[1] / 256;
  out[2] = eight[2] / 256;
}

// Scales to the 8-bit range without rounding to whole numbers. Colours outside it are clipped: a*
// = 130 would give 258 and becomes 255.
void QsaReducedEncode8Bit(const double* lab, double* out) {
  out[0] = std::clamp(lab[0] * 2.55, 0.0, 255.0);
  out[1] = std::clamp(lab[1] + 128, 0.0, 255.0);
  out[2] = std::clamp(lab[2] + 128, 0.0, 255.0);
}

QsaStatus QsaReadReducedChart(const QsaMeasData* deviceSet, const QsaMeasData* colourSet, int count,
                              std::vector<QsaReducedPatch>* out) {
  try {
    out->resize(size_t(count));
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
  const icColorSpaceSignature colourSpace = QsaMeasDataGetColorSpace(colourSet);
  for (int i = 0; i < count; ++i) {
    double device[10] = {}, colour[10] = {};
    QsaStatus status = QsaMeasDataGetPatch(deviceSet, i, device);
    if (status == kQsaOk) status = QsaMeasDataGetPatch(colourSet, i, colour);
    // CIELAB sets are taken as they are; others are converted in place, so the copy below finds
    // CIELAB either way.
    if (status == kQsaOk && colourSpace != kQsaSigLab)
      status = QsaColorConvertTristimulus(colourSpace, colour, kQsaSigLab, colour);
    // The first failing patch ends the reading, with out at full size but filled only up to that
    // patch.
    if (status != kQsaOk) return status;
    QsaReducedPatch& p = (*out)[size_t(i)];
    std::copy(device, device + 4, p.device);
    std::copy(colour, colour + 3, p.lab);
  }
  return kQsaOk;
}

QsaStatus QsaConfigureReducedChartModel(const QsaPrinterModel* pm, QsaReducedChartModel* m) {
  if (!pm || !m || !pm->source || !pm->target) return kQsaBadArgument;
  m->deviceSpace = QsaMeasDataGetColorSpace(pm->source);
  m->colourSpace = QsaMeasDataGetColorSpace(pm->target);
  // Other device spaces stop here, before any curve is allocated.
  if (m->deviceSpace != kQsaSigRGB && m->deviceSpace != kQsaSigCMYK) return kQsaNoConversion;
  const bool rgb = m->deviceSpace == kQsaSigRGB;
  m->deviceChannels = rgb ? 3 : 4;
  m->colourChannels = 3;
  m->patchCount = QsaMeasDataGetCount(pm->source);
  m->scale8Bit = rgb ? 1 : 0;
  const double top = rgb ? 255 : 100;
  ConfigureStages(m, rgb ? kRgbStages : kCmykStages, top);
  for (int c = 0; c < 3; ++c) {
    // BuildJacobian looks these levels up in the chart, so grey and step can only change together
    // with the patches the chart contains.
    m->referenceGrey[c] = rgb ? 153 : 55;
    m->deviceMaximum[c] = top;
  }
  m->jacobianStep = rgb ? 17 : 15;
  // CMYK starts with mode 1, which CollectGreysAndRamps raises to 2 for a tinted black.
  m->blackMode = rgb ? 0 : 1;
  m->blackCurveLength = kQsaReducedCurveLength;
  m->blendWeight = 1.0;
  m->refineGrey = 1;
  for (int i = 0; !rgb && i < 8; ++i) {
    m->blackCurves[i] = NewCurve(kQsaReducedCurveLength);
    if (!m->blackCurves[i]) return kQsaOutOfMemory;
  }
  return kQsaOk;
}

QsaStatus QsaBuildReducedChartModel(const QsaPrinterModel* pm, QsaReducedChartModel* m) {
  // Neither initialisation nor configuration sets outputGrid, so the caller must do so beforehand;
  // below 2 the final grid could not hold both ends of a channel.
  if (!pm || !m || m->outputGrid < 2 || m->stageCount < 3) return kQsaBadArgument;
  std::vector<QsaReducedPatch> chart;
  QsaStatus status = QsaReadReducedChart(pm->source, pm->target, m->patchCount, &chart);
  if (status != kQsaOk) return status;
  BuildJacobian(chart, m);
  // The last two stages have builders of their own, which leaves one coarse stage for RGB and two
  // for CMYK, one for each black slice.
  for (int k = 0; status == kQsaOk && k < m->stageCount - 2; ++k) status = QsaBuildCoarseStage(chart, k, m);
  if (status == kQsaOk) status = BuildGreyCurves(chart, m);
  if (status == kQsaOk) status = QsaBuildRefinedStage(chart, m);
  if (status == kQsaOk) status = QsaBuildFineStage(m);
  if (status == kQsaOk && m->deviceChannels == 4) status = QsaBuildBlackNodes(m);
  if (status == kQsaOk) status = QsaBuildFinalTable(m);
  return status;
}

QsaStatus QsaInitReducedChartModel(QsaReducedChartModel* model, const QsaPrinterModel* printerModel) {
  if (!model) return kQsaBadArgument;
  model->mode = 1;
  // Cleared before anything can fail, so that freeing a half-built model meets only null or owned
  // pointers. A model that is already built must be freed first, or its buffers are lost here.
  std::fill(model->gridToDevice, model->gridToDevice + kQsaReducedMaxStages, nullptr);
  std::fill(model->deviceToGrid, model->deviceToGrid + kQsaReducedMaxStages, nullptr);
  std::fill(model->stageTable, model->stageTable + kQsaReducedMaxStages, nullptr);
  std::fill(model->blackCurves, model->blackCurves + 8, nullptr);
  std::fill(model->greyCurves, model->greyCurves + 4, nullptr);
  model->finalTable = nullptr;
  QsaStatus status = QsaConfigureReducedChartModel(printerModel, model);
  if (status == kQsaOk) status = QsaBuildReducedChartModel(printerModel, model);
  return status;
}

QsaStatus QsaFreeReducedChartModel(QsaReducedChartModel* model) {
  if (!model) return kQsaBadArgument;
  // Pointers are reset after release, so a second call does not free the same buffer twice. The
  // model record itself stays with the caller.
  for (int k = 0; k < kQsaReducedMaxStages; ++k) {
    QsaFreeMemory(model->gridToDevice[k]);
    QsaFreeMemory(model->deviceToGrid[k]);
    QsaFreeMemory(model->stageTable[k]);
    model->gridToDevice[k] = model->deviceToGrid[k] = nullptr;
    model->stageTable[k] = nullptr;
  }
  for (double*& curve : model->blackCurves) {
    QsaFreeMemory(curve);
    curve = nullptr;
  }
  for (double*& curve : model->greyCurves) {
    QsaFreeMemory(curve);
    curve = nullptr;
  }
  QsaFreeMemory(model->finalTable);
  model->finalTable = nullptr;
  return kQsaOk;
}
