/*
 * Fills a monitor profile's lookup tables from the display model and writes them as tags. The
 * entry function prepares one ModelNodes record, the context that both node callbacks read while
 * the fillers go through a grid. The forward callback turns device values into colour, the inverse
 * one solves the model back. One buffer, sized for the largest grid, serves the tables in turn, so
 * each is written to its tag before the next fill. The links come last, because they point at tags
 * written before them.
 */
#include "engine/builders/monitor_tables.h"

#include <algorithm>
#include <vector>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/api/profile_assembly.h"
#include "engine/builders/input_tables.h"
#include "engine/builders/lut_tag_writer.h"

namespace {

struct ModelNodes {
  const TsmMonitorModel* model;
  const QsaChannelCurveRec* curves;  // the model's tone curves
  double primaries[9];  // rows X, Y, Z; columns red, green, blue (white Y = 100)
  double inverse[9];    // XYZ (white Y = 100) to linear RGB 0..1
  icColorSpaceSignature pcs;
};

// Device RGB through the model curves to linear RGB, then the display model.
QsaStatus ModelForwardNode(void* context, const double* device, icColorSpaceSignature output, double* out) {
  const auto* nodes = static_cast<const ModelNodes*>(context);
  double linear[3], xyz[3];
  for (int c = 0; c < 3; ++c) {
    QsaStatus status = QsaChannelCurveForward(nodes->curves, kQsaSigRGB, c, device[c], &linear[c]);
    if (status != kQsaOk) return status;
    // The curves give device levels while the model takes 0..1; the inverse callback multiplies by
    // the same constant on its way back.
    linear[c] /= kTsmRgbLevelTop;
  }
  TsmMonitorModelXYZ(*nodes->model, linear, xyz);
  return QsaColorConvertTristimulus(kQsaSigXYZ, xyz, output, out);
}

// A connection-space node to device RGB: the display model inverted, then
// the inverse model curves.  For XYZ the tag's matrix has already made the
// node linear RGB of the additive part.
QsaStatus ModelInverseNode(void* context, const double* in, double* device) {
  const auto* nodes = static_cast<const ModelNodes*>(context);
  double xyz[3], linear[3];
  if (nodes->pcs == kQsaSigLab) {
    QsaColorConvertTristimulus(kQsaSigLab, in, kQsaSigXYZ, xyz);
  } else {
    // Such a node holds channel values of 0..100: 100, 100, 100 becomes 1, 1, 1, which the
    // primaries turn into the additive white. XYZ is needed again because the model's correction
    // is not part of the matrix.
    for (int c = 0; c < 3; ++c) linear[c] = in[c] / 100;
    QsaMatrixTimesVector(3, nodes->primaries, linear, xyz);
  }
  TsmInvertMonitorModelXYZ(*nodes->model, xyz, linear);
  for (int c = 0; c < 3; ++c) {
    QsaStatus status = QsaChannelCurveInverse(nodes->curves, kQsaSigRGB, c, linear[c] * kTsmRgbLevelTop, &device[c]);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

QsaStatus WriteForward(TsmSession* session, ModelNodes* nodes, uint32_t signature, int grid, int forced,
                       double start, double end, std::vector<uint16_t>& table) {
  const TsmTableProgress progress{session->handle, start, end};
  // The same curves go to the fill and to the tag; with different ones a reader would look up
  // nodes computed for other device values.
  QsaStatus status = QsaFillInputTable3(table.data(), grid, session->pcs, forced, ModelForwardNode, nodes, nullptr,
                                        nodes->curves, progress, nullptr);
  const TsmLutTable lut{kQsaSigRGB, nodes->curves, session->pcs, nullptr, session->a2bMatrix,
                        static_cast<uint32_t>(grid), 511, table.data()};
  return status == kQsaOk ? TsmWriteLutTag(session->profile, signature, lut) : status;
}

QsaStatus WriteInverse(TsmSession* session, ModelNodes* nodes, std::vector<uint16_t>& table) {
  const int grid = session->gridSize[3];
  const bool xyz = session->pcs == kQsaSigXYZ;
  const TsmTableProgress progress{session->handle, 0.7, 1.0};
  QsaStatus status = TsmFillInverseTable(table.data(), grid, session->pcs, ModelInverseNode, nodes,
                                         xyz ? nodes->curves : nullptr, 0, progress);
  int32_t matrix[9];
  // The factor 100 takes back the entry function's last division: an entry of 0.032 is stored as
  // 3.2, so the matrix gives 0..100 channel values for XYZ with white Y = 100.
  for (int i = 0; i < 9; ++i) matrix[i] = static_cast<int32_t>(QsaDoubleToFixed16(nodes->inverse[i] * 100));
  const TsmLutTable lut{session->pcs, nullptr, kQsaSigRGB, xyz ? nodes->curves : nullptr,
                        xyz ? matrix : nullptr, static_cast<uint32_t>(grid), 2047, table.data()};
  if (status == kQsaOk) status = TsmWriteLutTag(session->profile, QsaFourCC("B2A0"), lut);
  return status;
}

QsaStatus LinkTables(QsaProfileRec* profile) {
  QsaStatus status = TsmLinkTag(profile, QsaFourCC("A2B0"), QsaFourCC("A2B2"));
  if (status == kQsaOk) status = TsmLinkTag(profile, QsaFourCC("B2A0"), QsaFourCC("B2A1"));
  if (status == kQsaOk) status = TsmLinkTag(profile, QsaFourCC("B2A0"), QsaFourCC("B2A2"));
  return status;
}

}  // namespace

QsaStatus TsmWriteMonitorModelTables(TsmSession* session, const TsmMonitorModel& model) {
  // Without both grids nothing is written and the result is still success.
  if (session->gridSize[0] <= 0 || session->gridSize[3] <= 0) return kQsaOk;
  ModelNodes nodes{&model, &model.additive->curves, {}, {}, session->pcs};
  TsmMonitorModelMatrix(model, nodes.primaries);
  double unit[9];
  // Inverting P / 100 gives 100 times the inverse of P, which the division below takes out: in a
  // diagonal matrix 40 becomes 0.4, then 2.5, then 0.025, or 1 / 40.
  for (int i = 0; i < 9; ++i) unit[i] = nodes.primaries[i] / 100;
  if (QsaMatrix3Invert(unit, nodes.inverse) != kQsaOk) return kQsaSingularMatrix;
  for (double& v : nodes.inverse) v /= 100;  // from XYZ with white Y = 100
  const int largest = *std::max_element(session->gridSize, session->gridSize + 6);
  std::vector<uint16_t> table;
  try {
    table.resize(size_t(largest) * largest * largest * 3);
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
  QsaStatus status = WriteForward(session, &nodes, QsaFourCC("A2B0"), session->gridSize[0],
                                  kTsmForceBlack | kTsmForceWhite, 0, 0.35, table);
  if (status == kQsaOk && session->gridSize[1] > 0)
    status = WriteForward(session, &nodes, QsaFourCC("A2B1"), session->gridSize[1], kTsmForceWhite, 0.35, 0.7, table);
  if (status == kQsaOk) status = WriteInverse(session, &nodes, table);
  if (status == kQsaOk) status = LinkTables(session->profile);
  return status;
}
