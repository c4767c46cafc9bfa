// The data-input exports: each builds the new set first and replaces the
// handle's set only when that succeeded, so that a failed input keeps the
// previous set.
#include "engine/api/data_input.h"

namespace {

bool KnownType(const TsmHandle* handle) { return handle->deviceType >= kTsmPrinter && handle->deviceType <= kTsmCamera; }

// Printers and monitors take their reference as device values, scanners
// and cameras as colours; measurements go the other way.
bool ReferenceIsDevice(const TsmHandle* handle) {
  return handle->deviceType == kTsmPrinter || handle->deviceType == kTsmMonitor;
}

// Puts a new set into the device or the colour slot when it was made.
QsaStatus Store(TsmHandle* handle, QsaStatus status, QsaMeasData* set, bool intoDeviceSlot) {
  if (status != kQsaOk) return status;
  if (intoDeviceSlot)
    TsmReplaceDeviceSet(handle, set);
  else
    TsmReplaceColorSet(handle, set);
  return kQsaOk;
}

QsaStatus StoreReference(TsmHandle* handle, QsaStatus status, QsaMeasData* set) {
  return Store(handle, status, set, ReferenceIsDevice(handle));
}

QsaStatus StoreMeasurement(TsmHandle* handle, QsaStatus status, QsaMeasData* set) {
  return Store(handle, status, set, !ReferenceIsDevice(handle));
}

}  // namespace

QsaStatus TSMReadReferenceData(TsmHandle* handle, const char* path) {
  if (!handle || !KnownType(handle)) return kQsaBadArgument;
  QsaMeasData* set = nullptr;
  QsaStatus status = TsmLoadDataFile(path, &set);
  return StoreReference(handle, status, set);
}

QsaStatus TSMReadMeasurementData(TsmHandle* handle, const char* path) {
  if (!handle || !KnownType(handle)) return kQsaBadArgument;
  QsaMeasData* set = nullptr;
  QsaStatus status = ReferenceIsDevice(handle) ? TsmLoadDataFile(path, &set) : TsmReadChartValues(handle, path, &set);
  return StoreMeasurement(handle, status, set);
}

QsaStatus TSMSetReferenceData(TsmHandle* handle, uint32_t colorSpace, int32_t count, const double* values) {
  if (!handle || !KnownType(handle)) return kQsaBadArgument;
  QsaMeasData* set = nullptr;
  QsaStatus status = TsmDataSetFromArray(colorSpace, count, values, &set);
  return StoreReference(handle, status, set);
}

QsaStatus TSMSetMeasurementData(TsmHandle* handle, uint32_t colorSpace, int32_t count, const double* values) {
  if (!handle || !KnownType(handle)) return kQsaBadArgument;
  QsaMeasData* set = nullptr;
  QsaStatus status = TsmDataSetFromArray(colorSpace, count, values, &set);
  return StoreMeasurement(handle, status, set);
}

QsaStatus TSMReadRescanData(TsmHandle* handle, const char* imagePath, const char* profilePath) {
  if (!handle) return kQsaBadArgument;
  QsaMeasData* set = nullptr;
  QsaStatus status = TsmReadRescan(handle, imagePath, profilePath, &set);
  if (status == kQsaOk) TsmReplaceColorSet(handle, set);
  return status;
}
