// The exports that set and read the printer's CMYK separation, separate a
// neutral, balance the black point and hand over the multicolour engine.
// Every setter answers 20003 when it cannot take effect (no handle or a
// handle without separation record).
#include <memory>

#include "colorlib/spaces/spectral.h"
#include "colorlib/spaces/spectral_tables.h"
#include "engine/api/black_balance.h"
#include "engine/api/handle_engine.h"
#include "engine/api/tsm_handle.h"
#include "engine/api/tsmcore.h"

namespace {

// Checks the handle before its record, so the exports below can pass on whatever handle they get,
// null included.
bool HasSeparation(const TsmHandle* handle) { return handle && handle->separation; }

// A Lab copy of the handle's colours (spectra under D50, 2 degrees).
QsaStatus LabColours(const TsmHandle* handle, QsaMeasDataPtr* out) {
  // Colour values win over spectra when the handle has both. The duplicate is converted in place,
  // so the handle's own set keeps its colour space.
  if (handle->colorView) {
    out->reset(QsaMeasDataDuplicate(handle->colorView));
    if (!*out) return kQsaOutOfMemory;
    return QsaMeasDataConvertWith(out->get(), kQsaSigLab, nullptr);
  }
  const int count = QsaMeasDataGetCount(handle->spectralView);
  out->reset(QsaMeasDataNew(kQsaSigLab, count, 0));
  if (!*out) return kQsaOutOfMemory;
  for (int i = 0; i < count; ++i) {
    double spectrum[kTsmSpectrumBands] = {}, lab[10] = {};
    QsaStatus status = QsaMeasDataGetRow(handle->spectralView, i, spectrum);
    // Each step runs only while the status is still kQsaOk, so the first failing patch ends the
    // loop with its own code. The partly filled set then stays in out and is freed by the caller's
    // pointer.
    if (status == kQsaOk) status = QsaSpectrumToColor(spectrum, nullptr, &QsaObserver2Deg, kQsaSigLab, lab);
    if (status == kQsaOk) status = QsaMeasDataSetPatch(out->get(), i, lab);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

}  // namespace

QsaStatus TSMSetCMYKSeparation(TsmHandle* handle, int16_t type, double widthK, double startK, double maxC,
                               double maxM, double maxY, double maxK) {
  if (!HasSeparation(handle)) return kQsaBadArgument;
  // The setup takes startK before widthK, the reverse of this export's parameters. Both are
  // doubles, so a mix-up would compile without a word.
  const QsaStatus status = QsaSeparationParamSetup(handle->separation, type, startK, widthK, maxC, maxM, maxY, maxK,
                                                   0, nullptr, nullptr);
  TsmShareSeparation(handle);
  return status;
}

QsaStatus TSMSetSeparation(TsmHandle* handle, int16_t type, double startK, double maxK, double totalInkLimit) {
  // The ink left over after black is split evenly: a limit of 300 with maxK 90 gives (300 - 90) /
  // 3 = 70 each for cyan, magenta and yellow.
  const double cmy = (totalInkLimit - maxK) / 3;
  return TSMSetCMYKSeparation(handle, type, 1.0, startK, cmy, cmy, cmy, maxK);
}

void TSMSetPredefinedSeparation(TsmHandle* handle, int16_t index) {
  // There is no status to return, so an index outside 0 to 7 leaves the separation as it was.
  if (!HasSeparation(handle) || index < 0 || index > 7) return;
  QsaSeparationParamSetPredefined(handle->separation, index);
  TsmShareSeparation(handle);
}

void TSMGetCMYKSeparationParam(TsmHandle* handle, int16_t* type, double* widthK, double* startK, double* maxC,
                               double* maxM, double* maxY, double* maxK) {
  // Without a record the outputs stay unwritten, so a caller must preset them.
  if (!HasSeparation(handle)) return;
  int16_t t = 0;
  double start = 0, width = 0, limits[4] = {};
  QsaSeparationParamGet(handle->separation, &t, &start, &width, limits, nullptr, nullptr, nullptr);
  if (type) *type = t;
  if (widthK) *widthK = width;
  if (startK) *startK = start;
  double* out[4] = {maxC, maxM, maxY, maxK};
  for (int c = 0; c < 4; ++c)
    if (out[c]) *out[c] = limits[c];
}

void TSMSeparateGray(TsmHandle* handle, double gray, double* cmyk) {
  if (HasSeparation(handle) && cmyk) QsaSeparationParamSeparate(handle->separation, gray, gray, gray, cmyk);
}

QsaStatus TSMBalanceBlackPoint(TsmHandle* handle) {
  if (!HasSeparation(handle)) return kQsaBadArgument;
  // Must come before LabColours, which falls back to the spectral view without testing it.
  if (!handle->deviceView || (!handle->colorView && !handle->spectralView)) return kQsaNoCalculationData;
  QsaMeasDataPtr lab;
  QsaStatus status = LabColours(handle, &lab);
  int16_t type = 0;
  double startK = 0, widthK = 0, maxima[4] = {};
  // Type, start and width are read only to be handed back unchanged; the balance rewrites just the
  // maxima, in place.
  if (status == kQsaOk)
    status = QsaSeparationParamGet(handle->separation, &type, &startK, &widthK, maxima, nullptr, nullptr, nullptr);
  if (status == kQsaOk) status = TsmBalanceBlackPoint(handle->deviceView, lab.get(), maxima);
  // The record is written only after all the steps before it succeeded, so a failed balance leaves
  // the old limits in force.
  if (status == kQsaOk)
    status = QsaSeparationParamSetup(handle->separation, type, startK, widthK, maxima[0], maxima[1], maxima[2],
                                     maxima[3], 0, nullptr, nullptr);
  if (status == kQsaOk) TsmShareSeparation(handle);
  return status;
}

void TSMSetGopPointer(TsmHandle* handle, void* engine, int32_t gopMode) {
  TsmInstallEngine(handle, static_cast<GopEngine*>(engine), gopMode);
}

void TSMGetGopPointer(TsmHandle* handle, void** engine, int32_t* gopMode) {
  if (!handle) return;
  if (engine) *engine = handle->multicolorEngine;
  if (gopMode) *gopMode = handle->gopMode;
}

void TSMSetLChRange() {}

// The alias refers to its target by symbol name, so the function above must stay defined in this
// file and keep an unmangled name.
void TSMSetTotalInkLimit() __attribute__((alias("TSMSetLChRange")));
