#include "engine/builders/input_tables.h"

#include <algorithm>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/tristimulus.h"

namespace {

constexpr double kLevelTop = 255;

QsaStatus Report(const TsmTableProgress& progress, int i, int j, int g) {
  if (!progress.handle || !progress.handle->progress) return kQsaOk;
  const double fraction = progress.start + (progress.end - progress.start) * (i * g + j) / (double(g) * g);
  const auto value = static_cast<uint16_t>(std::clamp(fraction, 0.0, 1.0) * 65535);
  return progress.handle->progress(progress.handle->progressContext, value) ? QsaStatus(kQsaCancelled)
                                                                           : QsaStatus(kQsaOk);
}

void Store(uint16_t* entry, icColorSpaceSignature space, const double* values) {
  for (int c = 0; c < 3; ++c)
    entry[c] = QsaScaleToWord(values[c], QsaColorSpaceChannelMin(space, c), QsaColorSpaceChannelMax(space, c));
}

// Forward node (i, j, k): the node routine's XYZ, or a forced Lab, in output.
QsaStatus ForwardNode(const int* index, int g, const QsaChannelCurveRec* curves, icColorSpaceSignature output,
                      TsmTableNode node, void* context, int forced, double* out) {
  const bool black = index[0] == 0 && index[1] == 0 && index[2] == 0;
  const bool white = index[0] == g - 1 && index[1] == g - 1 && index[2] == g - 1;
  if ((black && (forced & kTsmForceBlack)) || (white && (forced & kTsmForceWhite))) {
    const double lab[3] = {white ? 100.0 : 0.0, 0, 0};
    return QsaColorConvertTristimulus(kQsaSigLab, lab, output, out);
  }
  double device[3], xyz[3];
  for (int c = 0; c < 3; ++c) {
    device[c] = kLevelTop * index[c] / (g - 1);
    if (curves) QsaChannelCurveInverse(curves, kQsaSigRGB, c, device[c], &device[c]);
  }
  QsaStatus status = node(context, device, xyz);
  return status == kQsaOk ? QsaColorConvertTristimulus(kQsaSigXYZ, xyz, output, out) : status;
}

QsaStatus InverseNode(const int* index, int g, icColorSpaceSignature pcs, TsmTableNode node, void* context,
                      const QsaChannelCurveRec* postCurves, int forced, double* out) {
  double in[3];
  for (int c = 0; c < 3; ++c) {
    const double lo = QsaColorSpaceChannelMin(pcs, c), hi = QsaColorSpaceChannelMax(pcs, c);
    in[c] = lo + (hi - lo) * index[c] / (g - 1);
  }
  const bool lab = pcs == kQsaSigLab;
  const bool black = lab ? index[0] == 0 && 2 * index[1] == g && 2 * index[2] == g
                         : index[0] == 0 && index[1] == 0 && index[2] == 0;
  const bool white = lab && index[0] == g - 1 && 2 * index[1] == g && 2 * index[2] == g;
  if ((black && (forced & kTsmForceBlack)) || (white && (forced & kTsmForceWhite))) {
    std::fill(out, out + 3, white ? kLevelTop : 0.0);
    return kQsaOk;
  }
  QsaStatus status = node(context, in, out);
  for (int c = 0; status == kQsaOk && c < 3; ++c) {
    if (postCurves) QsaChannelCurveForward(postCurves, kQsaSigRGB, c, out[c], &out[c]);
    out[c] = std::clamp(out[c], 0.0, kLevelTop);
  }
  return status;
}

// Walks the g^3 grid in table order, reporting progress per (i, j) row and storing
// each node's three values, scaled for space, as the step gives them.
template <typename Step>
QsaStatus WalkGrid(uint16_t* table, int g, icColorSpaceSignature space, const TsmTableProgress& progress,
                   Step step) {
  for (int i = 0; i < g; ++i)
    for (int j = 0; j < g; ++j) {
      QsaStatus status = Report(progress, i, j, g);
      for (int k = 0; status == kQsaOk && k < g; ++k) {
        const int index[3] = {i, j, k};
        double out[3];
        status = step(index, out);
        if (status == kQsaOk) Store(table + 3 * ((i * g + j) * g + k), space, out);
      }
      if (status != kQsaOk) return status;
    }
  return kQsaOk;
}

}  // namespace

QsaStatus TsmFillForwardTable(uint16_t* table, int g, const QsaChannelCurveRec* inputCurves,
                              icColorSpaceSignature output, TsmTableNode node, void* context, int forced,
                              const TsmTableProgress& progress) {
  if (!table || g < 2 || !node) return kQsaBadArgument;
  return WalkGrid(table, g, output, progress, [&](const int* index, double* out) {
    return ForwardNode(index, g, inputCurves, output, node, context, forced, out);
  });
}

QsaStatus TsmFillInverseTable(uint16_t* table, int g, icColorSpaceSignature pcs, TsmTableNode node, void* context,
                              const QsaChannelCurveRec* postCurves, int forced, const TsmTableProgress& progress) {
  if (!table || g < 2 || !node) return kQsaBadArgument;
  return WalkGrid(table, g, kQsaSigRGB, progress, [&](const int* index, double* out) {
    return InverseNode(index, g, pcs, node, context, postCurves, forced, out);
  });
}
