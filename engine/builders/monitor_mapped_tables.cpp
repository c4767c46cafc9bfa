/*
 * Builds the A2B and B2A tables of a monitor profile from one fitted polynomial model.
 * TsmWriteMonitorMappedTables fits the model and evaluates it at the device nodes for the forward
 * table, then prepares the gamut mapping and fills the inverse table, where a Lab node is mapped
 * and then turned into device RGB by a damped least-squares search. MappedNodes carries the model,
 * the mapping and the start points to the node callbacks. One buffer holds the two tables in turn,
 * so the forward tag is written before the inverse fill begins.
 */
#include "engine/builders/monitor_mapped_tables.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "colorlib/numeric/numeric_kernel.h"
#include "engine/api/gamut_registry.h"
#include "engine/api/option_store.h"
#include "engine/api/profile_assembly.h"
#include "engine/builders/input_tables.h"
#include "engine/builders/lut_tag_writer.h"

namespace {

constexpr int kCoarseSteps = 9;         // coarse device grid of the start search
constexpr int kSearchRounds = 40;
constexpr double kSearchTolerance = 1e-4;  // Lab distance that ends the search
constexpr double kDerivativeStep = 0.5;    // device levels

// Model colours of a coarse device grid, the start points of the search.
struct CoarseSet {
  // Flat triples under shared offsets: the three values from offset k in device and in lab belong
  // to one grid point, so the two must grow together.
  std::vector<double> device, lab;
};

QsaStatus PolynomialModelLab(const QsaPolynomialModel* model, const double* device, double* lab) {
  return QsaEvaluatePolynomialModel(device[0], device[1], device[2], kQsaSigLab, lab, model);
}

QsaStatus MakeCoarseSet(const QsaPolynomialModel* model, CoarseSet* set) {
  for (int i = 0; i < kCoarseSteps * kCoarseSteps * kCoarseSteps; ++i) {
    // The index is read as three base-9 digits, the first channel slowest. For i = 100 they are 1,
    // 2 and 1, which on a top level of 255 gives (31.875, 63.75, 31.875).
    const double device[3] = {kTsmRgbLevelTop * (i / (kCoarseSteps * kCoarseSteps)) / (kCoarseSteps - 1),
                              kTsmRgbLevelTop * (i / kCoarseSteps % kCoarseSteps) / (kCoarseSteps - 1),
                              kTsmRgbLevelTop * (i % kCoarseSteps) / (kCoarseSteps - 1)};
    double lab[3];
    QsaStatus status = PolynomialModelLab(model, device, lab);
    if (status != kQsaOk) return status;
    set->device.insert(set->device.end(), device, device + 3);
    set->lab.insert(set->lab.end(), lab, lab + 3);
  }
  return kQsaOk;
}

void NearestStart(const CoarseSet& set, const double* lab, double* device) {
  // Offset 0 is the first candidate, so the set must not be empty. On equal distances the earlier
  // grid point stays.
  size_t best = 0;
  for (size_t i = 3; i < set.lab.size(); i += 3)
    if (QsaVectorDistanceSq(3, &set.lab[i], lab) < QsaVectorDistanceSq(3, &set.lab[best], lab)) best = i;
  std::copy(&set.device[best], &set.device[best] + 3, device);
}

// Lab derivatives by device channel (columns), one-sided inside the cube.
QsaStatus Jacobian(const QsaPolynomialModel* model, const double* device, const double* lab, double* jacobian) {
  for (int c = 0; c < 3; ++c) {
    double moved[3] = {device[0], device[1], device[2]}, labMoved[3];
    // Where a step up would leave the cube it goes down instead, as at the top level. Dividing by
    // the signed step keeps the derivative's sign right.
    const double step = device[c] + kDerivativeStep <= kTsmRgbLevelTop ? kDerivativeStep : -kDerivativeStep;
    moved[c] += step;
    QsaStatus status = PolynomialModelLab(model, moved, labMoved);
    if (status != kQsaOk) return status;
    for (int r = 0; r < 3; ++r) jacobian[3 * r + c] = (labMoved[r] - lab[r]) / step;
  }
  return kQsaOk;
}

// The damped least-squares step d of (J'J + lambda I) d = J' residual.
bool SearchStep(const double* jacobian, const double* residual, double* step) {
  double normal[9] = {}, inverse[9], gradient[3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      for (int r = 0; r < 3; ++r) normal[3 * i + j] += jacobian[3 * r + i] * jacobian[3 * r + j];
      gradient[i] += jacobian[3 * j + i] * residual[j];
    }
  // The damping follows the trace of J'J and so stays small against it; the constant keeps the
  // diagonal above zero even where the model is flat and J'J vanishes.
  const double lambda = 1e-6 * (normal[0] + normal[4] + normal[8]) + 1e-12;
  for (int i = 0; i < 3; ++i) normal[4 * i] += lambda;
  if (QsaMatrix3Invert(normal, inverse) != kQsaOk) return false;
  for (int i = 0; i < 3; ++i) step[i] = inverse[3 * i] * gradient[0] + inverse[3 * i + 1] * gradient[1] + inverse[3 * i + 2] * gradient[2];
  return true;
}

// One round: the step towards target, halved until the distance falls.
// False when no shorter step improves.
bool Improve(const QsaPolynomialModel* model, const double* target, double* device, double* lab) {
  double jacobian[9], residual[3], step[3];
  for (int r = 0; r < 3; ++r) residual[r] = target[r] - lab[r];
  if (Jacobian(model, device, lab, jacobian) != kQsaOk || !SearchStep(jacobian, residual, step)) return false;
  const double current = QsaVectorDistanceSq(3, lab, target);
  // Six lengths are tried, 1 down to 1/32. Clamping lets a step slide along a face of the cube,
  // and a trial that the model fails to evaluate counts as no improvement.
  for (double t = 1; t > 1.0 / 64; t /= 2) {
    double trial[3], trialLab[3];
    for (int c = 0; c < 3; ++c) trial[c] = std::clamp(device[c] + t * step[c], 0.0, kTsmRgbLevelTop);
    if (PolynomialModelLab(model, trial, trialLab) == kQsaOk && QsaVectorDistanceSq(3, trialLab, target) < current) {
      // device and lab change together, so lab remains the model's colour at device, as the next
      // round's residual and derivatives require.
      std::copy(trial, trial + 3, device);
      std::copy(trialLab, trialLab + 3, lab);
      return true;
    }
  }
  return false;
}

// The context of the node callbacks. Its pointers are borrowed from TsmWriteMonitorMappedTables;
// coarse is empty until WriteMappedInverse fills it, which must come before the first InverseNode
// call.
struct MappedNodes {
  TsmSession* session;
  const QsaPolynomialModel* model;
  TGamutMapping* mapping;
  CoarseSet coarse;
};

// The full model's colour at a device node of the forward table.
QsaStatus ForwardNode(void* context, const double* device, icColorSpaceSignature output, double* out) {
  const auto* nodes = static_cast<const MappedNodes*>(context);
  return QsaEvaluatePolynomialModel(device[0], device[1], device[2], output, out, nodes->model);
}

// A Lab node (in the domain of the input curves) into the gamut and then
// to the device RGB the model gives it.
QsaStatus InverseNode(void* context, const double* node, double* device) {
  auto* nodes = static_cast<MappedNodes*>(context);
  QsaColorRec lab{}, mapped{};
  lab.space = mapped.space = kQsaSigLab;
  for (int c = 0; c < 3; ++c) {
    // Nodes lie behind the input curves of the table, so curvesC is undone to find the Lab colour
    // that lands on this node.
    QsaStatus status = QsaChannelCurveInverse(&nodes->session->curvesC, kQsaSigLab, c, node[c], &lab.value[c]);
    if (status != kQsaOk) return status;
  }
  QsaStatus status = nodes->mapping->MapColor(lab, &mapped, nullptr);
  if (status != kQsaOk) return status;
  double start[3];
  // Passing a start spares TsmInvertMonitorModel its own coarse set, 729 model evaluations for
  // each node.
  NearestStart(nodes->coarse, mapped.value, start);
  return TsmInvertMonitorModel(nodes->model, mapped.value, start, device);
}

// Each parameter row holds the mapping's name for it, the session option and the default text.
// After a failure the remaining steps are skipped. Prepare comes last, once the data and
// parameters are set.
QsaStatus PrepareMapping(TsmSession* session, TGamutMapping* mapping) {
  QsaStatus status = mapping->SetColorimetricData(session->perceptualSet);
  const char* parameters[3][3] = {{"LightnessStrictness", "StrictnessLPerceptual", "0.5"},
                                  {"HueCorrection", "HueCorrection", "1.0"},
                                  {"MappingTolerance", "MappingTolerance", "1.0"}};
  for (const auto& p : parameters)
    if (status == kQsaOk) status = mapping->SetParameter(p[0], TsmGetOptionText(session, p[1], p[2]));
  return status == kQsaOk ? mapping->Prepare() : status;
}

QsaStatus WriteMappedForward(TsmSession* session, MappedNodes* nodes, std::vector<uint16_t>& table) {
  const int grid = session->gridSize[0];
  const TsmTableProgress progress{session->handle, 0, 0.15};
  QsaStatus status = QsaFillInputTable3(table.data(), grid, kQsaSigLab, 0, ForwardNode, nodes, nullptr,
                                        &session->curvesA, progress, nullptr);
  const TsmLutTable lut{kQsaSigRGB, &session->curvesA, kQsaSigLab, &session->curvesD, session->a2bMatrix,
                        static_cast<uint32_t>(grid), 511, table.data()};
  if (status == kQsaOk) status = TsmWriteLutTag(session->profile, QsaFourCC("A2B0"), lut);
  if (status == kQsaOk) status = TsmLinkTag(session->profile, QsaFourCC("A2B0"), QsaFourCC("A2B1"));
  if (status == kQsaOk) status = TsmLinkTag(session->profile, QsaFourCC("A2B0"), QsaFourCC("A2B2"));
  return status;
}

QsaStatus WriteMappedInverse(TsmSession* session, MappedNodes* nodes, std::vector<uint16_t>& table) {
  const int grid = session->gridSize[3];
  const TsmTableProgress progress{session->handle, 0.15, 1.0};
  QsaStatus status = MakeCoarseSet(nodes->model, &nodes->coarse);
  if (status == kQsaOk)
    status = TsmFillInverseTable(table.data(), grid, kQsaSigLab, InverseNode, nodes, &session->curvesB, 0, progress);
  const TsmLutTable lut{kQsaSigLab, &session->curvesC, kQsaSigRGB, &session->curvesB, session->b2aMatrix,
                        static_cast<uint32_t>(grid), 2047, table.data()};
  if (status == kQsaOk) status = TsmWriteLutTag(session->profile, QsaFourCC("B2A0"), lut);
  if (status == kQsaOk) status = TsmLinkTag(session->profile, QsaFourCC("B2A0"), QsaFourCC("B2A1"));
  if (status == kQsaOk) status = TsmLinkTag(session->profile, QsaFourCC("B2A0"), QsaFourCC("B2A2"));
  return status;
}

struct ReleaseMapping {
  void operator()(TGamutMapping* mapping) const { mapping->Release(); }
};

struct FreeModel {
  void operator()(QsaPolynomialModel* model) const { QsaFreePolynomialModel(model); }
};

}  // namespace

QsaStatus TsmFitFullMonitorModel(QsaMeasData* deviceSet, QsaMeasData* colorSet, QsaPolynomialModel** out) {
  *out = QsaNewPolynomialModel(0, kQsaPolynomialMaxTerms - 1);
  if (!*out) return kQsaOutOfMemory;
  QsaStatus status = QsaFitPolynomialModel(deviceSet, colorSet, *out, false, nullptr);
  // The caller owns a model only when the status is kQsaOk; after a failed fit it is freed here.
  if (status != kQsaOk) {
    QsaFreePolynomialModel(*out);
    *out = nullptr;
  }
  return status;
}

// Improves device in place for up to 40 rounds. A colour that the display can't reach still gives
// kQsaOk, with the best point the search found; a model failure is reported from the coarse set or
// the first evaluation, while one in a later round just ends the search.
QsaStatus TsmInvertMonitorModel(const QsaPolynomialModel* model, const double* lab, const double* start,
                                double* device) {
  if (!model || !lab || !device) return kQsaBadArgument;
  if (start) {
    std::copy(start, start + 3, device);
  } else {
    CoarseSet coarse;
    QsaStatus status = MakeCoarseSet(model, &coarse);
    if (status != kQsaOk) return status;
    NearestStart(coarse, lab, device);
  }
  double current[3];
  QsaStatus status = PolynomialModelLab(model, device, current);
  for (int round = 0; status == kQsaOk && round < kSearchRounds; ++round)
    if (QsaVectorDistanceSq(3, current, lab) < kSearchTolerance * kSearchTolerance || !Improve(model, lab, device, current)) break;
  return status;
}

QsaStatus TsmWriteMonitorMappedTables(TsmSession* session) {
  // Both grids are needed: if either size is not positive, nothing is written and the call still
  // succeeds.
  if (session->gridSize[0] <= 0 || session->gridSize[3] <= 0) return kQsaOk;
  std::unique_ptr<TGamutMapping, ReleaseMapping> mapping(
      TsmCreateGamutMapping(TsmGetOptionText(session, "GamutMappingMethod", "DefaultGamutMapping")));
  if (!mapping) return kQsaNoCxfComponent;
  QsaPolynomialModel* fitted = nullptr;
  QsaStatus status = TsmFitFullMonitorModel(session->deviceWorkingSet, session->perceptualSet, &fitted);
  std::unique_ptr<QsaPolynomialModel, FreeModel> model(fitted);
  if (status != kQsaOk) return status;
  const int largest = std::max(session->gridSize[0], session->gridSize[3]);
  std::vector<uint16_t> table;
  try {
    // Sized for the larger grid: with 17 and 33 nodes a side it holds 33 * 33 * 33 * 3 = 107811
    // values. The cast keeps the product in size_t.
    table.resize(size_t(largest) * largest * largest * 3);
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
  MappedNodes nodes{session, model.get(), mapping.get(), {}};
  status = WriteMappedForward(session, &nodes, table);
  // InverseNode calls MapColor, so the mapping must be prepared before the inverse table; the
  // forward table doesn't use it.
  if (status == kQsaOk) status = PrepareMapping(session, mapping.get());
  if (status == kQsaOk) status = WriteMappedInverse(session, &nodes, table);
  return status;
}
