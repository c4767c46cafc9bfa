#include "engine/api/calculation.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "colorlib/adapt/gamut_transformation.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/spectral.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/api/black_balance.h"
#include "engine/api/data_adaptation.h"
#include "engine/api/gamut_selection.h"
#include "engine/api/multicolor_hooks.h"
#include "engine/api/option_store.h"
#include "engine/api/profile_assembly.h"
#include "engine/api/reduced_chart_path.h"
#include "engine/api/tsm_session.h"
#include "engine/builders/device_builders.h"
#include "engine/builders/input_matrix_trc.h"
#include "engine/gamut/colour_plausibility.h"
#include "engine/printer/camera_chart_compensation.h"

namespace {

constexpr int32_t kFixedOne = 0x10000;

// Asks the caller's callback; 20002 when it wants the calculation stopped.
QsaStatus ReportProgress(const TsmHandle* handle, double fraction) {
  if (!handle->progress) return kQsaOk;
  const auto value = static_cast<uint16_t>(std::clamp(fraction, 0.0, 1.0) * 65535);
  return handle->progress(handle->progressContext, value) ? QsaStatus(kQsaCancelled) : QsaStatus(kQsaOk);
}

uint32_t VersionWord(const TsmSession* session, uint32_t current) {
  const char* text = TsmGetOptionText(session, "ICCProfileVersion", nullptr);
  if (!text) return current;
  double version = 0;
  if (std::sscanf(text, "%lf", &version) != 1 || version <= 0) return current;
  const int major = static_cast<int>(version), minor = static_cast<int>((version - major) * 10 + 0.5);
  return static_cast<uint32_t>(major) << 24 | static_cast<uint32_t>(minor) << 20;
}

QsaStatus PrepareSession(TsmSession* session, TsmHandle* handle) {
  handle->version = VersionWord(session, handle->version);
  QsaStatus status = TsmMulticolorConvertDevice(handle);
  if (status != kQsaOk) return status;
  if (handle->deviceType < kTsmPrinter || handle->deviceType > kTsmCamera) return kQsaBadArgument;
  session->deviceColorSpace = QsaMeasDataGetColorSpace(handle->deviceView);
  session->pcs = kQsaSigLab;
  session->workingColorSpace = kQsaSigLab;
  session->preferredCmm = QsaFourCC("APPL");
  session->renderingIntent = 0;
  session->useLinearization = TsmGetOptionInteger(session, "UseLinearization", 1);
  std::fill(session->gridSize, session->gridSize + 6, int16_t(0));
  session->curveResolution = 511;
  session->gammaWhite = TsmGetOptionDouble(session, "GammaWhite", 1);
  session->gammaBlack = TsmGetOptionDouble(session, "GammaBlack", 1);
  return TsmPrepareDevice(session);
}

// The spectra's illuminant: the viewing condition when one is named, else
// equal energy for monitors and D50 (null) for the other devices.
const double* SpectralIlluminant(const TsmHandle* handle, double* equalEnergy) {
  if (handle->viewingName[0]) return handle->viewingSpectrum.value;
  if (handle->deviceType != kTsmMonitor) return nullptr;
  std::fill(equalEnergy, equalEnergy + kTsmSpectrumBands, 100.0);
  return equalEnergy;
}

// A Lab set of the spectra under the calculation's illuminant and observer.
QsaStatus LabFromSpectra(const TsmHandle* handle, QsaMeasData* set) {
  double equalEnergy[kTsmSpectrumBands];
  const double* illuminant = SpectralIlluminant(handle, equalEnergy);
  const QsaObserverTable* observer = TsmSpectralObserver(handle->spectralView);
  for (int i = 0; i < QsaMeasDataGetCount(handle->spectralView); ++i) {
    double spectrum[kTsmSpectrumBands] = {}, lab[10] = {};
    QsaStatus status = QsaMeasDataGetRow(handle->spectralView, i, spectrum);
    if (status == kQsaOk) status = QsaSpectrumToColor(spectrum, illuminant, observer, kQsaSigLab, lab);
    if (status == kQsaOk) status = QsaMeasDataSetPatch(set, i, lab);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

// The colour view, or a Lab set made from the spectral view (in the chart's
// layout: the camera chart correction finds its border by the row length).
QsaStatus ColourData(TsmHandle* handle, QsaMeasData** out) {
  const QsaMeasData* spectra = handle->spectralView;
  *out = handle->colorView
             ? QsaMeasDataDuplicate(handle->colorView)
             : QsaMeasDataNew(kQsaSigLab, QsaMeasDataGetCount(spectra), QsaMeasDataGetRowLength(spectra));
  if (!*out) return kQsaOutOfMemory;
  return handle->colorView ? QsaStatus(kQsaOk) : LabFromSpectra(handle, *out);
}

QsaStatus MakeWorkingSets(TsmSession* session, TsmHandle* handle) {
  if ((!handle->colorView && !handle->spectralView) || !handle->deviceView) return kQsaNoCalculationData;
  QsaMeasData* colour = nullptr;
  QsaStatus status = ColourData(handle, &colour);
  if (status == kQsaOk && QsaMeasDataGetCount(colour) != QsaMeasDataGetCount(handle->deviceView))
    status = kQsaPatchCountsDiffer;
  QsaMeasData* device = status == kQsaOk ? QsaMeasDataDuplicate(handle->deviceView) : nullptr;
  if (status == kQsaOk && !device) status = kQsaOutOfMemory;
  if (status != kQsaOk) {
    QsaMeasDataFree(colour);
    return status;
  }
  QsaMeasDataFree(session->colorWorkingSet);
  QsaMeasDataFree(session->deviceWorkingSet);
  session->colorWorkingSet = colour;
  session->deviceWorkingSet = device;
  // Camera charts are corrected for uneven lighting; a chart that cannot be
  // corrected (one without the neutral border the correction reads) is
  // profiled as it is.
  if (handle->deviceType == kTsmCamera && std::strcmp(TsmGetOptionText(session, ".DCOldVersion", "No"), "No") == 0 &&
      std::strcmp(TsmGetOptionText(session, ".DCCompensation", "Yes"), "Yes") == 0 &&
      QsaCompensateCameraChart(device, colour, true) == kQsaOutOfMemory)
    status = kQsaOutOfMemory;
  if (status == kQsaOk) status = TsmReducedChartPath(session);
  if (status == kQsaOk) status = QsaMeasDataFindCornerPatches(device);
  if (status == kQsaOk) status = QsaMeasDataCopyCornerIndexes(device, colour);
  return status;
}

QsaStatus CornerColour(QsaMeasData* set, int corner, icColorSpaceSignature space, QsaColorRec* out) {
  double patch[10] = {};
  *out = QsaColorRec{};
  out->space = space;
  QsaStatus status = QsaMeasDataGetCornerPatch(set, corner, patch);
  return status == kQsaOk ? QsaColorConvertTristimulus(QsaMeasDataGetColorSpace(set), patch, space, out->value)
                          : status;
}

// The conversion to Lab forgets the corner patches. The Lab set finds its
// own again, but its white stays the device set's: the unprinted paper
// (zero ink) is the media white, even where a light ink patch comes out
// more neutral than a paper with brightener.
QsaStatus FindLabCorners(QsaMeasData* colour, QsaMeasData* device) {
  const int white = QsaMeasDataGetCornerIndex(device, kQsaCornerWhite);
  QsaStatus status = QsaMeasDataFindCornerPatches(colour);
  if (status == kQsaOk && white >= 0 && white < QsaMeasDataGetCount(colour))
    colour->corners[kQsaCornerWhite] = static_cast<int16_t>(white);
  return status;
}

// A camera that clips its white (or sees a patch beside it alike) cannot
// tell them apart by device values: of the patches whose lowest channel
// lies within a level of the device white's, the lightest colour is the
// white, in both sets, where the profile states it.
QsaStatus LightestOfTiedWhites(QsaMeasData* colour, QsaMeasData* device) {
  double white[10] = {}, lightest[10] = {};
  QsaStatus status = QsaMeasDataGetCornerPatch(device, kQsaCornerWhite, white);
  if (status == kQsaOk) status = QsaMeasDataGetCornerPatch(colour, kQsaCornerWhite, lightest);
  const double lowest = std::min({white[0], white[1], white[2]});
  int chosen = QsaMeasDataGetCornerIndex(device, kQsaCornerWhite);
  for (int i = 0; status == kQsaOk && i < QsaMeasDataGetCount(device); ++i) {
    double values[10] = {}, lab[10] = {};
    status = QsaMeasDataGetPatch(device, i, values);
    if (status == kQsaOk) status = QsaMeasDataGetPatch(colour, i, lab);
    if (status != kQsaOk || std::min({values[0], values[1], values[2]}) < lowest - 1 || lab[0] <= lightest[0]) continue;
    std::copy(lab, lab + 3, lightest);
    chosen = i;
  }
  if (status == kQsaOk && chosen >= 0) device->corners[kQsaCornerWhite] = colour->corners[kQsaCornerWhite] = int16_t(chosen);
  return status;
}

// The patches whose device values are those of the device white.
std::vector<int> DeviceWhitePatches(QsaMeasData* device) {
  std::vector<int> patches;
  double white[10] = {};
  if (QsaMeasDataGetCornerPatch(device, kQsaCornerWhite, white) != kQsaOk) return patches;
  for (int i = 0; i < QsaMeasDataGetCount(device); ++i) {
    double values[10] = {};
    if (QsaMeasDataGetPatch(device, i, values) == kQsaOk && std::equal(values, values + 3, white)) patches.push_back(i);
  }
  return patches;
}

// A display chart repeats its white: every reading of it gets their mean
// (in XYZ), so the white the data is made relative to does not rest on the
// scatter of a single reading.
QsaStatus AverageDeviceWhite(QsaMeasData* colour, QsaMeasData* device) {
  const std::vector<int> patches = DeviceWhitePatches(device);
  if (patches.size() < 2) return kQsaOk;
  const icColorSpaceSignature space = QsaMeasDataGetColorSpace(colour);
  double mean[3] = {}, values[10] = {};
  for (int i : patches) {
    double xyz[3] = {};
    QsaStatus status = QsaMeasDataGetPatch(colour, i, values);
    if (status == kQsaOk) status = QsaColorConvertTristimulus(space, values, kQsaSigXYZ, xyz);
    if (status != kQsaOk) return status;
    for (int c = 0; c < 3; ++c) mean[c] += xyz[c] / patches.size();
  }
  double averaged[3] = {};
  QsaStatus status = QsaColorConvertTristimulus(kQsaSigXYZ, mean, space, averaged);
  for (int i : patches) {
    if (status == kQsaOk) status = QsaMeasDataGetPatch(colour, i, values);
    std::copy(averaged, averaged + 3, values);
    if (status == kQsaOk) status = QsaMeasDataSetPatch(colour, i, values);
  }
  return status;
}

QsaStatus AdaptColours(TsmSession* session, const TsmHandle* handle) {
  std::copy(kQsaIdentity3x3, kQsaIdentity3x3 + 9, session->adaptationMatrix);
  const double degree = TsmAdaptationDegree(session, handle);
  if (handle->deviceType == kTsmMonitor) {
    const QsaStatus averaged = AverageDeviceWhite(session->colorWorkingSet, session->deviceWorkingSet);
    if (averaged != kQsaOk) return averaged;
  }
  QsaStatus status = CornerColour(session->colorWorkingSet, kQsaCornerWhite, kQsaSigXYZ, &session->mediaWhiteXYZ);
  session->whitePointBuffer = session->mediaWhiteXYZ;
  if (status == kQsaOk && handle->deviceType == kTsmMonitor)
    status = TsmAdaptDataSet(session->colorWorkingSet, session->mediaWhiteXYZ.value,
                             session->whitePointBuffer.value, session->adaptationMatrix, degree);
  if (status == kQsaOk)
    status = TsmAdaptFromViewingLight(session->colorWorkingSet, handle, degree, session->whitePointBuffer.value,
                                      session->adaptationMatrix);
  if (status == kQsaOk && TsmGetOptionInteger(session, "CompensateFluorescence", 0)) {
    CornerColour(session->colorWorkingSet, kQsaCornerWhite, kQsaSigLab, &session->paperWhite);
    const double target = TsmGetOptionDouble(session, ".CFb", handle->perceptualMode == 1 ? 1.0 : 0.0);
    status = TsmCompensateBrightener(session->colorWorkingSet, TsmGetOptionInteger(session, ".CFmethod", 1), target);
  }
  if (status == kQsaOk) status = QsaMeasDataConvertWith(session->colorWorkingSet, kQsaSigLab, nullptr);
  if (status == kQsaOk) status = FindLabCorners(session->colorWorkingSet, session->deviceWorkingSet);
  if (status == kQsaOk && TsmStatesWhitePatch(session))
    status = LightestOfTiedWhites(session->colorWorkingSet, session->deviceWorkingSet);
  return status;
}

// Every patch of the set through the transformation.
void TransformSet(QsaMeasData* set, gamutTransformation* transformation) {
  for (int i = 0; i < QsaMeasDataGetCount(set); ++i) {
    QsaColorRec colour{};
    if (QsaMeasDataGetPatchColor(set, i, &colour) != kQsaOk) continue;
    transformation->Transform(colour, &colour);
    double patch[10] = {};
    QsaMeasDataGetPatch(set, i, patch);
    std::copy(colour.value, colour.value + 3, patch);
    QsaMeasDataSetPatch(set, i, patch);
  }
}

// With "BlackCompensation" 1 the media black goes to 0 and the media
// white, less the black, to the D50 white; otherwise the set is made
// relative to the media white.
QsaStatus MakeColorimetricSet(TsmSession* session) {
  if (std::strcmp(TsmGetOptionText(session, "BlackCompensation", "0"), "1") != 0) {
    TransformSet(session->colorimetricSet, session->colorimetricTransformation);
    return kQsaOk;
  }
  QsaColorRec white{}, black{};
  QsaStatus status = session->mediaWhite.ConvertInto(kQsaSigXYZ, &white);
  if (status == kQsaOk) status = session->mediaBlack.ConvertInto(kQsaSigXYZ, &black);
  QsaColorRec adjustedWhite = white, adjustedBlack = black;
  if (status == kQsaOk) status = QsaSubtractBlackPoint(kQsaSigXYZ, adjustedWhite.value, black.value);
  if (status == kQsaOk) status = QsaSubtractBlackPoint(kQsaSigXYZ, adjustedBlack.value, black.value);
  if (status != kQsaOk) return status;
  std::unique_ptr<gamutTransformation> toZero(
      gamutTransformation::Create(kQsaGamutBlackPointScaling, &session->mediaBlack, &session->mediaWhite, false));
  std::unique_ptr<gamutTransformation> relative(
      gamutTransformation::Create(kQsaGamutRelative, &adjustedBlack, &adjustedWhite, false));
  if (!toZero || !relative) return kQsaOutOfMemory;
  TransformSet(session->colorimetricSet, toZero.get());
  TransformSet(session->colorimetricSet, relative.get());
  return kQsaOk;
}

// Cameras of the current kind keep the chart's colours: relative to the
// media white, with the black lifted to the version 4 perceptual black.
// Everything else goes through the chosen perceptual transformation.
QsaStatus MakePerceptualSet(TsmSession* session, const TsmHandle* handle) {
  const bool currentCamera = handle->deviceType == kTsmCamera &&
                             std::strcmp(TsmGetOptionText(session, ".DCOldVersion", "No"), "No") == 0;
  if (!currentCamera) {
    TransformSet(session->perceptualSet, session->perceptualTransformation);
    return kQsaOk;
  }
  std::unique_ptr<gamutTransformation> toVersion4(
      gamutTransformation::Create(kQsaGamutICCv2ToICCv4, &session->mediaBlack, &session->mediaWhite, false));
  if (!toVersion4) return kQsaOutOfMemory;
  TransformSet(session->perceptualSet, session->colorimetricTransformation);
  TransformSet(session->perceptualSet, toVersion4.get());
  return kQsaOk;
}

// The perceptual transformation chosen for the device and rendering kind,
// the relative colorimetric one, and the colorimetric and perceptual sets
// made from the colour working set with them.
QsaStatus MakeTableSets(TsmSession* session, const TsmHandle* handle) {
  if (!session->colorWorkingSet) return kQsaNoColorWorkingSet;
  // The colorimetric set holds the colours as measured: a reduced chart's
  // grey refinement acts on the others only.
  QsaMeasDataFree(session->colorimetricSet);
  session->colorimetricSet = QsaMeasDataDuplicate(session->colorWorkingSet);
  if (!session->colorimetricSet) return kQsaOutOfMemory;
  QsaStatus status = TsmRefineReducedChartGrey(session);
  if (status == kQsaOk)
    status = CornerColour(session->colorWorkingSet, kQsaCornerWhite, kQsaSigLab, &session->mediaWhite);
  if (status == kQsaOk) status = CornerColour(session->colorWorkingSet, kQsaCornerBlack, kQsaSigLab, &session->mediaBlack);
  // The device's own media colours (a printer's darkest printable black, a
  // camera's modelled white) before anything is made relative to them.
  if (status == kQsaOk) status = TsmPreStepDevice(session);
  if (status == kQsaOk)
    status = TsmSelectPerceptualTransformation(session, session->colorWorkingSet, handle->perceptualMode, kQsaSigLab,
                                               &session->mediaBlack, &session->mediaWhite);
  if (status != kQsaOk) return status;
  delete session->colorimetricTransformation;
  session->colorimetricTransformation =
      gamutTransformation::Create(kQsaGamutRelative, &session->mediaBlack, &session->mediaWhite, false);
  QsaMeasDataFree(session->perceptualSet);
  session->perceptualSet = QsaMeasDataDuplicate(session->colorWorkingSet);
  if (!session->colorimetricTransformation || !session->perceptualSet)
    return kQsaOutOfMemory;
  status = MakePerceptualSet(session, handle);
  return status == kQsaOk ? MakeColorimetricSet(session) : status;
}

void PrepareCurveSets(TsmSession* session) {
  QsaChannelCurveRec* pcsSide[3] = {&session->curvesC, &session->curvesF, &session->curvesD};
  for (QsaChannelCurveRec* curves : pcsSide) QsaChannelCurveSet(curves, kQsaCurveIdentity, 0, nullptr);
  if (session->useLinearization && (session->pcs == kQsaSigLab || session->pcs == kQsaSigXYZ)) {
    const int16_t kind = session->pcs == kQsaSigLab ? 3 : 5;
    QsaChannelCurveSet(&session->curvesC, kind, 3, nullptr);
    QsaChannelCurveSet(&session->curvesF, kind, 3, nullptr);
  }
}

void PrepareDeviceCurves(TsmSession* session) {
  QsaChannelCurveSet(&session->curvesA, kQsaCurveIdentity, 0, nullptr);
  QsaChannelCurveSet(&session->curvesB, kQsaCurveIdentity, 0, nullptr);
  if (session->useLinearization && TsmLineariseDevice(session) != kQsaOk) {
    QsaChannelCurveSet(&session->curvesA, kQsaCurveIdentity, 0, nullptr);
    QsaChannelCurveSet(&session->curvesB, kQsaCurveIdentity, 0, nullptr);
  }
}

// "BalanceBlackPoint" on CMYK data: the separation's maxima balanced on
// the working sets and written back.
QsaStatus BalanceBlack(const TsmSession* session, TsmHandle* handle) {
  if (!TsmGetOptionInteger(session, "BalanceBlackPoint", 0) ||
      QsaMeasDataGetColorSpace(session->deviceWorkingSet) != kQsaSigCMYK)
    return kQsaOk;
  QsaSeparationParam* separation = handle->separation;
  if (!separation) return kQsaBadArgument;
  double maxima[4] = {separation->maxC, separation->maxM, separation->maxY, separation->maxK};
  QsaStatus status = TsmBalanceBlackPoint(session->deviceWorkingSet, session->colorWorkingSet, maxima);
  if (status != kQsaOk) return status;
  separation->maxC = maxima[0];
  separation->maxM = maxima[1];
  separation->maxY = maxima[2];
  separation->maxK = maxima[3];
  return kQsaOk;
}

QsaStatus PrepareData(TsmSession* session, TsmHandle* handle) {
  QsaStatus status = MakeWorkingSets(session, handle);
  if (status == kQsaOk) status = BalanceBlack(session, handle);
  if (status == kQsaOk) status = AdaptColours(session, handle);
  if (status == kQsaOk) status = TsmMulticolorPrepareData(session, handle);
  if (status == kQsaOk) status = MakeTableSets(session, handle);
  if (status != kQsaOk) return status;
  if (handle->deviceType != kTsmPrinter) {
    PrepareDeviceCurves(session);
    PrepareCurveSets(session);
  }
  for (int i = 0; i < 9; ++i) session->a2bMatrix[i] = session->b2aMatrix[i] = i % 4 == 0 ? kFixedOne : 0;
  return kQsaOk;
}

}  // namespace

double TsmAdaptationDegree(const TsmSession* session, const TsmHandle* handle) {
  if (handle->deviceType != kTsmCamera) return 1.0;
  const char* choice = TsmGetOptionText(session, ".DCChromaticAdaptation", "Yes");
  return std::strcmp(choice, "Yes") == 0 ? 1.0 : std::strcmp(choice, "Partial") == 0 ? 0.8 : 0.0;
}

QsaStatus TsmAdaptFromViewingLight(QsaMeasData* set, const TsmHandle* handle, double degree, double* extraXYZ,
                                   double* matrix) {
  if (!handle->viewingName[0] || std::strcmp(handle->viewingName, "D50") == 0) return kQsaOk;
  double reflector[kTsmSpectrumBands], white[3];
  std::fill(reflector, reflector + kTsmSpectrumBands, 1.0);
  QsaStatus status = QsaSpectrumToXYZ(reflector, handle->viewingSpectrum.value,
                                      TsmSpectralObserver(handle->spectralView), white, nullptr);
  return status == kQsaOk ? TsmAdaptDataSet(set, white, extraXYZ, matrix, degree) : status;
}

const QsaObserverTable* TsmSpectralObserver(const QsaMeasData* spectra) {
  const char* angle = spectra ? QsaMeasDataGetKeyword(spectra, "OBSERVER_ANGLE", "2") : "2";
  return std::strcmp(angle, "10") == 0 ? &QsaObserver10Deg : &QsaObserver2Deg;
}

QsaStatus TsmCalculate(TsmHandle* handle) {
  if (!handle || !handle->session) return kQsaBadArgument;
  TsmSession* session = handle->session;
  session->handle = handle;
  QsaStatus status = ReportProgress(handle, 0);
  if (status == kQsaOk) status = PrepareSession(session, handle);
  if (status == kQsaOk) status = PrepareData(session, handle);
  if (status == kQsaOk) status = ReportProgress(handle, 0.1);
  if (status == kQsaOk) status = TsmAssembleProfile(session);
  if (status == kQsaOk) status = ReportProgress(handle, 1);
  TsmMulticolorRestoreData(handle);
  return status;
}
