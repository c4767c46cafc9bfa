#pragma once
// The steps the printer table sequences share: what one build owns, its
// buffers, mappings and prepared data, and the fill-and-write of each kind
// of table.
#include <cstdint>
#include <vector>

#include "colorlib/adapt/gamut_transformation.h"
#include "engine/printer/printer_options.h"
#include "engine/api/engine_data_set.h"
#include "engine/api/tsm_session.h"
#include "engine/builders/grey_axis_refinement.h"
#include "engine/builders/printer_table_fill.h"
#include "engine/printer/printer_model.h"

class TGamutMapping;

namespace tsm_printer {

struct PrinterBuild {
  TsmSession* session;
  int channels = 0;
  std::vector<uint16_t> table;
  std::vector<double> nodeValues;
  TGamutMapping* mapping = nullptr;
  TGamutMapping* colorimetric = nullptr;  // the main mapping or one of its own
  bool simple = false;                    // no separation: a plain mapping for every intent
  double milestones[8] = {};
  QsaStatus refinement = kQsaOk;  // the first failed grey-axis refinement
  QsaPrinterModel* model = nullptr;
  QsaMeasData* relativeCie = nullptr;     // prepared colours, relative after the colorimetric transformation
  QsaMeasData* referenceDevice = nullptr; // prepared device values
  QsaMeasData* measuredCopy = nullptr;
  QsaMeasData* deviceCopy = nullptr;
  QsaMeasData* perceptualCopy = nullptr;
  QsaMeasData* plainCopy = nullptr;       // the prepared colours before any transformation
  // The description blocks the sequences give their sets (plain sets, so
  // the blocks are kept here): they switch the model's chroma emphasis and
  // its pre-correction of requested colours, and carry the media colours.
  TsmDataSetInfo plainInfo, referenceDeviceInfo, relativeInfo, perceptualInfo;

  explicit PrinterBuild(TsmSession* s) : session(s) {
    for (TsmDataSetInfo* info : {&plainInfo, &referenceDeviceInfo, &relativeInfo, &perceptualInfo})
      TsmResetDataSetInfo(info);
  }
  ~PrinterBuild();
  PrinterBuild(const PrinterBuild&) = delete;
  PrinterBuild& operator=(const PrinterBuild&) = delete;

  TsmFillProgress Progress(int from) const { return {session->handle, milestones[from], milestones[from + 1]}; }
};

using GreyRefinement = QsaStatus (*)(TsmSession* session, const TsmGreyTable& grey);

QsaStatus AllocateBuffers(PrinterBuild* b);
// The mapping's method version as a whole number; 3 without a mapping.
int MappingVersion(const TGamutMapping* mapping);
// The milestones of the mapping's version, spread over the last 70 % for
// n-colour devices without a complete separation.
void ChooseMilestones(PrinterBuild* b, int version, bool standardInks);
// The main mapping by name (a plain one for a build without separation)
// and the colorimetric mapping.
QsaStatus CreateMappings(PrinterBuild* b);
// The ink options of the build: those of the multicolour engine's ink set
// when there is one; the handle's separation for CMYK.
void InkOptions(PrinterBuild* b, QsaMulticolorOptions* inks);
// The device values and colours the tables are computed against: prepared
// from the chart, or read back from the files of an earlier calculation.
QsaStatus PrepareData(PrinterBuild* b, const QsaMulticolorOptions& inks);
// Black, then white (both as Lab); the white's status.
QsaStatus SetTransformWhiteBlack(gamutTransformation* transformation, QsaColorRec black, QsaColorRec white);
// The copies, the transformed sets and the media colours.
QsaStatus PrepareCopies(PrinterBuild* b);
QsaStatus WriteTable(PrinterBuild* b, uint32_t tag, bool forward, int grid, const QsaChannelCurveRec* in,
                     const QsaChannelCurveRec* out);
// A forward table of the given grid filled with the input curves in and
// written with written (in when null); with a chart (the colours of the
// device working set's patches) its nodes are brought to the chart first.
QsaStatus ForwardTableOfGrid(PrinterBuild* b, uint32_t tag, int grid, const TsmFillNode& node,
                             const QsaChannelCurveRec* in, int from, const QsaChannelCurveRec* written,
                             const QsaMeasData* chart = nullptr);
// The same with the grid of the session's grid index.
QsaStatus ForwardTable(PrinterBuild* b, uint32_t tag, int gridIndex, const TsmFillNode& node,
                       const QsaChannelCurveRec* in, int from, const QsaChannelCurveRec* written = nullptr);
// What happens to an inverse table after its fill.
struct InverseSteps {
  bool smooth;                // the fill weights and smooths the nodes the model marked
  const char* smoothOption;   // node values kept, and smoothed once more when this option is on
  int greyIntent = -1;        // >= 0: the grey axis refined with refine when ".RefineGray" is on
  GreyRefinement refine = TsmRefineGreyAxis;
  bool colorimetric = false;  // every node refined against the profile's 'A2B1'
  bool neutralInks = false;   // inks that never turn back along the neutral axis, last
};
// An inverse table: filled, then the steps, then written.
QsaStatus InverseTable(PrinterBuild* b, uint32_t tag, int gridIndex, const QsaChannelCurveRec* in,
                       const QsaChannelCurveRec* out, int from, const InverseSteps& steps);
// The node function of 'A2B1': the multicolour engine's predictions when
// one is active, else the printer model.
TsmFillNode ColorimetricNode(PrinterBuild* b);
// The multicolour engine, when active, evaluates in its table mode.
QsaStatus EngineMode(PrinterBuild* b);
// The colorimetric mapping on the relative colours and the device values.
QsaStatus PrepareColorimetricMapping(PrinterBuild* b);
// The main mapping on the perceptual data and the profile world.
QsaStatus PreparePerceptual(PrinterBuild* b, bool multicolor);
// 'gamt': the distance of every Lab node from the printable colours.
QsaStatus GamutTable(PrinterBuild* b);
// The model from the perceptual copy (with its block) to the device copy.
QsaStatus PerceptualInverseModel(PrinterBuild* b, TGamutMapping* mapping);
// The chart parameters of a set that requested colours come from: with
// mappings from version 4 on the model pre-corrects them (and, for the
// perceptual tables, shifts lightness in hue windows).
void SetRequestedColourParameters(PrinterBuild* b, TsmDataSetInfo* info);
// The colorimetric tables' model from the relative colours to the prepared
// device values, the relative colours' block set as that of requested
// colours and carrying the media black and white.
QsaStatus ColorimetricInverseModel(PrinterBuild* b);
// N-colour device values without a separation, cleaned when asked.
QsaStatus CleanPrimaries(PrinterBuild* b, const QsaMulticolorOptions& inks);

}  // namespace tsm_printer
