// The output-sample builder's final fill: the copied hull samples, a
// regular Lab grid and the near-neutral region, then cleaning and
// re-solving.
#include <algorithm>
#include <cmath>
#include <memory>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_space_codes.h"
#include "engine/printer/output_sample_builder.h"
#include "engine/printer/printer_data_preparation_steps.h"
#include "engine/printer/printer_model.h"

namespace {

// Turns the corner, edge and coarse-grid samples into the final device and Lab sets. FillSamples
// drops near-equal device colours, applies the tone curves and derives from the gamut's share of a
// test grid how finely to divide Lab space; an estimate stops there. Otherwise it predicts the Lab
// of the copied samples, and FillRegularGrid and FillNearNeutral add points through FillGridPoint.
// Clean and Smooth then work on the same FillState, whose device and Lab sets must keep equal
// order, before CopyOutputs hands copies to the caller.
constexpr double kFinalThreshold = 400.0;
constexpr double kSameDevice = 1.0;  // squared distances
constexpr double kSameLab = 1.0;
constexpr double kCleanReach = 400.0;
// Compared with the mean squared device difference per channel over the squared Lab distance, so
// it stands for a ratio of 10 between the plain distances.
constexpr double kCleanDeviceRatio = 100.0;
constexpr double kLiftOut = 1000.0;
constexpr int kDefaultRoom = 5000;
constexpr int kRoomWithRequest = 2000;

bool SameDeviceColour(const double* a, const double* b, int n) {
  for (int k = 0; k < n; ++k)
    if (std::fabs(a[k] - b[k]) >= 1e-6) return false;
  return true;
}

// The colour of no ink: white for CIE spaces, 255s for RGB, zeros else.
void DeviceWhite(icColorSpaceSignature space, double* out) {
  std::fill(out, out + kQsaColorValues, 0.0);
  if (QsaColorSpaceIsCIE(space)) {
    const double lab[kQsaColorValues] = {100, 0, 0};
    QsaColorRec white{};
    // If the conversion fails, the zeros set above remain.
    if (QsaColorConvert(kQsaSigLab, lab, space, &white) == kQsaOk) std::copy(white.value, white.value + 3, out);
  } else if (space == kQsaSigRGB) {
    std::fill(out, out + 3, 255.0);
  }
}

// Both sets lose the same index, since a deletion in one alone would pair later devices with the
// wrong Lab.
QsaStatus DeletePair(QsaMeasData* devices, QsaMeasData* labs, int j) {
  QsaStatus status = QsaMeasDataDeletePatch(devices, j);
  return status == kQsaOk ? QsaMeasDataDeletePatch(labs, j) : status;
}

// Copies of the working sets into two new engine sets; both null on failure.
QsaStatus CopyOutputs(const QsaSampleSets& sets, QsaMeasData** deviceOut, QsaMeasData** labOut) {
  // At least one slot is requested, so an empty result is still built as a set.
  const int count = QsaMeasDataGetCount(sets.devices.get());
  *deviceOut = QsaNewEmptyEngineSet(QsaMeasDataGetColorSpace(sets.devices.get()), std::max(count, 1));
  *labOut = QsaNewEmptyEngineSet(QsaMeasDataGetColorSpace(sets.labs.get()), std::max(count, 1));
  QsaStatus status = *deviceOut && *labOut ? QsaMeasDataCopyValues(sets.devices.get(), *deviceOut, -1)
                                           : QsaStatus{kQsaOutOfMemory};
  if (status == kQsaOk) status = QsaMeasDataCopyValues(sets.labs.get(), *labOut, -1);
  if (status == kQsaOk) return kQsaOk;
  QsaMeasDataFree(*deviceOut);
  QsaMeasDataFree(*labOut);
  *deviceOut = *labOut = nullptr;
  return status;
}

QsaColorRec LabTarget(const double* lab) {
  QsaColorRec target{};
  std::copy(lab, lab + 3, target.value);
  target.space = kQsaSigLab;
  return target;
}

}  // namespace

// Working state shared by the fill steps. The count of devices stands for both sets in Full
// because they are created with the same room and appended in pairs. Divisions stays 0 until
// FillSamples has measured the gamut.
struct OutputSampleBuilder::FillState {
  QsaSampleSets sets;  // devices and labs only
  int cornerCount;
  int divisions;
  bool Full() const { return sets.devices->count >= sets.devices->capacity; }
};

QsaStatus OutputSampleBuilder::PredictFinal(const double* device, double* lab, double threshold,
                                            bool* inGamut) const {
  return evaluator_.Evaluate(device, lab, nullptr, threshold, inGamut, hasOptions_ && options_.OldIntForFinalCIE);
}

// Follows the path of AddCoarsePoint with stricter ends: the error limit comes from the options,
// the tone curves are applied, and the predicted colour must itself be in gamut. Rejected points
// return ok and leave the sets unchanged.
QsaStatus OutputSampleBuilder::FillGridPoint(FillState* fill, const double* lab) const {
  double device[kQsaColorValues] = {}, colour[kQsaColorValues] = {}, error = 0;
  bool inside = false;
  QsaStatus status = DeviceStart(in_.colourSet, in_.deviceSet, lab, device, &inside);
  if (status != kQsaOk || !inside) return status;
  const QsaColorRec target = LabTarget(lab);
  double preferred[kQsaColorValues];
  std::copy(device, device + kQsaColorValues, preferred);
  status = setup_->SolveColor(device, &target, &error, preferred, true, options_.StickyDev != 0, true);
  if (status != kQsaOk || error >= options_.MaxErrSolver) return status;
  // The curves come before the prediction, so that the stored Lab belongs to the device values
  // actually stored.
  status = ApplyToneCurves(device);
  if (status == kQsaOk) status = PredictFinal(device, colour, kFinalThreshold, &inside);
  QsaMeasData* labs = fill->sets.labs.get();
  if (status != kQsaOk || !inside || QsaNearestSquaredDistance(labs, colour) <= kSameLab) return status;
  status = QsaMeasDataAppendPatch(fill->sets.devices.get(), device);
  return status == kQsaOk ? QsaMeasDataAppendPatch(labs, colour) : status;
}

QsaStatus OutputSampleBuilder::FillRegularGrid(FillState* fill) const {
  const int n = fill->divisions;
  if (n < 1) return kQsaOk;
  QsaStatus status = kQsaOk;
  for (int i = 0; i <= n && status == kQsaOk; ++i)
    for (int j = 0; j <= n && status == kQsaOk; ++j) {
      // Once the set is full the inner loop adds nothing more, while the outer loops run on and
      // still report progress.
      for (int k = 0; k <= n && status == kQsaOk && !fill->Full(); ++k) {
        const double lab[kQsaColorValues] = {100.0 - 100.0 * i / n, 200.0 * j / n - 100, 200.0 * k / n - 100};
        status = FillGridPoint(fill, lab);
      }
      if (status == kQsaOk) status = Report(p_[2] + (p_[3] - p_[2]) * (i + j / (n + 1.0)) / (n + 1));
    }
  return status;
}

QsaStatus OutputSampleBuilder::FillNearNeutral(FillState* fill) const {
  // A third finer than the regular grid: 15 divisions give n4 = 20, hence lightness and chroma
  // steps of 5, chroma up to 20 and 6 hues, 60 degrees apart.
  const int n4 = static_cast<int>(4.0 * fill->divisions / 3 + 0.5);
  if (n4 < 1) return kQsaOk;
  const int levels = std::max(n4 / 5, 1);
  QsaStatus status = kQsaOk;
  for (int c = 0; c <= levels && status == kQsaOk && !fill->Full(); ++c)
    for (int s = 0; s <= n4 && status == kQsaOk && !fill->Full(); ++s) {
      // At zero chroma every hue is the same grey, so one is enough.
      const int hues = c == 0 ? 1 : std::max(n4 / 3, 3);
      for (int h = 0; h < hues && status == kQsaOk && !fill->Full(); ++h) {
        const double lch[kQsaColorValues] = {100.0 * s / n4, 100.0 * c / n4, 360.0 * h / hues};
        QsaColorRec lab{};
        status = QsaColorConvert(kQsaSigLCh, lch, kQsaSigLab, &lab);
        if (status == kQsaOk) status = FillGridPoint(fill, lab.value);
      }
      if (status == kQsaOk) status = Report(p_[3] + (p_[4] - p_[3]) * (c + s / (n4 + 1.0)) / (levels + 1));
    }
  return status;
}

QsaStatus OutputSampleBuilder::Clean(FillState* fill) const {
  QsaMeasData* devices = fill->sets.devices.get();
  QsaMeasData* labs = fill->sets.labs.get();
  // The count is read anew because deletions shrink the sets. With TestParam the leading
  // cornerCount samples are neither compared with each other nor removed.
  for (int i = options_.TestParam ? fill->cornerCount : 0; i < QsaMeasDataGetCount(labs); ++i) {
    double labI[kQsaColorValues] = {}, deviceI[kQsaColorValues] = {};
    QsaMeasDataGetPatch(labs, i, labI);
    QsaMeasDataGetPatch(devices, i, deviceI);
    // Running from the end down, a deletion moves only samples already visited. The earlier sample
    // of a pair survives, so corners and edges win over grid points.
    for (int j = QsaMeasDataGetCount(labs) - 1; j > i; --j) {
      double labJ[kQsaColorValues] = {}, deviceJ[kQsaColorValues] = {};
      QsaMeasDataGetPatch(labs, j, labJ);
      QsaMeasDataGetPatch(devices, j, deviceJ);
      const double dl = QsaVectorDistanceSq(3, labI, labJ);
      const double dd = QsaVectorDistanceSq(channels_, deviceI, deviceJ) / channels_;
      // A pair is kept if its Lab distance is above 20, or if it is above 1 and the device
      // difference is in proportion. At a Lab distance of 2, dl is 4 and the later sample goes
      // once the mean squared channel difference exceeds 400, about 20 per channel.
      if (dl > kSameLab && (dl > kCleanReach || dd <= kCleanDeviceRatio * dl)) continue;
      QsaStatus status = DeletePair(devices, labs, j);
      if (status != kQsaOk) return status;
    }
  }
  return kQsaOk;
}

// Re-derives a sample from its neighbours: device start from the other samples, solved without a
// Lab target, then predicted anew. The sets change in place, so later samples already build on the
// smoothed earlier ones.
QsaStatus OutputSampleBuilder::SmoothSample(FillState* fill, int j) const {
  QsaMeasData* devices = fill->sets.devices.get();
  QsaMeasData* labs = fill->sets.labs.get();
  double lab[kQsaColorValues] = {}, lifted[kQsaColorValues] = {}, device[kQsaColorValues] = {};
  QsaMeasDataGetPatch(labs, j, lab);
  std::copy(lab, lab + kQsaColorValues, lifted);
  // Moves the sample's own Lab far outside the lookup distance, otherwise it would be found as its
  // own best neighbour and come back unchanged.
  lifted[0] += kLiftOut;
  QsaMeasDataSetPatch(labs, j, lifted);
  bool inside = false;
  QsaStatus status = DeviceStart(labs, devices, lab, device, &inside);
  // Restored before the status is tested, so that a failed or out-of-reach lookup leaves the
  // sample as it was.
  QsaMeasDataSetPatch(labs, j, lab);
  if (status != kQsaOk || !inside) return status;
  double preferred[kQsaColorValues], error = 0, colour[kQsaColorValues] = {};
  std::copy(device, device + kQsaColorValues, preferred);
  status = setup_->SolveColor(device, nullptr, &error, preferred, true, options_.StickyDev != 0, true);
  if (status == kQsaOk) status = PredictFinal(device, colour, kFinalThreshold, nullptr);
  if (status == kQsaOk) status = QsaMeasDataSetPatch(devices, j, device);
  return status == kQsaOk ? QsaMeasDataSetPatch(labs, j, colour) : status;
}

QsaStatus OutputSampleBuilder::Smooth(FillState* fill) {
  // The mode stays set after the return and affects later predictions by this evaluator, so Smooth
  // has to remain the last step that predicts.
  evaluator_.measuredMode = true;
  double white[kQsaColorValues];
  DeviceWhite(deviceSpace_, white);
  const QsaMeasData* devices = fill->sets.devices.get();
  for (int j = options_.TestParam ? fill->cornerCount : 0; j < QsaMeasDataGetCount(devices); ++j) {
    double device[kQsaColorValues] = {};
    QsaMeasDataGetPatch(devices, j, device);
    // The colour of no ink keeps its exact values instead of being drawn towards its neighbours.
    if (SameDeviceColour(device, white, channels_)) continue;
    QsaStatus status = SmoothSample(fill, j);
    if (status == kQsaOk) status = Report(p_[4]);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

QsaStatus OutputSampleBuilder::FillSamples(QsaSampleSets* sets, int cornerCount, QsaMeasData** deviceOut,
                                           QsaMeasData** labOut, Estimate* estimate) {
  const int count = QsaMeasDataGetCount(sets->devices.get());
  const bool requested = in_.requested && *in_.requested >= 1;
  // With 300 samples at hand, no request gives room for 5300, a request of 1200 for 2300 and one
  // of 2500 for 2800.
  const int room = (requested ? std::max<int>(*in_.requested, kRoomWithRequest) : kDefaultRoom) + count;
  FillState fill{{}, cornerCount, 0};
  fill.sets.devices.reset(QsaNewEmptyEngineSet(deviceSpace_, room));
  fill.sets.labs.reset(QsaNewEmptyEngineSet(QsaMeasDataGetColorSpace(sets->labs.get()), room));
  if (!fill.sets.devices || !fill.sets.labs) return kQsaOutOfMemory;
  QsaStatus status = kQsaOk;
  for (int i = 0; i < count && status == kQsaOk; ++i) {
    double device[kQsaColorValues] = {};
    QsaMeasDataGetPatch(sets->devices.get(), i, device);
    if (QsaNearestSquaredDistance(fill.sets.devices.get(), device) <= kSameDevice) continue;
    status = ApplyToneCurves(device);
    if (status == kQsaOk) status = QsaMeasDataAppendPatch(fill.sets.devices.get(), device);
  }
  QsaMeasDataPtr cornerLabs(QsaMeasDataDuplicate(sets->labs.get()));
  if (!cornerLabs) return kQsaOutOfMemory;
  // The Labs are cut to the leading corners, which span the hull; the count inside then measures
  // the gamut without the edge and grid samples.
  QsaMeasDataSetCount(cornerLabs.get(), std::min(cornerCount, count));
  int grid = 0;
  if (status == kQsaOk) status = CountGridPointsInside(cornerLabs.get(), &grid);
  if (status != kQsaOk) return status;
  const int copied = QsaMeasDataGetCount(fill.sets.devices.get());
  const int t = std::max(PointsPerDimension(), 1);
  // With 300 grid points inside and 200 copied samples, wanted is 500 + 200 = 700.
  int wanted = static_cast<int>(grid / 0.6 + copied);
  if (estimate) {
    // For those numbers the thinned count is 500 * 0.1875 + 200, cut to 293.
    estimate->counts[0] = static_cast<int32_t>((wanted - copied) * 0.1875 + copied);
    estimate->counts[1] = wanted;
    // Scales by the cube of the grid refinement: t = 10 gives a factor of 37.04 and a count of
    // 18718. The outputs are left untouched.
    estimate->counts[2] = static_cast<int32_t>(std::pow(33.333333333333336 / t, 3) * (wanted - copied) + copied);
    return kQsaOk;
  }
  if (requested) wanted = *in_.requested;
  // The edge of a cube as large as the gamut, as a share of the whole grid's edge. It is 0 when no
  // point lies inside, which leaves divisions at 0 and both fills idle.
  const double ratio = std::cbrt(static_cast<double>(grid)) / t;
  const int points = std::max(wanted - copied, 0);
  // Picks the grid whose points inside come to about 0.6 of those still needed. With 216 inside at
  // t = 10 the ratio is 0.6; 1000 points then give 8.43 / 0.6, rounded to 14. Without a request
  // this leads back to about t.
  fill.divisions = ratio <= 1e-6 ? 0 : static_cast<int>(std::cbrt(0.6 * points) / ratio + 0.5);
  fill.sets.labs->count = 0;
  for (int i = 0; i < copied && status == kQsaOk; ++i) {
    double device[kQsaColorValues] = {}, lab[kQsaColorValues] = {};
    QsaMeasDataGetPatch(fill.sets.devices.get(), i, device);
    // The Labs are predicted again because the tone curves may have changed the device colours
    // since the incoming Labs were made.
    status = PredictFinal(device, lab, 0, nullptr);
    if (status == kQsaOk) status = QsaMeasDataAppendPatch(fill.sets.labs.get(), lab);
  }
  const bool fills = hasOptions_ && !options_.EmptyGmt;
  // The regular grid goes first, and both fills share one capacity, so a full set leaves no room
  // for near-neutral points.
  if (status == kQsaOk && fills) status = FillRegularGrid(&fill);
  if (status == kQsaOk && fills) status = FillNearNeutral(&fill);
  // Contradictory samples are removed before Smooth, which would otherwise take its device starts
  // from them.
  if (status == kQsaOk && hasOptions_ && options_.Clean) status = Clean(&fill);
  if (status == kQsaOk && hasOptions_ && options_.Smooth) status = Smooth(&fill);
  if (status != kQsaOk) return status;
  return CopyOutputs(fill.sets, deviceOut, labOut);
}
