/*
 * Puts the multicolour engine's predictions in place of a handle's measured data while a profile
 * is calculated. TsmMulticolorConvertDevice keeps the measured device set and installs a reduced
 * one, TsmMulticolorPrepareData feeds the engine from the kept set and takes over its predictions,
 * and TsmMulticolorRestoreData runs last. The order matters, because each step uses handle fields
 * that the one before it filled. The two evaluation functions ask the same engine for single
 * colours.
 */
#include "engine/api/multicolor_hooks.h"

#include <algorithm>

#include "engine/api/handle_engine.h"
#include "engine/api/option_store.h"

QsaStatus TsmMulticolorConvertDevice(TsmHandle* handle) {
  GopEngine* engine = TsmActiveEngine(handle);
  // Having no active engine or no device set is success, so callers need not test for multicolour
  // work themselves.
  if (!engine || !handle->deviceSet) return kQsaOk;
  // The engine works on a copy, which then serves as the kept measured set.
  QsaMeasData* measured = QsaMeasDataDuplicate(handle->deviceSet);
  if (!measured) return kQsaOutOfMemory;
  QsaMeasData* converted = nullptr;
  const QsaStatus status = engine->ConvertDeviceSet(measured, &converted);
  if (status != kQsaOk) {
    QsaMeasDataFree(measured);
    QsaMeasDataFree(converted);
    return status;
  }
  // Stored only after the conversion has succeeded. A non-null multicolorDevice also tells
  // TsmMulticolorRestoreData that there is a set to put back.
  handle->multicolorDevice = measured;
  TsmReplaceDeviceSet(handle, converted);
  return kQsaOk;
}

namespace {

// The engine's view of the measurements: measured device values (all
// inks), their spectra as its characterisation chart and their colours.
QsaStatus HandOverMeasurements(GopEngine* engine, const TsmSession* session, TsmHandle* handle) {
  // After a conversion deviceView no longer stands for all measured inks, so the kept copy comes
  // first.
  const QsaMeasData* measured = handle->multicolorDevice ? handle->multicolorDevice : handle->deviceView;
  QsaStatus status = handle->spectralView
                         ? engine->InstallCharacterisation(measured, handle->spectralView, nullptr, nullptr)
                         : QsaStatus(kQsaOk);
  if (status == kQsaOk) status = engine->SetMeasuredDeviceSet(measured);
  // The measured colours must be handed over before PredictCIESet replaces the same working set
  // with predictions.
  if (status == kQsaOk) status = engine->SetMeasuredCIESet(session->colorWorkingSet);
  if (status == kQsaOk) status = engine->AttachSession(handle);
  return status;
}

}  // namespace

QsaStatus TsmMulticolorPrepareData(TsmSession* session, TsmHandle* handle) {
  GopEngine* engine = TsmActiveEngine(handle);
  if (!engine) return kQsaOk;
  QsaStatus status = engine->SetIlluminant(handle->viewingSpectrum.value);
  engine->compensateFluorescence = TsmGetOptionInteger(session, "CompensateFluorescence", 0) != 0;
  if (status == kQsaOk) status = HandOverMeasurements(engine, session, handle);
  // The option asks for absolute modelling and the field for relative, hence the inversion:
  // without the option the field is 1. It is set before Prepare runs.
  engine->relativeModelling = TsmGetOptionBool(session, ".gopUseAbsoluteModelling", 0) ? 0 : 1;
  if (status == kQsaOk) status = engine->Prepare();
  if (status == kQsaOk) status = engine->PredictCIESet(session->deviceWorkingSet, &session->colorWorkingSet);
  QsaMeasData* predicted = nullptr;
  if (status == kQsaOk) status = engine->DeviceSetToSpectra(session->deviceWorkingSet, &predicted);
  // The handle's spectra are exchanged only after all engine steps have succeeded; on failure the
  // prediction is freed and the handle's spectral fields stay as they were.
  if (status != kQsaOk) {
    QsaMeasDataFree(predicted);
    return status;
  }
  QsaMeasDataFree(handle->predictedSpectra);
  handle->predictedSpectra = predicted;
  if (!handle->savedSpectral) handle->savedSpectral = handle->spectralView;
  handle->spectralView = predicted;
  return kQsaOk;
}

void TsmMulticolorRestoreData(TsmHandle* handle) {
  if (handle->savedSpectral) handle->spectralView = handle->savedSpectral;
  handle->savedSpectral = nullptr;
  QsaMeasDataFree(handle->predictedSpectra);
  handle->predictedSpectra = nullptr;
  if (handle->multicolorDevice) TsmReplaceDeviceSet(handle, handle->multicolorDevice);
  // Cleared so that a second call does not put the same set back again.
  handle->multicolorDevice = nullptr;
}

QsaStatus TsmMulticolorWriteParameters(const TsmSession* session) {
  GopEngine* engine = session->handle->multicolorEngine;
  return engine ? engine->WriteParameters(session->profile) : QsaStatus(kQsaOk);
}

QsaStatus TsmMulticolorWriteColorantTable(const TsmSession* session) {
  GopEngine* engine = session->handle->multicolorEngine;
  return engine ? engine->WriteColorantTable(session->profile) : QsaStatus(kQsaOk);
}

QsaStatus TsmEngineEvaluate(icColorSpaceSignature deviceSpace, const double* device, icColorSpaceSignature cieSpace,
                            double* out, void* engine) {
  if (!engine || !device || !out) return kQsaBadArgument;
  QsaColorRec colour{}, lab{};
  colour.space = deviceSpace;
  // Copies no more than the record can hold. Channels the device space lacks stay zero from the
  // initialisation: four inks fill the first four values.
  std::copy(device, device + std::min<int>(QsaColorSpaceChannels(deviceSpace), kQsaColorValues), colour.value);
  lab.space = kQsaSigLab;
  QsaStatus status = static_cast<GopEngine*>(engine)->PredictLabChecked(colour, &lab);
  if (status == kQsaOk) status = lab.ConvertTo(cieSpace);
  // Writes kQsaColorValues numbers whatever cieSpace is, so out needs that much room; on failure
  // it is left untouched.
  if (status == kQsaOk) std::copy(lab.value, lab.value + kQsaColorValues, out);
  return status;
}

QsaStatus TsmEngineNodeCallback(icColorSpaceSignature inputSpace, const double* in, icColorSpaceSignature outputSpace,
                                double* out, void* session) {
  GopEngine* engine = session ? TsmActiveEngine(static_cast<TsmSession*>(session)->handle) : nullptr;
  if (!engine) return kQsaBadArgument;
  // Set on each call and not reset afterwards, so the engine stays in mode 1 after the node.
  engine->SetOutputMode(1);
  return TsmEngineEvaluate(inputSpace, in, outputSpace, out, engine);
}
