/*
 * Keeps the handle's views in step with the sets it owns. A replace frees the old set, stores the
 * new one and refreshes the views, which are mere aliases; the new set must therefore not be the
 * one already held.
 */
#include "engine/api/tsm_handle.h"

#include <cstring>

#include "colorlib/icc/icc_signature.h"

uint32_t TsmDeviceClassOf(int16_t deviceType) {
  switch (deviceType) {
    case kTsmPrinter: return QsaFourCC("prtr");
    case kTsmScanner:
    case kTsmCamera: return QsaFourCC("scnr");
    case kTsmMonitor: return QsaFourCC("mntr");
    default: return 0;
  }
}

void TsmRefreshViews(TsmHandle* handle) {
  QsaMeasData* colors = handle->colorSet;
  if (colors && QsaMeasDataGetColorSpace(colors) == kQsaSigSpectrum) {
    handle->spectralView = colors;
    handle->colorView = nullptr;
  } else if (colors) {
    handle->colorView = colors;
    handle->spectralView = nullptr;
  } else {
    handle->colorView = nullptr;
  }
  handle->deviceView = handle->deviceSet;
}

void TsmReplaceColorSet(TsmHandle* handle, QsaMeasData* set) {
  // With a null set the refresh leaves spectralView alone, so a view of the old set is dropped
  // here, before the set is freed.
  if (handle->spectralView == handle->colorSet) handle->spectralView = nullptr;
  QsaMeasDataFree(handle->colorSet);
  handle->colorSet = set;
  TsmRefreshViews(handle);
}

void TsmReplaceDeviceSet(TsmHandle* handle, QsaMeasData* set) {
  QsaMeasDataFree(handle->deviceSet);
  handle->deviceSet = set;
  TsmRefreshViews(handle);
}

QsaStatus TsmCopyBounded(char* field, int size, const char* text) {
  size_t length = std::strlen(text);
  // The terminator needs room too: a field of 256 takes 255 characters and refuses 256.
  if (length >= static_cast<size_t>(size)) return kQsaBadArgument;
  std::memcpy(field, text, length + 1);
  return kQsaOk;
}
