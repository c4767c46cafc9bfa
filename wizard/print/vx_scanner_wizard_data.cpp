/*
 * Loads, checks and replaces the chart values, scanned picture and cropping results that the
 * scanner wizard works on. TVxScannerWizardData owns two sets: referenceData holds what the chart
 * should read, sampleData what was measured or averaged from the scan. The load functions fill the
 * reference, VxApplyScannerCrop copies it and overwrites the copy's patches from the image, and
 * the commit and restore functions move a measured chart through the user's reference file. The
 * message functions turn a refusal into the text to show, so they run after the check that
 * produced it.
 */
#include "wizard/print/vx_scanner_wizard_data.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "colorlib/measure/chart_layout.h"
#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_loaders.h"
#include "colorlib/measure/meas_text_writer.h"
#include "colorlib/icc/profile_file.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "framework/platform/file_kinds.h"
#include "framework/platform/file_system.h"
#include "framework/platform/user_data_folder.h"
#include "imaging/formats/color_document.h"
#include "imaging/formats/tiff_file.h"
#include "imaging/views/crop_mapping.h"
#include "wizard/print/vx_printer_charts.h"

namespace {

constexpr int32_t kScannedPreviewWidth = 800, kScannedPreviewHeight = 600;
constexpr int32_t kFixedLayoutPatches = 528;  // laid out whatever the row length

// Takes ownership of set and frees the one held before, so set must not be the pointer already in
// referenceData. Null leaves the data without a reference.
void ReplaceReference(TVxScannerWizardData* data, QsaMeasData* set) {
  QsaMeasDataFree(data->referenceData);
  data->referenceData = set;
}

}  // namespace

// The base class is built first, and the body then overwrites the settings it made for a printer
// with those of a scanner.
TVxScannerWizardData::TVxScannerWizardData(TVxHandleCloser closer)
    : TVxPrinterWizardData(closer), scannedImagePath(VxProgramFolder()) {
  deviceKind = kVxDeviceScanner;
  perceptualMode = 2;
  deviceClass = 0x73636E72;  // 'scnr'
  profileSize = 1;
  printerType = kVxNoPrinterType;
  doMeasureChart = 1;
  measurementSaved = 0;
}

// When the user's folder cannot be found, userData stays empty, which the functions below take as
// having no user reference.
VxScannerFolders VxCurrentScannerFolders() {
  VxScannerFolders folders{VxProgramFolder(), ""};
  char user[kQsaUserFolderSize] = {};
  if (QsaGetUserDataFolder(user, sizeof user) == kQsaOk) folders.userData = user;
  return folders;
}

// An empty folder gives an empty path instead of a bare file name, so callers can test for it
// before touching a file.
std::string VxUserScannerReference(const VxScannerFolders& folders) {
  return folders.userData.empty() ? "" : VxProgramFile(folders.userData, kVxScannerReferenceFile);
}

// The old reference is given up even when neither file loads, so after a failure the data holds
// none of the earlier values.
QsaStatus VxLoadStandardScannerReference(TVxScannerWizardData* data, const VxScannerFolders& folders,
                                         VxScannerReferenceOrigin* origin) {
  QsaMeasData* set = nullptr;
  const std::string user = VxUserScannerReference(folders);
  // Starts as a failure so that a missing user file falls through to the shipped one just as an
  // unreadable one does.
  QsaStatus status = kQsaOpenFailed;
  VxScannerReferenceOrigin from = VxScannerReferenceOrigin::kUsers;
  if (!user.empty() && QsaFileExists(user.c_str())) status = VxLoadSpectralElseLab(user.c_str(), &set);
  if (status != kQsaOk) {
    from = VxScannerReferenceOrigin::kShipped;
    status = VxLoadSpectralElseLab(VxProgramFile(folders.program, kVxShippedScannerReference).c_str(), &set);
  }
  ReplaceReference(data, set);
  if (origin) *origin = status == kQsaOk ? from : VxScannerReferenceOrigin::kNone;
  return status;
}

// The caller owns the returned set. Whatever a failed load left behind is freed here.
QsaMeasData* VxLoadScannerTargetLayout(const VxScannerFolders& folders) {
  QsaMeasData* layout = nullptr;
  const std::string path = VxProgramFile(folders.program, kVxScannerTargetLayout);
  if (QsaMeasDataLoad(path.c_str(), kQsaSigRGB, false, false, &layout) == kQsaOk) return layout;
  QsaMeasDataFree(layout);
  return nullptr;
}

// For example, 240 patches in rows of 10 fill 24 rows and pass, while 245 leave 5 over and pass
// only as a standard layout. The test of rowLength comes first because a modulo by zero is
// undefined.
bool VxPatchesFillRows(int32_t count, int32_t rowLength) {
  if (QsaChartIsStandardLayout(count, rowLength) || count == kFixedLayoutPatches) return true;
  return rowLength > 0 && count % rowLength == 0;
}

namespace {

// The class of a profile chosen as the reference file, read from its
// header; false for a file of another kind or a profile that does not
// read (which the loading names by its fault).
bool IsWholeProfile(const char* path, uint32_t* deviceClass) {
  QsaFileKind kind = kQsaKindNone;
  if (QsaDetectFileKind(path, &kind) != kQsaOk || kind != kQsaKindProfile) return false;
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", path);
  QsaICCHeader header{};
  if (QsaICCReadHeaderFromFile(&location, &header) != kQsaOk) return false;
  *deviceClass = header.deviceClass;
  return true;
}

}  // namespace

// The profile test comes before the loader so that a profile is refused by its class and not as
// unreadable chart values. Each way out replaces the reference, so a refused file also removes the
// one chosen before.
QsaStatus VxLoadScannerReferenceFile(TVxScannerWizardData* data, const char* path, std::string* message) {
  uint32_t deviceClass = 0;
  if (IsWholeProfile(path, &deviceClass)) {
    if (message) {
      // A looked-up string lasts until the next lookup: one after the other.
      *message = VxFileMessage(kVxTextReferenceIsProfile, path, {VxProfileClassName(deviceClass)});
      *message += std::string(" ") + QsaGetString(kVxTextChooseReference);
    }
    ReplaceReference(data, nullptr);
    return kQsaChartNotRecognised;
  }
  QsaMeasData* set = nullptr;
  QsaMeasTextFault fault;
  QsaStatus status = VxLoadSpectralElseLab(path, &set, &fault);
  if (status != kQsaOk) {
    if (message)
      *message = VxDataFileRefusal(status, path,
                                   {kVxTextReferenceCutOff, kVxTextUnreadableReference, kVxTextChooseReference,
                                    kVxTextReferenceEmpty, kVxTextReferenceZeroByte, kVxTextReferenceNotANumber,
                                    kVxTextReferenceImpossible, kVxTextReferenceSetCount, kVxTextReferenceBands,
                                    kVxTextReferenceTooManyPatches},
                                   fault);
  } else if (!VxPatchesFillRows(set->count, set->rowLength)) {
    if (message)
      *message = VxFileMessage(kVxTextReferenceRows, path, {std::to_string(set->count), std::to_string(set->rowLength)});
    // The refused set is freed and nulled here because ReplaceReference below would otherwise
    // store a freed pointer.
    QsaMeasDataFree(set);
    set = nullptr;
    status = kQsaChartNotRecognised;
  }
  ReplaceReference(data, set);
  return status;
}

int32_t VxUnreadablePictureText(QsaStatus status) {
  if (status == kQsaImageCutOff) return kVxTextCutOffPicture;
  return status == kQsaOutOfMemory ? kVxTextPictureTooBig : kVxTextUnreadablePicture;
}

// Opens the picture at preview size just for this check and closes it on return. The colour space
// is handed out before the RGB test, so that a grey picture returns kVxTextNotRgbPicture and the
// caller can still name its space through VxScannedImageMessage.
int32_t VxCheckScannedImage(const char* path, icColorSpaceSignature* space) {
  QsaStatus status = kQsaOk;
  std::unique_ptr<THandlePict> picture(
      QsaOpenPictureHandle(path, kScannedPreviewWidth, kScannedPreviewHeight, &status));
  if (!picture) return VxUnreadablePictureText(status);
  if (space) *space = picture->GetColorSpace();
  return picture->GetColorSpace() == kQsaSigRGB ? 0 : kVxTextNotRgbPicture;
}

std::string VxUnreadablePictureMessage(int32_t text, const char* path) {
  // Only the general "unreadable" text is worth a second look into the file. A cut off or too big
  // picture already has its reason and gets the plain message.
  const QsaTiffUnread unread = text == kVxTextUnreadablePicture ? QsaTiffFindUnreadInFile(path) : QsaTiffUnread{};
  if (!unread.text) return VxFileMessage(text, path);
  // A looked-up string lasts until the next lookup: one after the other.
  const std::string what = QsaFillInString(QsaGetString(unread.text), {unread.value});
  return VxFileMessage(kQsaTextTiffNotRead, path, {what});
}

// space is used only for kVxTextNotRgbPicture, so it need not be set for the other refusals.
std::string VxScannedImageMessage(int32_t refusal, const char* path, icColorSpaceSignature space) {
  if (refusal != kVxTextNotRgbPicture) return VxUnreadablePictureMessage(refusal, path);
  char code[8] = {};
  return VxFileMessage(refusal, path,
                       {space == kQsaSigGray ? QsaGetString(kVxTextGreyscale) : QsaSignatureToString(space, code)});
}

// The paths are compared character for character, so the same file spelled in another way counts
// as another image and starts without corners.
QsaPropertyTree* VxCroppingResultsFor(QsaPropertyTree* preferences, const char* imagePath) {
  if (!preferences || !imagePath) return nullptr;
  QsaPropertyTree* results = QsaGetOrAddSubTree(preferences, kVxCroppingResults);
  if (results && std::string(QsaGetStringProperty(results, "ScannedDataFileSpec", "")) == imagePath) return results;
  // The whole subtree goes, because changing only the path would leave the other image's corners
  // standing under this one.
  if (results) QsaRemoveProperty(preferences, kVxCroppingResults);
  results = QsaGetOrAddSubTree(preferences, kVxCroppingResults);
  if (results && QsaSetStringProperty(results, "ScannedDataFileSpec", imagePath) != kQsaOk) return nullptr;
  return results;
}

// The copy is made before the old samples are freed, so without a reference or memory sampleData
// stays as it was. From then on the data owns the copy, and a failed averaging leaves it in place
// as the sample set.
QsaStatus VxApplyScannerCrop(TVxScannerWizardData* data, THandleColor* image, const int32_t* corners) {
  QsaMeasData* copy = data->referenceData ? QsaMeasDataDuplicate(data->referenceData) : nullptr;
  if (!copy) return kQsaOutOfMemory;
  QsaMeasDataFree(data->sampleData);
  data->sampleData = copy;
  if (!image) return kQsaBadArgument;
  // The reference's values came in another colour space, so the copy is switched to the image's
  // before the averages are written into it.
  QsaMeasDataSetColorSpace(copy, image->GetColorSpace());
  return QsaAverageCroppedChart(image, copy, corners);
}

// The order of values must match the placeholders: the patch label is "%2", L*, a*, b* follow with
// one decimal (92.34 becomes "92.3"), and the turned label comes last as "%6".
std::string VxScannedWhiteQuestion(const VxWhitePatch& white, const char* scanPath, const VxWhitePatch* turned) {
  std::vector<std::string> values{white.label};
  for (double value : white.lab) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    values.push_back(text);
  }
  if (turned) values.push_back(turned->label);
  return VxFileMessage(turned ? kVxTextScanTurned : kVxTextScannedWhite, scanPath, values);
}

bool VxScannerReferenceWritable(const VxScannerFolders& folders) {
  const std::string user = VxUserScannerReference(folders);
  return !user.empty() && QsaCanWriteFile(user.c_str());
}

// Both branches only choose the file. The reference is then read back from it, so it holds what
// the file holds and not the samples in memory. Unlike the loaders above, a failure here keeps the
// old reference.
QsaStatus VxCommitScannerReference(TVxScannerWizardData* data, const VxScannerFolders& folders) {
  std::string source;
  if (data->referenceWritable) {
    source = VxUserScannerReference(folders);
    if (!data->sampleData || source.empty()) return kQsaBadArgument;
    const QsaStatus status = QsaMeasDataSaveFile(data->sampleData, nullptr, source.c_str());
    if (status != kQsaOk) return status;
  } else if (data->ReadingsSaved()) {
    source = data->dataFilePath;
  } else {
    return kQsaBadArgument;
  }
  QsaMeasData* set = nullptr;
  const QsaStatus status = VxLoadSpectralElseLab(source.c_str(), &set);
  if (status == kQsaOk) ReplaceReference(data, set);
  return status;
}

// The samples are replaced before the layout is loaded, so a missing layout returns an error with
// the measurement already restored and the reference unchanged. An unreadable user reference
// changes neither.
QsaStatus VxRestoreScannerMeasurement(TVxScannerWizardData* data, const VxScannerFolders& folders) {
  QsaMeasData* measured = nullptr;
  const std::string user = VxUserScannerReference(folders);
  QsaStatus status = VxLoadSpectralElseLab(user.c_str(), &measured);
  if (status != kQsaOk) return status;
  QsaMeasDataFree(data->sampleData);
  data->sampleData = measured;
  QsaMeasData* layout = VxLoadScannerTargetLayout(folders);
  if (!layout) return kQsaOpenFailed;
  ReplaceReference(data, layout);
  return kQsaOk;
}
