#include "colorlib/measure/cxf_import.h"

#include "colorlib/measure/meas_value_limits.h"
#include "framework/core/components.h"

namespace {

constexpr int32_t kDefaultFileOption = 3;

QsaCXFComponent* FindCXFComponent() {
  return static_cast<QsaCXFComponent*>(QsaFindComponent(kQsaCXFComponentName));
}

void Release(QsaCXFComponent* component) {
  if (component->operations->release) component->operations->release(component);
}

// One import: option 0, the read, a copy of the component's data set into
// out, the set handed back and the component released.  read calls
// operation 2 or 3.  Measurements are checked for values no colour can
// have; the file option also reads lights, whose spectra are powers, so
// that import leaves their values to its caller.
template <typename Read>
QsaStatus Import(const char* path, QsaMeasData** out, bool measurements, Read read) {
  if (out) *out = nullptr;
  QsaMeasLastTextFault() = QsaMeasTextFault();
  if (!path || !out) return kQsaBadArgument;
  QsaCXFComponent* component = FindCXFComponent();
  if (!component || !component->operations) return kQsaNoCxfComponent;
  const QsaCXFOperations& operations = *component->operations;
  if (operations.setOption) operations.setOption(component, 0);
  QsaMeasData* set = nullptr;
  QsaStatus status = read(component, operations, &set);
  if (status == kQsaOk) {
    // Success with nothing, or with a block of another kind, is no data.
    if (!set || QsaMeasDataCheck(set) != kQsaOk) {
      status = kQsaNotADataSet;
    } else if (measurements && QsaMeasDescribeImpossibleValue(set, &QsaMeasLastTextFault())) {
      status = kQsaUnreadableText;
      if (operations.freeDataSet) operations.freeDataSet(component, set);
    } else {
      *out = QsaMeasDataDuplicate(set);
      if (!*out) status = kQsaOutOfMemory;
      if (operations.freeDataSet) operations.freeDataSet(component, set);
    }
  }
  Release(component);
  return status;
}

}  // namespace

QsaStatus QsaMeasDataImportCXF(const char* path, icColorSpaceSignature wanted, QsaMeasData** out) {
  return Import(path, out, true, [path, wanted](QsaCXFComponent* component, const QsaCXFOperations& operations,
                                          QsaMeasData** set) -> QsaStatus {
    if (!operations.readFile) return kQsaNotImplemented;
    return operations.readFile(component, path, wanted, set);
  });
}

QsaStatus QsaMeasDataImportCXFWithOption(const char* path, QsaMeasData** out, int32_t option) {
  return Import(path, out, false, [path, option](QsaCXFComponent* component, const QsaCXFOperations& operations,
                                          QsaMeasData** set) -> QsaStatus {
    if (!operations.readFileWithOption) return kQsaNotImplemented;
    return operations.readFileWithOption(component, path, set, option);
  });
}

QsaStatus QsaMeasDataImportCXFFile(const char* path, QsaMeasData** out) {
  return QsaMeasDataImportCXFWithOption(path, out, kDefaultFileOption);
}

QsaStatus QsaCXFReadInkFile(const char* path, TColorant* colorant) {
  if (!path || !colorant) return kQsaBadArgument;
  QsaCXFComponent* component = FindCXFComponent();
  if (!component || !component->operations) return kQsaNoCxfComponent;
  const QsaCXFOperations& operations = *component->operations;
  const QsaStatus status =
      operations.readInkFile ? operations.readInkFile(component, path, colorant) : QsaStatus{kQsaNotImplemented};
  Release(component);
  return status;
}
