// The printer data preparation: routes, the three- and four-channel
// preparation and the shared pieces of the loops.
#include "engine/printer/printer_data_preparation.h"

#include <cmath>

#include "colorlib/measure/meas_settings.h"
#include "colorlib/spaces/color_space_codes.h"
#include "engine/api/engine_data_set.h"
#include "engine/models/color_difference.h"
#include "engine/printer/device_sample_set.h"
#include "engine/printer/output_sample_builder.h"
#include "engine/printer/printer_data_preparation_steps.h"
#include "engine/printer/printer_model_evaluation.h"

// Index 0 reports the start itself. With start 0, end 0.5, index 100 and count 400 the fraction is
// 0.125, and 0.125 x 65535 = 8191.875 is sent as 8191. The count test comes before the division.
// Loops whose index stays below count never report the end exactly.
QsaStatus QsaReportPreparationProgress(const QsaPreparationProgress& progress, int index, int count) {
  if (!progress.callback || index % 100 != 0 || count <= 0) return kQsaOk;
  const double fraction = progress.start + (progress.end - progress.start) * index / count;
  return progress.callback(progress.user, static_cast<int>(fraction * 65535));
}

QsaMeasData* QsaNewEmptyEngineSet(icColorSpaceSignature space, int capacity) {
  TsmMeasData* made = TsmNewMeasData(space, capacity, 0);
  if (!made) return nullptr;
  // The set is made at full capacity and then emptied, so that appended patches start at index 0.
  // The pointer handed out is the base inside the larger engine set; release it with
  // QsaMeasDataFree.
  QsaMeasDataSetCount(&made->base, 0);
  return &made->base;
}

QsaStatus QsaNewPreparedOutputs(icColorSpaceSignature deviceSpace, icColorSpaceSignature cieSpace, int capacity,
                                QsaPreparedData out) {
  *out.deviceOut = QsaNewEmptyEngineSet(deviceSpace, capacity);
  *out.cieOut = QsaNewEmptyEngineSet(cieSpace, capacity);
  if (*out.deviceOut && *out.cieOut) return kQsaOk;
  // One of the two sets may exist here; the shared release frees it and leaves both pointers null.
  QsaFreePreparedOutputs(out);
  return kQsaOutOfMemory;
}

void QsaFreePreparedOutputs(QsaPreparedData out) {
  QsaMeasDataFree(*out.deviceOut);
  QsaMeasDataFree(*out.cieOut);
  *out.deviceOut = nullptr;
  *out.cieOut = nullptr;
}

QsaStatus QsaAppendPreparedPair(QsaPreparedData out, const double* device, const double* cie) {
  // Samples are kept greedily, so an earlier colour shuts out later ones near it. A colour 3 away
  // in L alone has squared distance 9 and is dropped; one 3.1 away has 9.61 and is kept. A dropped
  // sample is no error.
  if (QsaNearestSquaredDistance(*out.cieOut, cie) <= kQsaSameOutputColour) return kQsaOk;
  QsaStatus status = QsaMeasDataAppendPatch(*out.cieOut, cie);
  // The two sets are matched by patch index, so each append to one needs its partner. If this
  // second append fails, the CIE set is one patch longer, which is why QsaPrepareDeviceData frees
  // both on any error.
  return status == kQsaOk ? QsaMeasDataAppendPatch(*out.deviceOut, device) : status;
}

QsaStatus QsaNewForwardModel(QsaMeasData* deviceSet, QsaMeasData* cieSet, QsaPrinterModel** out) {
  QsaStatus status = QsaNewPrinterModel(out);
  // The model keeps pointers to both sets without copying them, so they must outlive it. A null
  // set is answered here with kQsaBadArgument.
  if (status == kQsaOk) status = QsaSetupPrinterModel(*out, deviceSet, cieSet, nullptr);
  if (status != kQsaOk && *out) {
    QsaFreePrinterModel(*out);
    *out = nullptr;
  }
  return status;
}

namespace {

// The samples in the device's code: RGB printers take them converted.
QsaStatus BuildSamplesFor(icColorSpaceSignature deviceSpace, int16_t lattices, const int16_t* channels,
                          QsaMeasData** samples) {
  if (QsaBuildDeviceSampleSet(samples, lattices, channels, kQsaSampleGridSteps, true) != kQsaOk)
    return kQsaGamutTransformFailed;
  // Spaces with three channels other than CMY get converted samples. With four channels the
  // samples stay CMY, and PrepareSample makes the device colour from their first three values.
  if (QsaColorSpaceChannels(deviceSpace) != 3 || deviceSpace == kQsaSigCMY) return kQsaOk;
  return QsaMeasDataConvertWith(*samples, deviceSpace, nullptr);
}

QsaStatus PrepareSample(const QsaPrinterModel* forward, const QsaSeparationParam* separation, const double* sample,
                        QsaPreparedData out) {
  double device[kQsaColorValues] = {}, cie[kQsaColorValues] = {};
  // Channels after the third stay 0, so a CMYK colour made without a separation has no black.
  for (int k = 0; k < 3; ++k) device[k] = sample[k];
  // The separation reads the untouched sample, not the copy, and writes over the copied values in
  // device.
  if (separation) QsaSeparationParamSeparate(separation, sample[0], sample[1], sample[2], device);
  QsaStatus status = QsaEvaluatePrinterModel(forward, device, cie, nullptr, nullptr);
  return status == kQsaOk ? QsaAppendPreparedPair(out, device, cie) : status;
}

QsaStatus RunDeviceSamples(const QsaPrinterModel* forward, const QsaSeparationParam* separation,
                           const QsaMeasData* samples, const QsaPreparationProgress& progress, QsaPreparedData out) {
  const int count = QsaMeasDataGetCount(samples);
  for (int i = 0; i < count; ++i) {
    double sample[kQsaColorValues] = {};
    QsaStatus status = QsaMeasDataGetPatch(samples, i, sample);
    if (status == kQsaOk) status = PrepareSample(forward, separation, sample, out);
    // The report comes after the sample's pair has been handled, and a non-zero answer from the
    // callback ends the loop like any other error.
    if (status == kQsaOk) status = QsaReportPreparationProgress(progress, i, count);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

bool UsesSeparation(const QsaMulticolorOptions* inkOptions) {
  return inkOptions && inkOptions->useSeparation && inkOptions->separation;
}

// Only printers with a black channel are separated.
const QsaSeparationParam* SeparationFor(icColorSpaceSignature deviceSpace, const QsaMulticolorOptions* inkOptions) {
  // Three-channel devices get null even when a separation is in use, so their samples are printed
  // as they are.
  return UsesSeparation(inkOptions) && QsaColorSpaceChannels(deviceSpace) >= 4 ? inkOptions->separation : nullptr;
}

// The n-colour printer without a known ink set: the output-sample builder.
QsaStatus BuildOutputSamples(QsaMeasData* deviceSet, QsaMeasData* cieSet, QsaMeasData* spectralSet,
                             const McsOptions* options, const QsaMulticolorOptions* inkOptions,
                             const QsaPreparationProgress& progress, QsaPreparedData out,
                             QsaNColorEvaluation evaluation, void* engine) {
  // The bridge lives on this stack frame and the builder gets only its address as an integer. That
  // holds because Build runs before the function returns.
  QsaNColorBridge bridge{evaluation, engine};
  // The inputs are filled by position, so their order must follow the Inputs struct. Without an
  // evaluation both the callback and its user value are empty, and the bridge is not used.
  OutputSampleBuilder builder(
      OutputSampleBuilder::Inputs{deviceSet, cieSet, spectralSet, progress.callback, progress.user, progress.start,
                                  progress.end, options, inkOptions, nullptr, nullptr, false,
                                  evaluation ? QsaNColorBridgeCallback : nullptr,
                                  evaluation ? reinterpret_cast<intptr_t>(&bridge) : 0});
  return builder.Build(out.deviceOut, out.cieOut, nullptr);
}

}  // namespace

QsaStatus QsaNColorBridgeCallback(icColorSpaceSignature deviceSpace, const double* device,
                                  icColorSpaceSignature colourSpace, double* colour, intptr_t user) {
  // The user value must be the address of a live bridge, since it is dereferenced without a test.
  const QsaNColorBridge* bridge = reinterpret_cast<const QsaNColorBridge*>(user);
  return bridge->evaluation(deviceSpace, device, colourSpace, colour, bridge->engine);
}

QsaStatus QsaPrepareDeviceData(QsaMeasData* deviceSet, QsaMeasData* cieSet, const QsaSeparationParam* separation,
                               const QsaPreparationProgress& progress, QsaPreparedData out) {
  if (!out.deviceOut || !out.cieOut) return kQsaBadArgument;
  *out.deviceOut = *out.cieOut = nullptr;
  QsaPrinterModel* forward = nullptr;
  QsaStatus status = QsaNewForwardModel(deviceSet, cieSet, &forward);
  if (status != kQsaOk) return status;
  // The device set is read only now, because the model setup above has already turned away a null
  // one.
  const icColorSpaceSignature deviceSpace = QsaMeasDataGetColorSpace(deviceSet);
  QsaMeasData* samples = nullptr;
  status = BuildSamplesFor(deviceSpace, 0, nullptr, &samples);
  // Each sample adds at most one pair, so the sample count is enough capacity for both outputs.
  if (status == kQsaOk)
    status = QsaNewPreparedOutputs(deviceSpace, QsaMeasDataGetColorSpace(cieSet), QsaMeasDataGetCount(samples), out);
  if (status == kQsaOk) {
    status = RunDeviceSamples(forward, separation, samples, progress, out);
    // A failure or a stop from the callback discards the pairs collected so far.
    if (status != kQsaOk) QsaFreePreparedOutputs(out);
  }
  QsaMeasDataFree(samples);
  QsaFreePrinterModel(forward);
  return status;
}

QsaStatus QsaPreparePrinterData(QsaMeasData* deviceSet, QsaMeasData* cieSet, QsaMeasData* spectralSet,
                                const McsOptions* options, const QsaMulticolorOptions* inkOptions,
                                const QsaPreparationProgress& progress, QsaPreparedData out,
                                QsaNColorEvaluation evaluation, void* engine) {
  // The device set is tested here because its space is read before a route is chosen.
  if (!out.deviceOut || !out.cieOut || !deviceSet) return kQsaBadArgument;
  *out.deviceOut = *out.cieOut = nullptr;
  const icColorSpaceSignature deviceSpace = QsaMeasDataGetColorSpace(deviceSet);
  QsaMeasData* computed = nullptr;
  // Only a set made here is held in computed, so the caller's own CIE set is never freed below. If
  // no set results, cieSet stays null and the three- and four-channel route answers
  // kQsaBadArgument.
  if (!cieSet && spectralSet)
    cieSet = computed = QsaMeasDataFromSpectra(spectralSet, QsaIlluminantD50Spectrum, nullptr, kQsaSigLab);
  QsaStatus status;
  // An n-colour device needs both a separation in use and a known ink set for the multicolour
  // route; lacking either, it goes to the builder.
  if (!QsaColorSpaceIsNColor(deviceSpace)) {
    status = QsaPrepareDeviceData(deviceSet, cieSet, SeparationFor(deviceSpace, inkOptions), progress, out);
  } else if (UsesSeparation(inkOptions) && inkOptions->knownInkSet) {
    status = QsaPrepareMulticolorData(deviceSet, cieSet, progress, out, inkOptions, evaluation, engine);
  } else {
    status = BuildOutputSamples(deviceSet, cieSet, spectralSet, options, inkOptions, progress, out, evaluation,
                                engine);
  }
  // This waits until the route has finished, since the models built there point into the computed
  // set.
  QsaMeasDataFree(computed);
  return status;
}
