/*
 * Settles what a printer profile needs around its colour tables: grid sizes, the CMYK grey tone
 * curve, the media black and the ink options for the colour solver. The tone curve and the media
 * black each set up a temporary printer model from the session's measurement sets, query it and
 * free it again. Results go into the session or its profile, and the media black is replaced only
 * when every step has succeeded.
 */
#include "engine/builders/printer_preparation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "colorlib/icc/tag_values.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/api/option_store.h"
#include "engine/api/tsm_handle.h"
#include "engine/printer/gop_engine.h"
#include "engine/printer/printer_data_preparation.h"
#include "engine/printer/printer_model.h"
#include "engine/printer/printer_model_evaluation.h"

namespace {

// The size class must be 0 to 3, as it indexes both arrays. Up to three channels give 9, 17, 25 or
// 33 steps. Above four channels the grid is the rounded root of a node budget: six channels in
// class 1 give 5000^(1/6) = 4.1, so 4 steps and 4096 nodes. Rounding up can exceed the budget
// slightly.
int DefaultForwardGrid(int channels, int sizeClass) {
  if (channels <= 3) return 8 * sizeClass + 9;
  if (channels == 4) {
    constexpr int kFour[4] = {5, 9, 11, 17};
    return kFour[sizeClass];
  }
  constexpr double kNodes[4] = {2500, 5000, 10000, 100000};
  return static_cast<int>(std::pow(kNodes[sizeClass], 1.0 / channels) + 0.5);
}

// Y of the black ramp's step through the model.
QsaStatus BlackY(QsaPrinterModel* model, double k, double* y) {
  const double device[10] = {0, 0, 0, k};
  double xyz[10] = {};
  const QsaStatus status = QsaPrinterModelNodeCallback(kQsaSigCMYK, device, kQsaSigXYZ, xyz, model);
  *y = xyz[1];
  return status;
}

QsaStatus WriteBlackCurve(TsmSession* session, QsaPrinterModel* model) {
  double white = 0, black = 0;
  QsaStatus status = BlackY(model, 0, &white);
  if (status == kQsaOk) status = BlackY(model, 100, &black);
  const int n = session->curveResolution;
  // At least two points are needed for the division by n - 1, and paper and full black must differ
  // in Y for the normalisation below.
  if (status != kQsaOk || n < 2 || white == black) return status == kQsaOk ? QsaStatus(kQsaBadArgument) : status;
  std::vector<uint16_t> entries(size_t(n), 0);
  for (int i = 0; i < n && status == kQsaOk; ++i) {
    double y = 0;
    // The curve runs from full black to paper, so rising entries mean rising lightness. Five
    // points ask for K = 100, 75, 50, 25 and 0.
    status = BlackY(model, 100.0 * (n - 1 - i) / (n - 1), &y);
    y = 100 * (y - black) / (white - black);
    // For a Lab connection space a normalised Y of 18.4 becomes L* 50, which lands near the middle
    // of the word range.
    if (session->pcs == kQsaSigLab) y = QsaLightnessFromY(y);
    entries[size_t(i)] = QsaScaleToWord(y / 100, 0, 1);
  }
  // Pins both ends to the exact limits, whatever rounding the model and the scaling leave.
  entries.front() = 0;
  entries.back() = 65535;
  if (status == kQsaOk) status = QsaICCSetCurveTag(session->profile, QsaFourCC("kTRC"), n, entries.data());
  return status;
}

// The device values of the printer's darkest colour.  Without separation
// record the full neutral is separated by the default black generation.
QsaStatus DarkestDeviceValues(const TsmSession* session, double* device) {
  QsaMeasData* spectra = session->handle ? session->handle->spectralView : nullptr;
  if (session->deviceColorSpace == kQsaSigCMYK) {
    QsaSeparationParamSeparate(session->handle ? session->handle->separation : nullptr, 100, 100, 100, device);
    return kQsaOk;
  }
  McsOptions options{};
  TsmReadSeparationOptions(&options, session);
  // The ink record has no initialiser here; both branches of TsmInitInkOptions start it from the
  // library's defaults.
  QsaMulticolorOptions inks;
  TsmInitInkOptions(session, &inks);
  return QsaFindDarkestDeviceColor(device, &options, &inks, session->deviceColorSpace, session->deviceWorkingSet,
                                   session->colorWorkingSet, spectra, nullptr, nullptr);
}

}  // namespace

QsaStatus TsmSetPrinterGridSizes(TsmSession* session) {
  session->pcs = kQsaSigLab;
  const int channels = QsaColorSpaceChannels(session->deviceColorSpace);
  const int sizeClass = session->handle ? std::clamp<int>(session->handle->profileSize, 0, 3) : 1;
  // The inverse grid ignores the ink count because its input is the three-channel connection
  // space. A session without a handle uses class 1 and so gets 17.
  const int forward = DefaultForwardGrid(channels, sizeClass), inverse = 8 * sizeClass + 9;
  TsmReadGridSizeOptions(session, forward, inverse);
  return kQsaOk;
}

QsaStatus TsmWriteBlackToneCurve(TsmSession* session) {
  if (session->deviceColorSpace != kQsaSigCMYK) return kQsaOk;
  QsaPrinterModel* model = nullptr;
  QsaStatus status = QsaNewPrinterModel(&model);
  if (status == kQsaOk)
    status = QsaSetupPrinterModel(model, session->deviceWorkingSet, session->colorimetricSet, nullptr);
  if (status == kQsaOk) status = WriteBlackCurve(session, model);
  // Reached after a failed setup or curve as well, so the model is released on every path that
  // created one.
  if (model) QsaFreePrinterModel(model);
  return status;
}

QsaStatus TsmPreparePrinterBlack(TsmSession* session) {
  const uint32_t space = session->deviceColorSpace;
  if (space == kQsaSigCMY || space == kQsaSigRGB) return kQsaOk;
  double device[kQsaColorValues] = {};
  QsaStatus status = DarkestDeviceValues(session, device);
  if (status != kQsaOk) return status;
  QsaPrinterModel* model = nullptr;
  status = QsaNewPrinterModel(&model);
  if (status == kQsaOk)
    status = QsaSetupPrinterModel(model, session->deviceWorkingSet, session->colorWorkingSet, nullptr);
  QsaColorRec black{};
  // The model answers in the space of the colour set, which is why the result is converted to Lab
  // as a separate step.
  if (status == kQsaOk) black.space = QsaMeasDataGetColorSpace(session->colorWorkingSet);
  if (status == kQsaOk) status = QsaPrinterModelNodeCallback(space, device, black.space, black.value, model);
  if (status == kQsaOk) status = black.ConvertTo(kQsaSigLab);
  if (status == kQsaOk) session->mediaBlack = black;
  if (model) QsaFreePrinterModel(model);
  return status;
}

QsaStatus TsmReadSeparationOptions(McsOptions* options, const TsmSession* session) {
  if (!options) return kQsaOk;
  // Defaults come first so that the session only overrides them; with a null session the defaults
  // are the result.
  QsaInitMcsOptions(options);
  if (session) QsaReadMcsOptions(options, session);
  return kQsaOk;
}

void TsmSetColorantSeparation(const TColorantList& list, QsaMulticolorOptions* options) {
  QsaInitMulticolorOptions(options);
  options->useSeparation = list.UsesCMYKSeparation();
  // The options only borrow the list's record, so the list must outlive them.
  options->separation = const_cast<QsaSeparationParam*>(list.Separation());
  options->totalInkLimit = list.GetTotalInkLimit();
  int active = 0;
  for (int16_t i = 0; i < list.GetInkCount() && active < kQsaInkChannels; ++i) {
    if (!list.IsInkActive(i)) continue;
    options->inkLimits[active] = list.GetIndividualInkLimit(i);
    options->inkPriorities[active] = list.GetInkPriority(i);
    // Disabled inks leave no gap. If inks 0, 2 and 3 are enabled, their limits and priorities go
    // to slots 0, 1 and 2.
    ++active;
  }
  const icColorSpaceSignature space = list.GetColorSpace();
  options->knownInkSet = list.HasStandardInkSet() || space == kQsaSigCMY || space == kQsaSigCMYK || space == kQsaSigRGB;
  // The ink control value raises at most one of the three flags; a value outside 1 to 3 raises
  // none.
  options->inkCostFlag = list.GetInkControl() == 1;
  options->preferenceFlag = list.GetInkControl() == 2;
  options->metamerismFlag = list.GetInkControl() == 3;
  if (options->metamerismFlag) {
    list.GetLight(0, options->metamerismLight1, nullptr, 0);
    list.GetLight(1, options->metamerismLight2, nullptr, 0);
  }
}

void TsmInitInkOptions(const TsmSession* session, QsaMulticolorOptions* options) {
  const GopEngine* engine = session->handle ? session->handle->multicolorEngine : nullptr;
  if (engine)
    TsmSetColorantSeparation(engine->replacementInks, options);
  else
    QsaInitMulticolorOptions(options);
}
