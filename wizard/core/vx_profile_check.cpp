/*
 * Measures how far a computed profile strays from the measurements behind it and asks the user
 * whether to keep it. RunProfileCheck sizes the deltaE array, then branches on the device kind.
 * The branches let CompareWithProfile fill deltaE, maxDeltaE and meanDeltaE first, since the
 * threshold questions read those fields. The scanner and printer branches also flag implausible
 * patches in the shared TVxProfilingData, and the number of errors there helps choose the text
 * shown. The strip search and the gamma calculation at the end need no earlier run.
 */
#include "wizard/core/vx_profile_check.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cmm/world/color_world.h"
#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_gamut_mapping.h"
#include "colorlib/measure/meas_settings.h"
#include "colorlib/spaces/color_difference.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "colorlib/spaces/spectral_tables.h"
#include "engine/api/tsmcore.h"
#include "colorlib/spaces/display_primaries.h"
#include "framework/core/memory.h"
#include "framework/core/messages.h"
#include "framework/core/string_tables.h"
#include "wizard/core/vx_profiling_data.h"

namespace {

constexpr int16_t kAbsoluteColorimetric = 3;
constexpr double kDegreesPerRadian = 57.29577951308232;

// A colour world of the engine's profile alone, disposed with the record.
struct ProfileWorld {
  // Also covers an Init that failed after the world was created. The record must not be copied, as
  // both copies would dispose the same world.
  ~ProfileWorld() {
    if (world) QsaICCDisposeColorWorld(world);
  }
  QsaStatus Init(TsmHandle* handle, uint32_t input, uint32_t output) {
    QsaProfileRec* profile = nullptr;
    QsaStatus status = TSMGetProfileRef(handle, &profile);
    if (status != kQsaOk) return status;
    world = QsaICCNewColorWorld();
    if (!world) return kQsaOutOfMemory;
    // The absolute intent keeps the medium's white in the result instead of scaling it to the
    // reference white, so the Lab values can be set against measured ones.
    const int16_t intents[1] = {kAbsoluteColorimetric};
    return QsaICCInitColorWorld(world, input, output, 1, &profile, intents);
  }
  // values in the input space's units, out in the output space's.
  QsaStatus Convert(uint32_t input, uint32_t output, const double* values, double* out) const {
    // The match works on 16-bit words, so values are encoded for the input space first and decoded
    // for the output space last; out is not written when an earlier step fails.
    uint16_t in[10] = {}, result[10] = {};
    QsaStatus status = QsaColorToWords(icColorSpaceSignature(input), values, in);
    if (status == kQsaOk) status = QsaICCSingleMatchProc(in, result, world, 2);
    if (status == kQsaOk) status = QsaColorFromWords(icColorSpaceSignature(output), result, out);
    return status;
  }
  QsaColorWorld* world = nullptr;
};

// The patch as Lab, whatever space the set holds.
QsaStatus PatchLab(const QsaMeasData* ds, int index, double lab[3]) {
  QsaColorRec colour{};
  QsaStatus status = QsaMeasDataGetPatchColor(ds, index, &colour);
  if (status == kQsaOk && colour.space != kQsaSigLab) status = colour.ConvertTo(kQsaSigLab);
  if (status == kQsaOk) std::copy(colour.value, colour.value + 3, lab);
  return status;
}

// The set itself, or a Lab copy under D50 of a spectral set (owned by keep).
const QsaMeasData* WithoutSpectra(const QsaMeasData* ds, QsaMeasDataPtr* keep) {
  if (QsaMeasDataGetColorSpace(ds) != kQsaSigSpectrum) return ds;
  // The returned pointer lives only as long as keep. A failed conversion gives null, which callers
  // must test.
  keep->reset(QsaMeasDataFromSpectra(ds, nullptr, nullptr, kQsaSigLab));
  return keep->get();
}

double Hue(const double lab[3]) {
  // atan2 gives -180 to 180 degrees and negatives are shifted up by 360, so a = 0, b = -10 gives
  // -90 and then 270.
  double hue = std::atan2(lab[2], lab[1]) * kDegreesPerRadian;
  return hue < 0 ? hue + 360.0 : hue;
}

bool HuesTooFar(const double r[3], const double m[3]) {
  double hr = Hue(r), hm = Hue(m);
  // Hues on both sides of 0 are brought onto one scale: 350 against 10 becomes 350 against 370, 20
  // apart rather than 340. Hues within 60 of each other across 0 lie above 300 and below 60, so
  // the limits of 270 and 90 catch every such pair.
  if (hr > 270 && hm < 90)
    hm += 360;
  else if (hr < 90 && hm > 270)
    hr += 360;
  return std::fabs(hr - hm) > 60;
}

struct LightnessBounds {
  double white = -1e300, black = 1e300;
  bool hasWhite = false, hasBlack = false;
};

LightnessBounds PrinterBounds(const QsaMeasData* reference, const QsaMeasData* measured) {
  LightnessBounds bounds;
  const int n = std::min<int>(QsaMeasDataGetCount(reference), QsaMeasDataGetCount(measured));
  for (int i = 0; i < n; ++i) {
    double r[3], m[3];
    if (PatchLab(reference, i, r) != kQsaOk || PatchLab(measured, i, m) != kQsaOk) continue;
    // Among patches that should be paper white the lightest measurement is the bound, and among
    // the blacks the darkest: whites measured at 94 and 95.5 give 95.5. A chart without such
    // patches leaves the flag false and the bound unused.
    if (r[0] > 95) bounds.white = std::max(bounds.white, m[0]), bounds.hasWhite = true;
    if (r[0] < 3) bounds.black = std::min(bounds.black, m[0]), bounds.hasBlack = true;
  }
  return bounds;
}

bool Implausible(const double r[3], const double m[3], const LightnessBounds* bounds) {
  bool wrong;
  // A difference above 50 settles it. Otherwise a colourful measurement (chroma above 50) is
  // judged by hue and one nearer grey by lightness, because hue means little at low chroma. A
  // measured a = 30, b = 45 has chroma 54 and goes to the hue test.
  if (QsaColorDeltaE94(kQsaSigLab, m, r) > 50)
    wrong = true;
  else if (std::hypot(m[1], m[2]) > 50)
    wrong = HuesTooFar(r, m);
  else
    wrong = std::fabs(r[0] - m[0]) > 60;
  // The bounds can add a verdict but not lift one, and a measurement equal to a bound passes. With
  // white at 95.5, a patch measured at 96 is flagged.
  if (bounds && bounds->hasWhite && m[0] > bounds->white) wrong = true;
  if (bounds && bounds->hasBlack && m[0] < bounds->black) wrong = true;
  return wrong;
}

QsaStatus Ask(TVxProfileCheck* check, int32_t textId) {
  // Tells the callers that a question on the mean was already put, so that they do not ask about
  // the maximum as well.
  check->asked = 1;
  if (textId == kVxTextProfileInaccurate || textId == kVxTextScanInaccurate)
    return QsaMessageBox(QsaGetString(textId), kQsaBoxInformation, nullptr, check->parentWindow, 0);
  // Yes keeps a profile in doubt: No, measuring again, is the default.
  const QsaStatus answer =
      QsaMessageBox(QsaGetString(textId), kQsaBoxYesNo, nullptr, check->parentWindow, kQsaSecondButtonDefault);
  return answer == kQsaAnsweredNo ? kQsaCancelled : kQsaOk;
}

QsaStatus CheckMonitor(TVxProfileCheck* check) {
  TVxProfilingData* data = check->data;
  // Works on a copy, because the gamut mapping below is applied to the set itself and sampleData
  // has to keep its measured values.
  QsaMeasDataPtr measured(QsaMeasDataDuplicate(data->sampleData));
  if (!measured) return kQsaOutOfMemory;
  const double zero[10] = {};
  double white[10] = {};
  QsaMeasDataFindCornerPatches(measured.get());
  QsaMeasDataGetCornerPatch(measured.get(), kQsaCornerWhite, white);
  QsaColorRec whiteLab{};
  if (QsaColorConvert(QsaMeasDataGetColorSpace(measured.get()), white, kQsaSigLab, &whiteLab) == kQsaOk)
    std::copy(whiteLab.value, whiteLab.value + 3, white);
  QsaMeasDataApplyGamutMapping(measured.get(), 2, kQsaSigLab, zero, white, false);
  QsaStatus status = CompareWithProfile(check, data->referenceData, measured.get());
  // Only the largest difference is judged for a monitor, and no patch is flagged.
  return status != kQsaOk ? status : AskIfMaxAbove(check, 50, kVxTextRemeasureChart);
}

// The scanner's questions: measuring the reference again is offered only
// while the reference is measured with the instrument, has patches in
// error and may be measured again; otherwise the note says that the
// profile may be inaccurate, what likely went wrong (another chart,
// another reference file, the corners) and how to go back.  As for the printer, the
// question asks whether to keep the profile: No (a cancel) asks for the
// reference's measuring.
QsaStatus AskScanner(TVxProfileCheck* check, int32_t errors) {
  TVxProfilingData* data = check->data;
  const bool offer = data->IsScannerWizardData() && data->MeasuresChart() && errors > 0 &&
                     data->remeasureAllowance > 0;
  const int32_t text = offer ? kVxTextRemeasureReference : kVxTextScanInaccurate;
  QsaStatus status = AskIfMeanAbove(check, 5, text);
  // The largest difference matters only when the mean raised no question: mean 4 with maximum 12
  // asks here, while mean 6 has asked already.
  if (!check->asked) status = AskIfMaxAbove(check, 10, text);
  // Each repeat uses up one allowance; at 0 the offer is no longer made and the note is shown
  // instead. A non-zero answer to the note requests nothing.
  if (offer && status != kQsaOk) {
    data->remeasureRequested = 1;
    --data->remeasureAllowance;
  }
  return status;
}

// Compares the device set's colours through the profile with the measured
// set (a spectral one taken as Lab under D50) and flags implausible
// patches; *errors: the data's patches in error afterwards.
QsaStatus CompareAndFlag(TVxProfileCheck* check, const QsaMeasData* device, const QsaMeasData* measured,
                         int32_t kind, int32_t* errors) {
  QsaMeasDataPtr converted;
  const QsaMeasData* colours = WithoutSpectra(measured, &converted);
  if (!colours) return kQsaOutOfMemory;
  QsaStatus status = CompareWithProfile(check, device, colours);
  if (status != kQsaOk) return status;
  CheckPlausibility(check, device, colours, kind);
  *errors = check->data->CountPatchErrors();
  return kQsaOk;
}

QsaStatus CheckScanner(TVxProfileCheck* check) {
  int32_t errors = 0;
  TVxProfilingData* data = check->data;
  // A scanner's device values are the samples and the known colours are the reference, so the two
  // sets change places compared with the printer.
  QsaStatus status = CompareAndFlag(check, data->sampleData, data->referenceData, kVxDeviceScanner, &errors);
  return status != kQsaOk ? status : AskScanner(check, errors);
}

QsaStatus CheckPrinter(TVxProfileCheck* check) {
  TVxProfilingData* data = check->data;
  int32_t errors = 0;
  QsaStatus status = CompareAndFlag(check, data->referenceData, data->sampleData, kVxDevicePrinter, &errors);
  if (status != kQsaOk) return status;
  const bool cmyk = QsaMeasDataGetColorSpace(data->referenceData) == kQsaSigCMYK;
  const int32_t text = data->MeasuresChart() && errors > 0 && data->remeasureAllowance > 0
                           ? kVxTextRemeasureChart
                           : kVxTextProfileInaccurate;
  // RGB sets have tighter limits than CMYK: a mean of 2.5 asks for RGB (limit 2) but not for CMYK
  // (limit 3), where the maximum is then held against 8.
  status = AskIfMeanAbove(check, cmyk ? 3 : 2, text);
  if (!check->asked) status = AskIfMaxAbove(check, cmyk ? 8 : 6, text);
  if (status != kQsaOk) {
    data->remeasureRequested = 1;
    --data->remeasureAllowance;
  }
  return status;
}

}  // namespace

// Clears the record without freeing, so one that already owns a deltaE array must go through
// FreeProfileCheck first.
void InitProfileCheck(TVxProfileCheck* check, TVxProfilingData* data, void* parentWindow) {
  *check = TVxProfileCheck{};
  check->data = data;
  check->parentWindow = parentWindow;
}

void FreeProfileCheck(TVxProfileCheck* check) {
  if (check->deltaE) QsaFreeMemory(check->deltaE);
  check->deltaE = nullptr;
}

QsaStatus RunProfileCheck(TVxProfileCheck* check) {
  TVxProfilingData* data = check->data;
  FreeProfileCheck(check);
  check->count = QsaMeasDataGetCount(data->referenceData);
  // At least one entry is requested, so an empty reference does not ask for zero bytes and null
  // can only mean a failed allocation.
  check->deltaE = static_cast<double*>(QsaAllocMemory(sizeof(double) * std::max(check->count, 1)));
  if (!check->deltaE) return kQsaOutOfMemory;
  check->asked = 0;
  data->remeasureRequested = 0;
  QsaStatus status = kQsaOk;
  if (data->deviceKind == kVxDeviceMonitor) status = CheckMonitor(check);
  if (data->deviceKind == kVxDeviceScanner) status = CheckScanner(check);
  if (data->deviceKind == kVxDevicePrinter) status = CheckPrinter(check);
  if (status != kQsaOk) data->checkFailed = 1;
  return status;
}

QsaStatus CompareWithProfile(TVxProfileCheck* check, const QsaMeasData* deviceSet, const QsaMeasData* measuredSet) {
  const uint32_t space = QsaMeasDataGetColorSpace(deviceSet);
  if (space != kQsaSigRGB && space != kQsaSigCMYK) return kQsaNoConversion;
  ProfileWorld world;
  QsaStatus status = world.Init(check->data->engineHandle, space, kQsaSigLab);
  if (status != kQsaOk) return status;
  // check->count is the length of deltaE, so the loop may not go beyond it even when the device
  // set is longer.
  const int n = std::min<int>(check->count, QsaMeasDataGetCount(deviceSet));
  double sum = 0;
  check->maxDeltaE = 0;
  for (int i = 0; i < n && status == kQsaOk; ++i) {
    double device[10] = {}, lab[10] = {}, measured[3] = {};
    status = QsaMeasDataGetPatch(deviceSet, i, device);
    if (status == kQsaOk) status = world.Convert(space, kQsaSigLab, device, lab);
    if (status == kQsaOk) status = PatchLab(measuredSet, i, measured);
    if (status != kQsaOk) break;
    check->deltaE[i] = QsaColorDeltaE94(kQsaSigLab, lab, measured);
    check->maxDeltaE = std::max(check->maxDeltaE, check->deltaE[i]);
    sum += check->deltaE[i];
  }
  // A divisor of at least 1 gives an empty reference a mean of 0, which raises no question.
  check->meanDeltaE = sum / std::max(check->count, 1);
  return status;
}

QsaStatus CheckPlausibility(TVxProfileCheck* check, const QsaMeasData* referenceSet, const QsaMeasData* measuredSet,
                            int32_t deviceKind) {
  QsaMeasDataPtr reference(QsaMeasDataDuplicate(referenceSet));
  if (!reference) return kQsaOutOfMemory;
  // The reference goes to Lab through the callback and not through the engine's profile as in
  // CompareWithProfile. The conversion changes the set it is given, hence the duplicate.
  QsaStatus status = QsaMeasDataConvertWith(reference.get(), kQsaSigLab, QsaConvertPatchCallback);
  if (status != kQsaOk) return status;
  LightnessBounds bounds;
  if (deviceKind == kVxDevicePrinter) bounds = PrinterBounds(reference.get(), measuredSet);
  const int n = std::min<int>(QsaMeasDataGetCount(reference.get()), QsaMeasDataGetCount(check->data->sampleData));
  for (int i = 0; i < n; ++i) {
    double r[3], m[3];
    // An unreadable patch is passed over and keeps whatever error flag it had; flags are set here
    // but never cleared.
    if (PatchLab(reference.get(), i, r) != kQsaOk || PatchLab(measuredSet, i, m) != kQsaOk) continue;
    if (Implausible(r, m, deviceKind == kVxDevicePrinter ? &bounds : nullptr)) check->data->SetPatchError(i, 1);
  }
  return kQsaOk;
}

QsaStatus AskIfMeanAbove(TVxProfileCheck* check, double threshold, int32_t textId) {
  return check->meanDeltaE <= threshold ? kQsaOk : Ask(check, textId);
}

QsaStatus AskIfMaxAbove(TVxProfileCheck* check, double threshold, int32_t textId) {
  return check->maxDeltaE <= threshold ? kQsaOk : Ask(check, textId);
}

int32_t VxStripFurthestFromReference(const TVxProfilingData& data) {
  const int32_t perRow = data.patchesPerRow;
  if (!data.sampleData || !data.referenceData || perRow <= 0) return -1;
  QsaMeasDataPtr reference(QsaMeasDataDuplicate(data.referenceData)), keep;
  if (!reference || QsaMeasDataConvertWith(reference.get(), kQsaSigLab, QsaConvertPatchCallback) != kQsaOk) return -1;
  const QsaMeasData* measured = WithoutSpectra(data.sampleData, &keep);
  if (!measured) return -1;
  std::vector<double> sum(perRow, 0.0);
  std::vector<int32_t> count(perRow, 0);
  const int n = std::min(QsaMeasDataGetCount(reference.get()), QsaMeasDataGetCount(measured));
  for (int i = 0; i < n; ++i) {
    double r[3], m[3];
    if (PatchLab(reference.get(), i, r) != kQsaOk || PatchLab(measured, i, m) != kQsaOk) continue;
    // With 15 patches per row, patch 32 belongs to strip 2.
    sum[i % perRow] += QsaColorDeltaE94(kQsaSigLab, m, r);
    ++count[i % perRow];
  }
  int32_t furthest = -1;
  // Strips without a readable patch are passed over, which also avoids dividing by 0. The strict
  // comparison gives a tie to the lowest strip.
  for (int32_t strip = 0; strip < perRow; ++strip)
    if (count[strip] > 0 && (furthest < 0 || sum[strip] / count[strip] > sum[furthest] / count[furthest]))
      furthest = strip;
  return furthest;
}

QsaStatus MonitorProfileGamma(TVxProfileCheck* check, double* gamma) {
  if (!gamma || !check->data || check->data->deviceKind != kVxDeviceMonitor) return kQsaBadArgument;
  ProfileWorld world;
  QsaStatus status = world.Init(check->data->engineHandle, kQsaSigRGB, kQsaSigXYZ);
  if (status != kQsaOk) return status;
  // White, black and mid grey, in this order; the gamma call takes black before white, hence y[1],
  // y[0], y[2].
  const double levels[3] = {255, 0, 127.5};
  double y[3] = {};
  for (int i = 0; i < 3 && status == kQsaOk; ++i) {
    const double rgb[10] = {levels[i], levels[i], levels[i]};
    double xyz[10] = {};
    status = world.Convert(kQsaSigRGB, kQsaSigXYZ, rgb, xyz);
    y[i] = xyz[1];
  }
  if (status == kQsaOk) *gamma = QsaGammaFromThreePoints(0, 255, 128, y[1], y[0], y[2]);
  return status;
}
