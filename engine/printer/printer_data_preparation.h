#pragma once
// The data a printer's output tables are computed against: device values
// that follow the user's separation and ink limits, paired patch for patch
// with the colours the printer model predicts for them.  Three- and
// four-channel printers start from a CMY sample set; n-colour printers
// with a CMYK separation add their extra inks in the hue regions they
// extend; other n-colour printers go through the output-sample builder.
#include <cstdint>

#include "colorlib/measure/meas_data.h"
#include "colorlib/separation/separation_param.h"
#include "engine/models/local_regression_model.h"
#include "engine/printer/printer_model.h"
#include "engine/printer/printer_options.h"
#include "framework/core/status.h"

// Squared distance below which two kept device or CIE colours count as the
// same colour (distance 3, delta E 3 for Lab sets).
constexpr double kQsaSameOutputColour = 9.0;

// The colour of a device colour through the multicolour engine: (device
// space, device colour, CIE space, colour out, engine) -> status.
using QsaNColorEvaluation = QsaStatus (*)(icColorSpaceSignature deviceSpace, const double* device,
                                          icColorSpaceSignature cieSpace, double* out, void* engine);

// Where a preparation reports its progress: the callback receives
// trunc(fraction of the whole calculation x 65535); a non-zero answer ends
// the preparation with that status.
struct QsaPreparationProgress {
  QsaProgressCallback callback;  // may be null
  void* user;
  float start, end;
};

// Both outputs are the caller's on success and null on failure.
struct QsaPreparedData {
  QsaMeasData** deviceOut;
  QsaMeasData** cieOut;
};

// Chooses the route by the device set's space and the ink options.  A
// null CIE set is computed from the spectral set under D50 when one is
// given.  20003 when no CIE colours can be had or an output is missing.
QsaStatus QsaPreparePrinterData(QsaMeasData* deviceSet, QsaMeasData* cieSet, QsaMeasData* spectralSet,
                                const McsOptions* options, const QsaMulticolorOptions* inkOptions,
                                const QsaPreparationProgress& progress, QsaPreparedData out,
                                QsaNColorEvaluation evaluation, void* engine);

// RGB, CMY and CMYK printers: the CMY samples (in RGB for RGB sets),
// separated when a separation is given, predicted by the forward model and
// kept when their colour lies farther than distance 3 from every kept one.
QsaStatus QsaPrepareDeviceData(QsaMeasData* deviceSet, QsaMeasData* cieSet, const QsaSeparationParam* separation,
                               const QsaPreparationProgress& progress, QsaPreparedData out);

// n-colour printers with a CMYK separation: as above, with the extra inks
// placed by anchors in the hue regions they extend and the ink limits
// applied.  Colours come from the evaluation callback when an engine is
// given, else from the forward model.
QsaStatus QsaPrepareMulticolorData(QsaMeasData* deviceSet, QsaMeasData* cieSet,
                                   const QsaPreparationProgress& progress, QsaPreparedData out,
                                   const QsaMulticolorOptions* inkOptions, QsaNColorEvaluation evaluation,
                                   void* engine);

// The CMY channel (0..2) whose solid's hue lies most nearly opposite the
// extra ink's (ink 0 is device channel 4).
QsaStatus QsaClassifyExtraInk(int16_t ink, const QsaPrinterModel* forward, icColorSpaceSignature cieSpace,
                              int16_t* channel);
// Sets channels[i] to -1 for every extra ink whose solid the CMY cube
// corners already reproduce (squared residual below 1).
QsaStatus QsaDropInGamutExtraInks(int16_t extraCount, const QsaPrinterModel* forward,
                                  icColorSpaceSignature cieSpace, int16_t* channels);
// C, M, Y become C, M, Y, K by the options' separation when it is used;
// every channel is capped at its limit and all are scaled down to the
// total ink limit.  Null options: nothing.  Returns 0.
QsaStatus QsaApplyInkLimits(const QsaMulticolorOptions* inkOptions, double* device, int16_t extraCount);

// The device colour of the darkest reachable colour (Lab 0/0/0), within
// the total ink limit.  A null deviceOut answers 0.
QsaStatus QsaFindDarkestDeviceColor(double* deviceOut, const McsOptions* options,
                                    const QsaMulticolorOptions* inkOptions, icColorSpaceSignature deviceSpace,
                                    QsaMeasData* deviceSet, QsaMeasData* cieSet, QsaMeasData* spectralSet,
                                    QsaNColorEvaluation evaluation, void* engine);
