/*
 * Writes the table tags of a reduced-chart printer profile in a fixed sequence: the colorimetric
 * forward table, the perceptual forward table, the perceptual inverse table and last the gamut
 * table. The steps share one printer model held in the build, which is set up anew along the way,
 * so a table has to be filled before the next setup replaces the model it needs. They also share
 * the session's tone curves, which change form as the sequence proceeds. The first failing status
 * stops the remaining table steps and is returned.
 */
#include "engine/builders/reduced_chart_tables.h"

#include "engine/api/option_store.h"
#include "engine/builders/printer_builder.h"
#include "engine/builders/printer_mapping_parameters.h"
#include "engine/api/profile_assembly.h"
#include "engine/builders/printer_curves.h"
#include "engine/gamut/gamut_mapping.h"
#include "engine/models/channel_curve_setup.h"
#include "engine/printer/printer_model_evaluation.h"
#include "framework/core/memory.h"

namespace tsm_printer {

namespace {

// 'A2B1' from the colorimetric set, filled with identity device curves and
// written with the tone curves.
QsaStatus ColorimetricForward(PrinterBuild* b) {
  TsmSession* s = b->session;
  QsaStatus status = ReducedColorimetricModel(b);
  QsaChannelCurveRec identity = s->curvesG;
  QsaResetChannelCurves(&identity);
  // The tone curves are copied before they are switched over. PerceptualForward later switches
  // curvesA itself, so running it first would apply the switch twice to this copy.
  s->curvesG = s->curvesA;
  QsaUseInverseSampledCurves(&s->curvesG);
  if (status == kQsaOk)
    status = ForwardTable(b, QsaFourCC("A2B1"), 1, ColorimetricNode(b), &identity, 0, &s->curvesG);
  return status;
}

// 'A2B0' through the profile under construction; 'A2B2' links to it.
QsaStatus PerceptualForward(PrinterBuild* b, bool multicolor) {
  TsmSession* s = b->session;
  QsaStatus status = PreparePerceptual(b, multicolor);
  // Released whether or not the preparation succeeded; the null pointer keeps later code from
  // using or freeing the old table.
  QsaFreeMemory(s->reducedChartTable);
  s->reducedChartTable = nullptr;
  if (status == kQsaOk && TsmGetOptionInteger(s, "CompensateFluorescence", 0) != 0 && s->perceptualTransformation)
    status = SetTransformWhiteBlack(s->perceptualTransformation, s->mediaBlack, s->paperWhite);
  QsaChannelCurveRec identity = s->curvesA;
  QsaResetChannelCurves(&identity);
  QsaUseInverseSampledCurves(&s->curvesA);
  if (status == kQsaOk)
    status = ForwardTable(b, QsaFourCC("A2B0"), 0, {TsmProfileNodeCallback, s}, &identity, 1, &s->curvesA);
  if (status == kQsaOk) status = TsmLinkTag(s->profile, QsaFourCC("A2B0"), QsaFourCC("A2B2"));
  return status;
}

// 'B2A0' from the untransformed colours through the main mapping; 'B2A1'
// and 'B2A2' link to it.
QsaStatus PerceptualInverse(PrinterBuild* b, bool multicolor) {
  TsmSession* s = b->session;
  TGamutMapping* m = b->mapping;
  QsaStatus status = m->SetColorimetricData(b->plainCopy);
  if (status == kQsaOk) status = m->SetDeviceData(b->referenceDevice);
  if (status == kQsaOk) status = TsmSetMappingParameters(s, m);
  if (status == kQsaOk) status = TsmSetPerceptualMappingParameters(s, m, multicolor);
  // The data sets and both groups of parameters go in before Prepare, and the model is set up with
  // the mapping only after it.
  if (status == kQsaOk) status = m->Prepare();
  if (status == kQsaOk) status = ReducedPerceptualInverseModel(b);
  if (status != kQsaOk) return status;
  QsaUseInverseSampledCurves(&s->curvesB);  // the fill leaves tone curves out (flag word 1)
  const bool three = b->channels == 3;
  status = InverseTable(b, QsaFourCC("B2A0"), 3, &s->curvesC, &s->curvesB, 2,
                        {three, ".smoothTableP", three ? 0 : -1, TsmRefineGreyAxisReduced});
  if (status == kQsaOk) status = TsmLinkTag(s->profile, QsaFourCC("B2A0"), QsaFourCC("B2A1"));
  if (status == kQsaOk) status = TsmLinkTag(s->profile, QsaFourCC("B2A0"), QsaFourCC("B2A2"));
  return status;
}

}  // namespace

QsaStatus ReducedColorimetricModel(PrinterBuild* b) {
  TsmSession* s = b->session;
  return QsaSetupPrinterModel(b->model, s->deviceWorkingSet, s->colorimetricSet, nullptr);
}

QsaStatus ReducedPerceptualInverseModel(PrinterBuild* b) {
  TsmSession* s = b->session;
  const int version = MappingVersion(b->mapping);
  // TsmBuildReducedChartCurves raises this flag in a curve set when a channel falls back to
  // identity, so here the block settings have to take account of tone curves that are not to
  // correct the data.
  if (s->curvesA.reducedChart) {
    TsmSetBlockChartParameters(&b->plainInfo, 0, version >= 4, false, version);
    TsmSetBlockColors(&b->referenceDeviceInfo, s->mediaBlack.value, s->mediaWhite.value);
  }
  const QsaStatus status = QsaSetupPrinterModel(b->model, b->plainCopy, &b->plainInfo, b->referenceDevice,
                                                &b->referenceDeviceInfo, b->mapping);
  // Runs after the setup and whatever its status: the plain block gets the media colours only once
  // the setup call is over, whereas the device block above gets them before it.
  TsmSetBlockColors(&b->plainInfo, s->mediaBlack.value, s->mediaWhite.value);
  return status;
}

QsaStatus ReducedChartTables(PrinterBuild* b, const QsaMulticolorOptions& inks, bool multicolor) {
  // Copied before any preparation step runs, so PerceptualInverse can still work from the colours
  // as they are now. The copy stays in the build; nothing here frees it.
  b->plainCopy = QsaMeasDataDuplicate(b->relativeCie);
  QsaStatus status = b->plainCopy ? PrepareCopies(b) : QsaStatus(kQsaOutOfMemory);
  TsmSetBlockChartParameters(&b->plainInfo, TsmGetOptionBool(b->session, ".TC22_ENHANCECOLOR", 0) ? 1 : 0, false,
                             false, MappingVersion(b->mapping));
  if (status == kQsaOk) status = ColorimetricForward(b);
  if (status == kQsaOk) status = CleanPrimaries(b, inks);
  if (status == kQsaOk) status = EngineMode(b);
  if (status == kQsaOk) status = PerceptualForward(b, multicolor);
  if (status == kQsaOk) status = PerceptualInverse(b, multicolor);
  if (status == kQsaOk) status = PrepareColorimetricMapping(b);
  // Replaces the setup made for 'B2A0', so that the gamut table is filled from the relative
  // colours and the colorimetric mapping.
  if (status == kQsaOk) status = QsaSetupPrinterModel(b->model, b->relativeCie, b->referenceDevice, b->colorimetric);
  if (status == kQsaOk) status = GamutTable(b);
  return status;
}

}  // namespace tsm_printer
