// The stand-in CXF plug-in: "cxfplugin.dll" in the program folder, whose
// attach call registers the component "CXFInterface" with the program's
// component manager.  The component reads the colour exchange files of
// cxf_document.h into spectral data sets.
#include <cstdio>
#include <vector>

#include "colorlib/measure/cxf_import.h"
#include "framework/core/components.h"
#include "framework/core/memory.h"
#include "framework/core/qsa_object.h"
#include "framework/core/system_services.h"
#include "framework/platform/c_files.h"
#include "outside/cxfinterface/cxf_document.h"

namespace {

constexpr long kMaxFileBytes = 64L << 20;

QsaStatus ReadDocument(const char* path, QsaMeasData** set) {
  if (!path || !set) return kQsaBadArgument;
  *set = nullptr;
  FILE* file = std::fopen(path, "rb");
  if (!file) return kQsaOpenFailed;
  long size = 0;
  // A file too large to be such a document is refused before it is read.
  if (QsaGetFileSize(file, &size) == kQsaOk && size > kMaxFileBytes) {
    std::fclose(file);
    return kQsaUnreadableText;
  }
  char* bytes = QsaReadWholeFile(file, &size);
  std::fclose(file);
  if (!bytes) return kQsaOutOfMemory;
  std::vector<CxfSample> samples;
  QsaStatus status = CxfParse(bytes, size_t(size), &samples);
  QsaFreeMemory(bytes);
  return status == kQsaOk ? CxfToMeasData(samples, set) : status;
}

void Release(QsaCXFComponent*) {}

void SetOption(QsaCXFComponent*, int32_t) {}

// Spectra only: any other wanted space has no conversion here.
QsaStatus ReadFile(QsaCXFComponent*, const char* path, icColorSpaceSignature wanted, QsaMeasData** set) {
  if (set) *set = nullptr;
  if (wanted != 0 && wanted != kQsaSigSpectrum) return kQsaNoConversion;
  return ReadDocument(path, set);
}

QsaStatus ReadFileWithOption(QsaCXFComponent*, const char* path, QsaMeasData** set, int32_t) {
  return ReadDocument(path, set);
}

void FreeDataSet(QsaCXFComponent*, QsaMeasData* set) {
  QsaMeasDataFree(set);
}

QsaStatus ReadInkFile(QsaCXFComponent*, const char*, TColorant*) {
  return kQsaNotImplemented;
}

const QsaCXFOperations kOperations = {Release, SetOption,   ReadFile,   ReadFileWithOption,
                                      nullptr, FreeDataSet, ReadInkFile};
QsaCXFComponent gComponent = {&kOperations};

void* GetComponent(const char*) {
  return &gComponent;
}

}  // namespace

extern "C" QsaStatus QsaAttachLibrary(TQsaObject*, ComponentManager* manager, const char*) {
  if (!manager) return kQsaNullRecord;
  return manager->Register(kQsaCXFComponentName, "Import", GetComponent);
}
