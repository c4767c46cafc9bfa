/*
 * Builds a printer profile's tables and writes them into the session's profile. After the white
 * point, BuildTables sizes one shared table buffer, creates the gamut mappings, prepares the chart
 * data and runs the reduced or the full chart sequence. In the full one the colorimetric forward
 * tag comes first, because its inverse is solved through it and the perceptual and saturation
 * forward tables read it through the profile world. One printer model is set up again for each
 * direction and kind of table, so a fill relies on the set-up just before it. PrinterBuild owns
 * the mappings, model and data sets until its destructor runs.
 */
#include "engine/builders/printer_builder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "cmm/world/color_world.h"
#include "colorlib/icc/tag_values.h"
#include "engine/api/gamut_registry.h"
#include "engine/api/handle_engine.h"
#include "engine/api/multicolor_hooks.h"
#include "engine/api/option_store.h"
#include "engine/api/profile_assembly.h"
#include "engine/api/tsm_handle.h"
#include "engine/builders/forward_table_fit.h"
#include "engine/builders/grey_axis_refinement.h"
#include "engine/builders/inverse_table_refinement.h"
#include "engine/builders/lut_tag_writer.h"
#include "engine/builders/neutral_axis_inks.h"
#include "engine/builders/printer_curves.h"
#include "engine/builders/printer_build_steps.h"
#include "engine/builders/printer_debug_sets.h"
#include "engine/builders/printer_mapping_parameters.h"
#include "engine/builders/printer_preparation.h"
#include "engine/builders/printer_table_fill.h"
#include "engine/builders/reduced_chart_tables.h"
#include "engine/gamut/gamut_mapping.h"
#include "engine/gamut/mapping_methods.h"
#include "engine/models/color_difference.h"
#include "engine/printer/printer_data_preparation.h"
#include "engine/printer/printer_model_evaluation.h"

namespace {

using tsm_printer::PrinterBuild;

constexpr int kSolvingGrid = 9;  // the least 'A2B1' grid the colorimetric inverse is solved through

// Entry 0 ends the data preparation, and Progress(from) runs from entry from to the next, so from
// may be 6 at most. Equal neighbours give a step no share: 0.67 and 0.67 belong to step 4, the
// saturation forward table, which mappings before version 5 link instead of filling.
constexpr double kMilestoneSets[3][8] = {
    {0.05, 0.23, 0.58, 0.75, 0.8, 0.85, 0.9, 1.0},    // mapping version 5 or later
    {0.05, 0.15, 0.4, 0.42, 0.67, 0.67, 0.92, 1.0},   // earlier mappings
    {0.05, 0.55, 0.75, 0.83, 0.9, 0.92, 0.95, 1.0}};  // with a multicolour engine

bool PrinterTableSpace(icColorSpaceSignature space) {
  if (space == kQsaSigCMYK || space == kQsaSigCMY || space == kQsaSigRGB) return true;
  const int n = QsaColorSpaceChannels(space);
  // Ten channels is the length of the device value arrays in this code, so a larger space must not
  // get past this check.
  return QsaColorSpaceIsNColor(space) && n >= 2 && n <= 10;
}

// The paper as it was measured.  A brightener's compensation scales every
// colour by the same factors as the paper, which the relative tables do not
// see; the absolute intent gives the measured colours back through the
// paper before that compensation.
QsaStatus WriteWhitePoint(TsmSession* session) {
  const bool compensated = TsmGetOptionInteger(session, "CompensateFluorescence", 0) != 0;
  QsaColorRec white{};
  QsaStatus status = (compensated ? session->paperWhite : session->mediaWhite).ConvertInto(kQsaSigXYZ, &white);
  if (status == kQsaOk)
    status = QsaICCSetXYZTag(session->profile, QsaFourCC("wtpt"), white.value[0], white.value[1], white.value[2]);
  return status;
}

// The preparation's progress through the handle's entry.
QsaStatus HandleProgress(void* user, int value) {
  // The pointer to the progress function is not tested here; PrepareData passes this callback only
  // when the handle has one. A non-zero answer means cancel.
  const auto* handle = static_cast<const TsmHandle*>(user);
  return handle->progress(handle->progressContext, static_cast<uint16_t>(value)) ? QsaStatus(kQsaCancelled)
                                                                                 : QsaStatus(kQsaOk);
}

// Saves the prepared sets and continues with them as saved, so that a later
// calculation that reads them makes the same tables.  The sets stay as they
// are when saving or reading back fails.
void SaveAndReadBack(PrinterBuild* b) {
  QsaMeasData *relative = nullptr, *device = nullptr;
  if (TsmSavePreparedSets(b->relativeCie, b->referenceDevice) != kQsaOk ||
      TsmLoadPreparedSets(&relative, &device) != kQsaOk)
    return;
  // After the swaps the locals hold the sets that were prepared, so the two calls below free those
  // and the build owns the ones read back.
  std::swap(b->relativeCie, relative);
  std::swap(b->referenceDevice, device);
  QsaMeasDataFree(relative);
  QsaMeasDataFree(device);
}

// Changes the colours in place; a null transformation leaves the set as it is. The whole patch is
// read first so that values after the third survive the write, and a patch that cannot be read is
// skipped without an error.
void TransformPatches(QsaMeasData* set, gamutTransformation* transformation) {
  for (int i = 0; transformation && i < QsaMeasDataGetCount(set); ++i) {
    QsaColorRec colour{};
    double patch[10] = {};
    if (QsaMeasDataGetPatchColor(set, i, &colour) != kQsaOk || QsaMeasDataGetPatch(set, i, patch) != kQsaOk) continue;
    transformation->Transform(colour, &colour);
    std::copy(colour.value, colour.value + 3, patch);
    QsaMeasDataSetPatch(set, i, patch);
  }
}

// Adapts the model's function to the untyped callback of the inverse fill. The context has to be
// the build's printer model, as InverseTable passes it with the node function.
QsaStatus StoreResidual(void* model, double* values, int32_t index) {
  return QsaStoreModelResidual(static_cast<const QsaPrinterModel*>(model), values, index);
}

}  // namespace

namespace tsm_printer {

PrinterBuild::~PrinterBuild() {
  if (model) QsaFreePrinterModel(model);
  // Both pointers often name the same mapping, which must be released only once.
  if (colorimetric && colorimetric != mapping) colorimetric->Release();
  if (mapping) mapping->Release();
  // The session outlives the build and only borrowed this mapping, so its pointer must not stay
  // behind.
  session->mapping = nullptr;
  if (session->profileWorld) QsaICCDisposeColorWorld(session->profileWorld);
  session->profileWorld = nullptr;
  for (QsaMeasData* set : {relativeCie, referenceDevice, measuredCopy, deviceCopy, perceptualCopy, plainCopy})
    QsaMeasDataFree(set);
}

QsaStatus AllocateBuffers(PrinterBuild* b) {
  const TsmSession* s = b->session;
  // A forward table has grid to the power of channels nodes of 3 values, an inverse one grid cubed
  // nodes with a value per channel. For CMYK a forward grid of 9 takes 6561 * 3 = 19683 values and
  // an inverse grid of 17 takes 4913 * 4 = 19652, so either kind can be the largest.
  size_t largest = 0;
  for (int i = 0; i < 3; ++i) {
    size_t nodes = 3;
    // ColorimetricTables may first write the second table at the solving grid, so the buffer has
    // to hold that size even when the session asks for a coarser one.
    const int grid = std::max<int>(s->gridSize[i], i == 1 && b->channels <= 4 ? kSolvingGrid : 1);
    for (int c = 0; c < b->channels; ++c) nodes *= size_t(grid);
    largest = std::max(largest, nodes);
  }
  for (int i = 3; i < 6; ++i) largest = std::max(largest, size_t(b->channels) * s->gridSize[i] * s->gridSize[i] * s->gridSize[i]);
  const size_t inverse = size_t(s->gridSize[4]) * s->gridSize[4] * s->gridSize[4];
  try {
    b->nodeValues.assign(inverse, 0.0);
    b->table.assign(largest, 0);
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
  return kQsaOk;
}

int MappingVersion(const TGamutMapping* mapping) {
  // The cast cuts off any fraction. The 3 for a null mapping lies below every version test here,
  // so code that checks the version first does not go on to use the pointer.
  return mapping ? static_cast<int>(mapping->GetMethodVersion()) : 3;
}

// The milestones of the mapping's version, spread over the last 70 % for
// n-colour devices without a complete separation.
void ChooseMilestones(PrinterBuild* b, int version, bool standardInks) {
  const TsmSession* s = b->session;
  // A multicolour engine decides the set whatever the mapping's version is.
  const int set = s->handle->multicolorEngine ? 2 : version >= 5 ? 0 : 1;
  const bool compress = QsaColorSpaceIsNColor(s->deviceColorSpace) && !standardInks;
  // Compressed, 0.05 becomes 1 - 0.7 * 0.95 = 0.335 while 1.0 stays 1: the preparation, which ends
  // at the first milestone, gets about a third of the bar.
  for (int i = 0; i < 8; ++i)
    b->milestones[i] = compress ? 1 - 0.7 * (1 - kMilestoneSets[set][i]) : kMilestoneSets[set][i];
}

// The main mapping by name (a plain one for a build without separation)
// and the colorimetric mapping.
QsaStatus CreateMappings(PrinterBuild* b) {
  const char* name = TsmGetOptionText(b->session, "GamutMappingMethod", "DefaultGamutMapping");
  b->mapping = TsmCreateGamutMapping(name);
  QsaStatus status = b->mapping ? QsaStatus(kQsaOk) : QsaStatus(kQsaNoCxfComponent);
  // Without a separation the named mapping serves only to tell its version and is then replaced. A
  // name that could not be created still fails the build, because its status is kept even though a
  // plain mapping is made.
  if (b->simple) {
    const int version = MappingVersion(b->mapping);
    if (b->mapping) b->mapping->Release();
    b->mapping = version >= 5 ? new (std::nothrow) TMinDeltaEMapping : new (std::nothrow) TDefaultGamutMapping;
    if (status == kQsaOk && !b->mapping) status = kQsaOutOfMemory;
  }
  // TsmProfileNodeCallback receives only the session, so it finds the mapping through this
  // borrowed pointer.
  b->session->mapping = b->mapping;
  b->colorimetric = b->mapping;
  // This one method gets a separate mapping for the colorimetric tables unless the option is
  // turned off. Elsewhere the two pointers are compared, and what both mappings need is set twice
  // only when they differ.
  if (status == kQsaOk && !b->simple && std::strcmp(name, "CIECAM02 GamutMapping") == 0 &&
      TsmGetOptionBool(b->session, ".useOldColorimetricMapping", 1)) {
    b->colorimetric = TsmCreateGamutMapping("NewGamutMapping L0.3");
    if (!b->colorimetric) status = kQsaNoCxfComponent;
  }
  return status;
}

void InkOptions(PrinterBuild* b, QsaMulticolorOptions* inks) {
  const TsmSession* s = b->session;
  TsmInitInkOptions(s, inks);
  if (s->deviceColorSpace == kQsaSigCMYK && s->handle->separation) {
    inks->useSeparation = 1;
    inks->separation = s->handle->separation;
  }
  // Tested after the CMYK branch, because a separation from the handle also counts; RGB is never
  // simple.
  b->simple = !inks->useSeparation && s->deviceColorSpace != kQsaSigRGB;
}

// The device values and colours the tables are computed against: prepared
// from the chart, or read back from the files of an earlier calculation.
QsaStatus PrepareData(PrinterBuild* b, const QsaMulticolorOptions& inks) {
  TsmSession* s = b->session;
  // Sets read back replace the whole preparation, including its progress reports and the saving
  // below.
  if (TsmGetOptionBool(s, ".InputSepTC", 0)) return TsmLoadPreparedSets(&b->relativeCie, &b->referenceDevice);
  McsOptions options{};
  TsmReadSeparationOptions(&options, s);
  // The preparation reports from 0 up to the first milestone, so ChooseMilestones has to run
  // before this.
  const QsaPreparationProgress progress{s->handle->progress ? HandleProgress : nullptr, s->handle, 0.0f,
                                        float(b->milestones[0])};
  GopEngine* engine = TsmActiveEngine(s->handle);
  const QsaStatus status = QsaPreparePrinterData(
      s->deviceWorkingSet, s->colorWorkingSet, s->handle->spectralView, &options, &inks, progress,
      QsaPreparedData{&b->referenceDevice, &b->relativeCie}, engine ? TsmEngineEvaluate : nullptr, engine);
  if (status == kQsaOk && TsmGetOptionBool(s, ".OutputSepTC", 0)) SaveAndReadBack(b);
  return status;
}

// Black, then white (both as Lab); the white's status.
QsaStatus SetTransformWhiteBlack(gamutTransformation* transformation, QsaColorRec black, QsaColorRec white) {
  if (!transformation) return kQsaOk;
  // This only labels the values and does not convert them, so the caller must pass Lab values. The
  // parameters are copies, and the session's media colours keep their own label.
  black.space = white.space = kQsaSigLab;
  transformation->SetBlackPoint(black);
  return transformation->SetWhitePoint(white);
}

// The copies, the transformed sets and the media colours.
QsaStatus PrepareCopies(PrinterBuild* b) {
  TsmSession* s = b->session;
  // The copies have to be taken before the transformations below. The relative set is then changed
  // in place for the colorimetric tables and the perceptual copy for the others, while the
  // measured copy keeps the prepared colours for the mappings.
  b->measuredCopy = QsaMeasDataDuplicate(b->relativeCie);
  b->deviceCopy = QsaMeasDataDuplicate(b->referenceDevice);
  b->perceptualCopy = QsaMeasDataDuplicate(b->relativeCie);
  if (!b->measuredCopy || !b->deviceCopy || !b->perceptualCopy) return kQsaOutOfMemory;
  QsaStatus status = b->mapping->SetMeasuredData(b->measuredCopy);
  if (status == kQsaOk && b->colorimetric != b->mapping) status = b->colorimetric->SetMeasuredData(b->measuredCopy);
  TransformPatches(b->relativeCie, s->colorimetricTransformation);
  // The transformation needs its end points before it is applied to the perceptual copy on the
  // next line.
  if (status == kQsaOk) status = SetTransformWhiteBlack(s->perceptualTransformation, s->mediaBlack, s->mediaWhite);
  TransformPatches(b->perceptualCopy, s->perceptualTransformation);
  // Repeats are removed from the device copy and the perceptual copy together, so that equal
  // indices still name the same patch. The colorimetric tables work on the relative colours and
  // reference device values, which keep all their patches.
  if (status == kQsaOk && QsaColorSpaceIsNColor(QsaMeasDataGetColorSpace(b->deviceCopy)))
    status = TsmRemoveDuplicatePatches(b->deviceCopy, b->perceptualCopy);
  if (status == kQsaOk) status = QsaNewPrinterModel(&b->model);
  if (status == kQsaOk) status = b->mapping->SetMediaBlackWhite(s->mediaBlack, s->mediaWhite);
  if (status == kQsaOk && b->colorimetric != b->mapping)
    status = b->colorimetric->SetMediaBlackWhite(s->mediaBlack, s->mediaWhite);
  return status;
}

QsaStatus WriteTable(PrinterBuild* b, uint32_t tag, bool forward, int grid, const QsaChannelCurveRec* in,
                     const QsaChannelCurveRec* out) {
  const TsmSession* s = b->session;
  // The flag swaps the two colour spaces and picks the matrix of that direction; in always belongs
  // to the space the table is read from, and out to the space it gives.
  const TsmLutTable lut{forward ? s->deviceColorSpace : s->pcs, in, forward ? s->pcs : s->deviceColorSpace, out,
                        forward ? s->a2bMatrix : s->b2aMatrix, uint32_t(grid), uint32_t(s->curveResolution), b->table.data()};
  return TsmWriteLutTag(s->profile, tag, lut);
}

QsaStatus ForwardTableOfGrid(PrinterBuild* b, uint32_t tag, int grid, const TsmFillNode& node,
                             const QsaChannelCurveRec* in, int from, const QsaChannelCurveRec* written,
                             const QsaMeasData* chart) {
  TsmSession* s = b->session;
  QsaStatus status = TsmFillForwardTable(b->table.data(), grid, s->deviceColorSpace, s->pcs, node, &s->curvesD, in,
                                         b->Progress(from));
  // The fit changes the filled nodes in the shared buffer, so it has to stand between the fill and
  // the write.
  if (status == kQsaOk && chart)
    status = TsmFitForwardNodes({b->table.data(), grid, s->deviceColorSpace, s->pcs, in, &s->curvesD},
                                s->deviceWorkingSet, chart);
  if (status == kQsaOk) status = WriteTable(b, tag, true, grid, written ? written : in, &s->curvesD);
  return status;
}

QsaStatus ForwardTable(PrinterBuild* b, uint32_t tag, int gridIndex, const TsmFillNode& node,
                       const QsaChannelCurveRec* in, int from, const QsaChannelCurveRec* written) {
  return ForwardTableOfGrid(b, tag, b->session->gridSize[gridIndex], node, in, from, written);
}

QsaStatus InverseTable(PrinterBuild* b, uint32_t tag, int gridIndex, const QsaChannelCurveRec* in,
                       const QsaChannelCurveRec* out, int from, const InverseSteps& steps) {
  TsmSession* s = b->session;
  const int g = s->gridSize[gridIndex];
  const TsmFillNode node{QsaPrinterModelNodeCallback, b->model};
  // Naming a smoothing option is enough to make the fill record a value per node; the option
  // itself only decides whether the extra smoothing pass uses them.
  const bool nodeValues = steps.smoothOption != nullptr;
  const TsmInverseExtras extras{nodeValues ? StoreResidual : nullptr, nodeValues ? b->nodeValues.data() : nullptr,
                                steps.smooth};
  QsaStatus status = TsmFillInverseTable(b->table.data(), g, s->pcs, s->deviceColorSpace, node, in, out,
                                         b->Progress(from), extras);
  if (status == kQsaOk && nodeValues && g <= s->gridSize[4] && TsmGetOptionBool(s, steps.smoothOption, 0))
    status = TsmSmoothInverseTable(b->table.data(), g, s->deviceColorSpace, b->nodeValues.data());
  // This solves through the profile's 'A2B1', so that tag must already be written.
  if (status == kQsaOk && steps.colorimetric)
    status = TsmRefineInverseTable(s, {b->table.data(), g, 1, in, out}, TsmPrinterInkLimits(s));
  // A failure here does not stop the build: the table is still written, and only the first such
  // status is remembered for BuildTables.
  if (status == kQsaOk && steps.greyIntent >= 0 && TsmGetOptionBool(s, ".RefineGray", 0)) {
    const QsaStatus refined = steps.refine(s, {b->table.data(), g, steps.greyIntent, in, out});
    if (b->refinement == kQsaOk) b->refinement = refined;
  }
  // Runs after the grey refinement, which works on the same axis and could let an ink rise again.
  // For CMY and CMYK it also reads 'A2B1', so the perceptual and saturation tables depend on that
  // tag too.
  if (status == kQsaOk && steps.neutralInks)
    status = TsmMonotonicNeutralInks(s, {b->table.data(), g, 1, in, out}, TsmPrinterInkLimits(s));
  if (status == kQsaOk) status = WriteTable(b, tag, false, g, in, out);
  return status;
}

TsmFillNode ColorimetricNode(PrinterBuild* b) {
  TsmSession* s = b->session;
  // Without an engine the fill asks the model in whatever direction it is set up at that moment,
  // so callers first set it from device values to colorimetric colours.
  return TsmActiveEngine(s->handle) ? TsmFillNode{TsmEngineNodeCallback, s}
                                    : TsmFillNode{QsaPrinterModelNodeCallback, b->model};
}

QsaStatus EngineMode(PrinterBuild* b) {
  GopEngine* engine = TsmActiveEngine(b->session->handle);
  return engine ? engine->SetOutputMode(3) : QsaStatus(kQsaOk);
}

QsaStatus PrepareColorimetricMapping(PrinterBuild* b) {
  TGamutMapping* m = b->colorimetric;
  QsaStatus status = m->SetColorimetricData(b->relativeCie);
  if (status == kQsaOk) status = m->SetDeviceData(b->referenceDevice);
  if (status == kQsaOk) status = TsmSetMappingParameters(b->session, m);
  if (status == kQsaOk) status = TsmSetColorimetricMappingParameters(b->session, m);
  // Prepare has to come after the data and parameters it works from; the perceptual and saturation
  // set-ups keep the same order.
  if (status == kQsaOk) status = m->Prepare();
  return status;
}

// The main mapping on the perceptual data and the profile world.
QsaStatus PreparePerceptual(PrinterBuild* b, bool multicolor) {
  TsmSession* s = b->session;
  TGamutMapping* m = b->mapping;
  QsaStatus status = QsaSetupPrinterModel(b->model, s->deviceWorkingSet, s->perceptualSet, nullptr);
  if (status == kQsaOk) status = m->SetColorimetricData(b->perceptualCopy);
  if (status == kQsaOk) status = m->SetDeviceData(b->deviceCopy);
  if (status == kQsaOk) status = TsmSetMappingParameters(s, m);
  if (status == kQsaOk) status = TsmSetPerceptualMappingParameters(s, m, multicolor);
  if (status != kQsaOk) return status;
  // The world stays in the session beyond this function, since the forward tables' node callback
  // and the saturation mapping use it; the build's destructor disposes of it.
  s->profileWorld = QsaICCNewColorWorld();
  if (!s->profileWorld) return kQsaOutOfMemory;
  QsaProfileRec* profiles[1] = {s->profile};
  // Intent 3 is ICC's absolute colorimetric, which goes through 'A2B1' and the media white. Both
  // tags are therefore written before this point.
  const int16_t intents[1] = {3};
  status = QsaICCInitColorWorld(s->profileWorld, 0, 0, 1, profiles, intents);
  if (status == kQsaOk && m->NeedsProfileTransform()) status = m->SetProfileTransform(s->profileWorld);
  if (status == kQsaOk) status = m->Prepare();
  return status;
}

QsaStatus PerceptualInverseModel(PrinterBuild* b, TGamutMapping* mapping) {
  // Colours are the source and device values the target, the reverse of the set-up for a forward
  // table.
  return QsaSetupPrinterModel(b->model, b->perceptualCopy, &b->perceptualInfo, b->deviceCopy, nullptr, mapping);
}

void SetRequestedColourParameters(PrinterBuild* b, TsmDataSetInfo* info) {
  const int version = MappingVersion(b->mapping);
  TsmSetBlockChartParameters(info, 0, version >= 4, version >= 4, version);
}

QsaStatus ColorimetricInverseModel(PrinterBuild* b) {
  const TsmSession* s = b->session;
  SetRequestedColourParameters(b, &b->relativeInfo);
  TsmSetBlockColors(&b->relativeInfo, s->mediaBlack.value, s->mediaWhite.value);
  return QsaSetupPrinterModel(b->model, b->relativeCie, &b->relativeInfo, b->referenceDevice, &b->referenceDeviceInfo,
                              b->colorimetric);
}

// 'gamt': the distance of every Lab node from the printable colours.
QsaStatus GamutTable(PrinterBuild* b) {
  TsmSession* s = b->session;
  // The table has one value per node and shares the grid of 'B2A1', so it fits into the buffer
  // sized for that table.
  const int g = s->gridSize[4];
  // No mapping is passed, because a node first moved into the gamut would no longer show how far
  // outside it lies.
  QsaStatus status = PerceptualInverseModel(b, nullptr);
  if (status == kQsaOk)
    status = TsmFillGamutTable(b->table.data(), g, s->pcs, {QsaPrinterModelErrorCallback, b->model}, &s->curvesC,
                               b->Progress(6));
  const TsmLutTable lut{s->pcs, &s->curvesC, kQsaSigNormalized1, &s->curvesE, s->b2aMatrix, uint32_t(g), uint32_t(s->curveResolution),
                        b->table.data()};
  if (status == kQsaOk) status = TsmWriteLutTag(s->profile, QsaFourCC("gamt"), lut);
  return status;
}

// N-colour device values without a separation, cleaned when asked.
QsaStatus CleanPrimaries(PrinterBuild* b, const QsaMulticolorOptions& inks) {
  if (inks.useSeparation || !QsaColorSpaceIsNColor(QsaMeasDataGetColorSpace(b->deviceCopy)) ||
      !TsmGetOptionBool(b->session, ".CleanMCPrimaries", 0))
    return kQsaOk;
  double limits[10];
  // Each channel gets the same limit, and values of 20 or more are left alone. Only the device
  // copy is cleaned, not the device values behind the colorimetric tables.
  std::fill(limits, limits + 10, 20.0);
  return TsmCleanPrimaries(b->deviceCopy, limits);
}

}  // namespace tsm_printer

namespace {

using namespace tsm_printer;

// The colorimetric tables: 'A2B1' and 'B2A1'.
QsaStatus ColorimetricTables(PrinterBuild* b) {
  TsmSession* s = b->session;
  QsaStatus status = QsaSetupPrinterModel(b->model, s->deviceWorkingSet, s->colorimetricSet, nullptr);
  // The inverse is solved through the profile's own 'A2B1'; a coarse one
  // is written finer first and at its own grid once the inverse is done.
  const int grid = s->gridSize[1], solving = std::max(grid, b->channels <= 4 ? kSolvingGrid : 0);
  if (status == kQsaOk)
    status = ForwardTableOfGrid(b, QsaFourCC("A2B1"), solving, ColorimetricNode(b), &s->curvesG, 0, nullptr,
                                s->colorimetricSet);
  if (status == kQsaOk) status = PrepareColorimetricMapping(b);
  // Failing to build these curves is not an error: the curve is reset without data and the build
  // goes on.
  if (status == kQsaOk && TsmBuildColorimetricPcsCurves(s) != kQsaOk) QsaChannelCurveSet(&s->curvesF, 0, 0, nullptr);
  if (status == kQsaOk) status = ColorimetricInverseModel(b);
  // The fill smooths only for up to four channels. The refinement in here sees the forward table
  // at its solving grid, which is why the coarser rewrite has to wait until after this call.
  if (status == kQsaOk)
    status = InverseTable(b, QsaFourCC("B2A1"), 4, &s->curvesF, &s->curvesH, 1,
                          {b->channels <= 4, ".smoothTableS", 1, TsmRefineGreyAxis, true, true});
  // A CMYK grid of 7 was first written at 9, so the tag is now replaced at 7. The model was turned
  // round for the inverse and must be set from device to colour again. With five or more channels
  // the two grids are equal and this is skipped.
  if (status == kQsaOk && solving != grid) {
    status = QsaSetupPrinterModel(b->model, s->deviceWorkingSet, s->colorimetricSet, nullptr);
    if (status == kQsaOk) status = ForwardTable(b, QsaFourCC("A2B1"), 1, ColorimetricNode(b), &s->curvesG, 1);
  }
  return status;
}

// The perceptual tables: 'A2B0' and 'B2A0'.
QsaStatus PerceptualTables(PrinterBuild* b) {
  TsmSession* s = b->session;
  const bool fluorescence = TsmGetOptionInteger(s, "CompensateFluorescence", 0) != 0 && s->perceptualTransformation;
  // With compensation the forward table is computed against the paper white, as the node callback
  // applies this transformation to every node.
  QsaStatus status = fluorescence ? SetTransformWhiteBlack(s->perceptualTransformation, s->mediaBlack, s->paperWhite)
                                  : QsaStatus(kQsaOk);
  if (status == kQsaOk) status = ForwardTable(b, QsaFourCC("A2B0"), 0, {TsmProfileNodeCallback, s}, &s->curvesA, 2);
  // The media white is put back even when the fill failed, so that the session's transformation
  // does not keep the temporary white.
  if (fluorescence) SetTransformWhiteBlack(s->perceptualTransformation, s->mediaBlack, s->mediaWhite);
  // On failure the curves are reset without data instead of ending the build. The first one also
  // serves 'B2A2' and 'gamt', which then use it in the same state.
  if (status == kQsaOk && TsmBuildPerceptualPcsCurves(s, b->mapping) != kQsaOk) {
    QsaChannelCurveSet(&s->curvesC, 0, 0, nullptr);
    QsaChannelCurveSet(&s->curvesF, 0, 0, nullptr);
  }
  TsmSetBlockColors(&b->perceptualInfo, s->mediaBlack.value, s->mediaWhite.value);
  if (status == kQsaOk) status = PerceptualInverseModel(b, b->mapping);
  if (status == kQsaOk)
    status = InverseTable(b, QsaFourCC("B2A0"), 3, &s->curvesC, &s->curvesB, 3,
                          {b->channels == 3, ".smoothTableP", 0, TsmRefineGreyAxis, false, true});
  return status;
}

// The saturation tables.
QsaStatus SaturationTables(PrinterBuild* b) {
  TsmSession* s = b->session;
  TGamutMapping* m = b->mapping;
  // The main mapping is used again with saturation parameters. Its device data and the profile
  // world are those PreparePerceptual set, so this cannot run before it.
  QsaStatus status = m->SetColorimetricData(b->perceptualCopy);
  if (status == kQsaOk) status = TsmSetMappingParameters(s, m);
  if (status == kQsaOk) status = TsmSetSaturationMappingParameters(s, m);
  if (status == kQsaOk && m->NeedsProfileTransform()) status = m->SetProfileTransform(s->profileWorld);
  if (status == kQsaOk) status = m->Prepare();
  // The node callback undoes the mapping as it is prepared now, so from version 5 on this table
  // can differ from the perceptual one; earlier versions share that table.
  if (status == kQsaOk && MappingVersion(m) >= 5)
    status = ForwardTable(b, QsaFourCC("A2B2"), 2, {TsmProfileNodeCallback, s}, &s->curvesA, 4);
  else if (status == kQsaOk)
    status = TsmLinkTag(s->profile, QsaFourCC("A2B0"), QsaFourCC("A2B2"));
  if (status == kQsaOk) status = PerceptualInverseModel(b, m);
  if (status == kQsaOk) status = InverseTable(b, QsaFourCC("B2A2"), 5, &s->curvesC, &s->curvesB, 5,
                                                {false, nullptr, -1, TsmRefineGreyAxis, false, true});
  return status;
}

// 'A2B1' and 'B2A1', 'A2B0' and 'B2A0', the saturation tables and 'gamt'.
QsaStatus FullChartTables(PrinterBuild* b, const QsaMulticolorOptions& inks, bool multicolor) {
  QsaStatus status = PrepareCopies(b);
  if (status == kQsaOk) status = ColorimetricTables(b);
  // Cleaning waits until the colorimetric tables are done and comes before the mapping and the
  // perceptual model take the device copy.
  if (status == kQsaOk) status = CleanPrimaries(b, inks);
  if (status == kQsaOk) status = EngineMode(b);
  SetRequestedColourParameters(b, &b->perceptualInfo);
  TsmSetBlockColors(&b->referenceDeviceInfo, b->session->mediaBlack.value, b->session->mediaWhite.value);
  if (status == kQsaOk) status = PreparePerceptual(b, multicolor);
  if (status == kQsaOk) status = PerceptualTables(b);
  if (status == kQsaOk) status = SaturationTables(b);
  if (status == kQsaOk) status = GamutTable(b);
  return status;
}

QsaStatus BuildTables(PrinterBuild* b) {
  TsmSession* s = b->session;
  QsaMulticolorOptions inks{};
  InkOptions(b, &inks);
  // Four or fewer channels never count as multicolour here, even with a separation.
  const bool multicolor = inks.useSeparation && !b->simple && b->channels >= 5;
  QsaStatus status = AllocateBuffers(b);
  if (status == kQsaOk) status = CreateMappings(b);
  ChooseMilestones(b, MappingVersion(b->mapping), inks.useSeparation && inks.separation && inks.knownInkSet);
  if (status != kQsaOk) return status;
  TsmBuildPrinterCurves(s);
  status = PrepareData(b, inks);
  if (status == kQsaOk && TsmGetOptionBool(s, ".TC22_VXPILOT", 0)) status = ReducedChartTables(b, inks, multicolor);
  else if (status == kQsaOk) status = FullChartTables(b, inks, multicolor);
  // A remembered grey refinement failure is reported only when everything else succeeded, so the
  // tables can all be in the profile although the status is not zero.
  return status == kQsaOk ? b->refinement : status;
}

}  // namespace

// Takes device values through the profile world to Lab, applies the perceptual transformation and
// then undoes the gamut mapping, so that the forward table answers the inverse one that applies
// it. The input space argument is ignored in favour of the session's device space.
QsaStatus TsmProfileNodeCallback(icColorSpaceSignature, const double* device, icColorSpaceSignature outputSpace,
                                 double* out, void* context) {
  auto* session = static_cast<TsmSession*>(context);
  double in[10] = {}, lab[10] = {};
  std::copy(device, device + QsaColorSpaceChannels(session->deviceColorSpace), in);
  QsaStatus status = QsaICCWorldConvertColor(session->profileWorld, in, lab);
  QsaColorRec colour{};
  colour.space = kQsaSigLab;
  std::copy(lab, lab + 3, colour.value);
  if (status == kQsaOk && session->perceptualTransformation)
    session->perceptualTransformation->Transform(colour, &colour);
  // The version test comes first because it also covers a null mapping, which counts as 3.
  if (status == kQsaOk && MappingVersion(session->mapping) > 3 && session->mapping->CanUnmapColor())
    status = session->mapping->UnmapColor(colour, &colour);
  if (status == kQsaOk) status = colour.ConvertTo(outputSpace);
  // Ten values are copied whatever the output space, so the caller's array needs room for ten.
  if (status == kQsaOk) std::copy(colour.value, colour.value + 10, out);
  return status;
}

// Lowers small amounts of an ink in patches where another ink is strong, fading the effect in so
// that neighbouring patches do not jump. limits needs an entry for each channel of the set.
QsaStatus TsmCleanPrimaries(QsaMeasData* deviceSet, const double* limits) {
  const int n = QsaColorSpaceChannels(QsaMeasDataGetColorSpace(deviceSet));
  for (int i = 0; i < QsaMeasDataGetCount(deviceSet); ++i) {
    double patch[10] = {};
    QsaStatus status = QsaMeasDataGetPatch(deviceSet, i, patch);
    for (int a = 0; status == kQsaOk && a < n; ++a) {
      const double v = patch[a], t = limits[a];
      if (v >= t) continue;
      double c = 0;
      for (int o = 0; o < n; ++o)
        if (o != a) c = std::max(c, patch[o]);
      // With t = 20 the weight d is 0 below c = 10, 0.5 at 20 and 1 from 30 on.
      const double d = c < t / 2 ? 0 : c < 1.5 * t ? c / t - 0.5 : 1;
      // The cleaned value f is 0 up to half the limit and rises to meet v at the limit, so there
      // is no step there. With t = 20, v = 15 gives f = 10: beside c = 30 the ink becomes 10,
      // beside c = 20 it becomes 12.5, and v = 8 beside c = 30 becomes 0.
      const double f = v > t / 2 ? 2 * v - t : 0;
      patch[a] = (1 - d) * v + d * f;
    }
    if (status == kQsaOk) status = QsaMeasDataSetPatch(deviceSet, i, patch);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

namespace {

// Moves the patch away by 100 on its first channel while the set is searched
// for its values, and puts it back when no other patch is near them.
QsaStatus RemoveIfRepeated(QsaMeasData* deviceSet, QsaMeasData* colourSet, int index) {
  double patch[10] = {}, moved[10];
  QsaStatus status = QsaMeasDataGetPatch(deviceSet, index, patch);
  std::copy(patch, patch + 10, moved);
  // Left in place, the patch would find itself as the nearest one at distance 0.
  moved[0] += 100;
  if (status == kQsaOk) status = QsaMeasDataSetPatch(deviceSet, index, moved);
  int16_t nearest = 0;
  double squared = 0;
  if (status == kQsaOk) status = QsaFindNearestPatch(deviceSet, patch, &nearest, &squared);
  if (status != kQsaOk) return status;
  // The limit is on the squared distance, so 9 stands for a distance of 3.
  if (squared > 9) return QsaMeasDataSetPatch(deviceSet, index, patch);
  // The moved values disappear with the patch. The colour at the same index has to go too, or all
  // later pairs would be shifted by one.
  status = QsaMeasDataDeletePatch(deviceSet, index);
  return status == kQsaOk ? QsaMeasDataDeletePatch(colourSet, index) : status;
}

}  // namespace

QsaStatus TsmRemoveDuplicatePatches(QsaMeasData* deviceSet, QsaMeasData* colourSet) {
  if (!deviceSet || !colourSet) return kQsaBadArgument;
  // Going from the end keeps the indices still to be visited valid after a deletion. Of two
  // repeats that may both be deleted, the later goes first, and the earlier then stays unless
  // another patch is near it.
  for (int i = QsaMeasDataGetCount(deviceSet) - 1; i >= 0; --i) {
    // Patches with a flag of 0 or more are never deleted, though they still count as neighbours of
    // the others.
    if (deviceSet->patches[i].flag >= 0) continue;
    const QsaStatus status = RemoveIfRepeated(deviceSet, colourSet, i);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

QsaStatus TsmBuildPrinterProfile(TsmSession* session) {
  if (!session || !session->profile || !session->handle) return kQsaBadArgument;
  // Written before the colour space is checked, so a device space without tables still leaves this
  // tag in the profile.
  QsaStatus status = WriteWhitePoint(session);
  if (status != kQsaOk) return status;
  if (!PrinterTableSpace(session->deviceColorSpace)) return kQsaNoConversion;
  TsmWriteBlackToneCurve(session);
  PrinterBuild build(session);
  // Buffer sizes and several choices of steps depend on this count, so it must be set before
  // BuildTables.
  build.channels = QsaColorSpaceChannels(session->deviceColorSpace);
  return BuildTables(&build);
}
