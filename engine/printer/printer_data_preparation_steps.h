#pragma once
// The pieces that the routes of the printer data preparation share.
#include <cstdint>

#include "engine/models/color_difference.h"
#include "engine/printer/printer_data_preparation.h"
#include "engine/printer/printer_model_evaluator.h"

// Reports trunc((start + (end - start) index / count) x 65535) after every
// hundredth sample (the first included); the callback's answer.
QsaStatus QsaReportPreparationProgress(const QsaPreparationProgress& progress, int index, int count);
// Two new empty engine sets of that capacity; 21002 when one cannot be made.
QsaStatus QsaNewPreparedOutputs(icColorSpaceSignature deviceSpace, icColorSpaceSignature cieSpace, int capacity,
                                QsaPreparedData out);
void QsaFreePreparedOutputs(QsaPreparedData out);
// Appends the pair when the colour lies farther than distance 3 from every
// kept colour.
QsaStatus QsaAppendPreparedPair(QsaPreparedData out, const double* device, const double* cie);
// A forward model from the device set to the CIE set, without mapping.
QsaStatus QsaNewForwardModel(QsaMeasData* deviceSet, QsaMeasData* cieSet, QsaPrinterModel** out);

// The multicolour engine's evaluation in the form of the evaluator's
// external model (the bridge is the user value).
struct QsaNColorBridge {
  QsaNColorEvaluation evaluation;
  void* engine;
};
QsaStatus QsaNColorBridgeCallback(icColorSpaceSignature deviceSpace, const double* device,
                                  icColorSpaceSignature colourSpace, double* colour, intptr_t user);

// A new empty engine set of that capacity, or null when memory is short.
QsaMeasData* QsaNewEmptyEngineSet(icColorSpaceSignature space, int capacity);
