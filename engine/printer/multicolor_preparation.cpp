// The printer data preparation of n-colour printers with a CMYK
// separation: extra inks assigned to the CMY channel they lie opposite
// to, anchors that carry CMY samples into their hue regions, and the ink
// limits.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/color_space_codes.h"
#include "engine/api/engine_data_set.h"
#include "engine/printer/device_sample_set.h"
#include "engine/printer/printer_data_preparation.h"
#include "engine/printer/printer_data_preparation_steps.h"
#include "engine/printer/printer_model_evaluation.h"
#include "engine/printer/printer_model_evaluator.h"

namespace {

// Extra ink number i sits at device channel 4 + i, behind the four CMYK channels. The key colours
// and the hue and gamut tests rely on this offset.
constexpr int kFirstExtraInk = 4;
// An anchor within 3 units of CMY distance of a stored one counts as the same, so whichever was
// offered first wins.
constexpr double kSameAnchor = 9.0;      // squared CMY distance
// A sample whose squared residual reaches 9 lies too far from the anchors, and its plain CMY value
// is used instead.
constexpr double kAnchorReach = 9.0;     // squared residual of an anchor interpolation
constexpr double kClearedGridColour = 1.0;
constexpr double kInGamutSolid = 1.0;    // squared residual from the CMY corners

// Key colours of an extra ink by its assigned channel: CMY value, device
// value (the ink itself at 100 besides), and the coarse-grid colours kept
// clear for it.
struct KeyColours {
  // Row r of cmy and row r of device belong together. For channel 0 the CMY sample 0, 50, 100
  // becomes 0, 0, 100 plus the extra ink at 100, so the ink takes over the part of the magenta.
  double cmy[3][3];
  double device[3][3];
  // These are points of the 0, 50, 100 grid. Left in, they would become plain CMY anchors next to
  // the key colours and pull the interpolation away from the extra ink.
  double cleared[3][3];
};
// The index is the CMY channel number 0 to 2 given by QsaClassifyExtraInk; an ink marked -1 has no
// row here and must be skipped before the lookup.
constexpr KeyColours kKeyColours[3] = {
    {{{0, 100, 100}, {0, 50, 100}, {0, 100, 50}},
     {{0, 100, 100}, {0, 0, 100}, {0, 100, 0}},
     {{0, 50, 50}, {50, 100, 50}, {50, 50, 100}}},
    {{{100, 0, 100}, {50, 0, 100}, {100, 0, 50}},
     {{100, 0, 100}, {0, 0, 100}, {100, 0, 0}},
     {{50, 0, 50}, {100, 50, 50}, {50, 50, 100}}},
    {{{100, 100, 0}, {50, 100, 0}, {100, 50, 0}},
     {{100, 100, 0}, {0, 100, 0}, {100, 0, 0}},
     {{50, 50, 0}, {100, 50, 50}, {50, 100, 50}}},
};

QsaMeasDataPtr NewEmptySet(icColorSpaceSignature space, int capacity) {
  return QsaMeasDataPtr(QsaNewEmptyEngineSet(space, capacity));
}

// Runs a single channel at 100 through the forward model and converts the result to LCh, whose
// third value is the hue angle. The hue is written on success alone, so callers must check the
// status before they use it.
QsaStatus PredictHue(const QsaPrinterModel* forward, icColorSpaceSignature cieSpace, int channel, double* hue) {
  double device[kQsaColorValues] = {}, cie[kQsaColorValues] = {};
  device[channel] = 100;
  QsaStatus status = QsaEvaluatePrinterModel(forward, device, cie, nullptr, nullptr);
  QsaColorRec lch{};
  if (status == kQsaOk) status = QsaColorConvert(cieSpace, cie, kQsaSigLCh, &lch);
  if (status == kQsaOk) *hue = lch.value[2];
  return status;
}

// The anchors: CMY colours and the device colours they stand for.
struct Anchors {
  QsaMeasDataPtr cmy;
  QsaMeasDataPtr device;
};

// Appends one row to each set, so row i of cmy always has to match row i of device. A near
// duplicate is skipped and still reports success. After a failed append the pair must not be used,
// as one set may be a row longer.
QsaStatus OfferAnchor(Anchors* a, const double* cmy, const double* device) {
  if (QsaNearestSquaredDistance(a->cmy.get(), cmy) <= kSameAnchor) return kQsaOk;
  QsaStatus status = QsaMeasDataAppendPatch(a->cmy.get(), cmy);
  return status == kQsaOk ? QsaMeasDataAppendPatch(a->device.get(), device) : status;
}

// Two inks assigned to the same channel offer identical CMY rows. OfferAnchor then keeps those of
// the lower-numbered ink and skips the others.
QsaStatus OfferKeyColours(Anchors* a, const std::vector<int16_t>& channels) {
  for (size_t ink = 0; ink < channels.size(); ++ink) {
    if (channels[ink] < 0) continue;
    const KeyColours& keys = kKeyColours[channels[ink]];
    for (int r = 0; r < 3; ++r) {
      double cmy[kQsaColorValues] = {}, device[kQsaColorValues] = {};
      std::copy(keys.cmy[r], keys.cmy[r] + 3, cmy);
      std::copy(keys.device[r], keys.device[r] + 3, device);
      // The offset is the ink's own number, not its assigned channel, which merely selects the
      // table row.
      device[kFirstExtraInk + ink] = 100;
      QsaStatus status = OfferAnchor(a, cmy, device);
      if (status != kQsaOk) return status;
    }
  }
  return kQsaOk;
}

bool KeptClear(const double* cmy, const std::vector<int16_t>& channels) {
  for (int16_t channel : channels) {
    if (channel < 0) continue;
    for (const double* cleared : kKeyColours[channel].cleared)
      if (QsaVectorDistanceSq(3, cmy, cleared) <= kClearedGridColour) return true;
  }
  return false;
}

QsaStatus OfferGreysAndCoarseGrid(Anchors* a, const std::vector<int16_t>& channels) {
  QsaStatus status = kQsaOk;
  // Five greys at sixths of the range, from 16.67 to 83.33, stand for equal CMY without black. The
  // ends 0 and 100 are left to the grid below, and its 50, 50, 50 point falls away because the
  // third grey is already there.
  for (int n = 1; n <= 5 && status == kQsaOk; ++n) {
    const double grey[kQsaColorValues] = {n * 100.0 / 6, n * 100.0 / 6, n * 100.0 / 6};
    status = OfferAnchor(a, grey, grey);
  }
  for (int i = 0; i < 27 && status == kQsaOk; ++i) {
    // The three base-3 digits of i, times 50, give the grid point. For i = 14 they are 1, 1, 2,
    // which makes 50, 50, 100. The integer divisions must come before the multiplication by 50.0.
    const double cmy[kQsaColorValues] = {i / 9 * 50.0, i / 3 % 3 * 50.0, i % 3 * 50.0};
    if (!KeptClear(cmy, channels)) status = OfferAnchor(a, cmy, cmy);
  }
  return status;
}

QsaStatus BuildAnchors(icColorSpaceSignature deviceSpace, const std::vector<int16_t>& channels, Anchors* a) {
  // Three key colours per ink at most, besides the greys and the coarse grid.
  const int capacity = 5 + 27 + 3 * static_cast<int>(channels.size());
  a->cmy = NewEmptySet(kQsaSigCMY, capacity);
  a->device = NewEmptySet(deviceSpace, capacity);
  if (!a->cmy || !a->device) return kQsaOutOfMemory;
  // The key colours go in first because OfferAnchor prefers what is already stored. Were the grid
  // first, its plain 0, 100, 100 would shut out the key colour that brings in the extra ink.
  QsaStatus status = OfferKeyColours(a, channels);
  return status == kQsaOk ? OfferGreysAndCoarseGrid(a, channels) : status;
}

// Everything one multicolour preparation works with.
struct MulticolorRun {
  // Borrowed from QsaPrepareMulticolorData, which frees it after the run has ended.
  const QsaPrinterModel* forward;
  const QsaMulticolorOptions* inkOptions;
  // Takes the place of the forward model when engine is set as well; one without the other has no
  // effect.
  QsaNColorEvaluation evaluation;
  void* engine;
  int16_t extraCount;
  // Filled when there are extra inks; otherwise both sets stay null and are not read.
  Anchors anchors;
  icColorSpaceSignature deviceSpace, cieSpace;
};

// Turns a CMY sample into a full device colour. The plain CMY copy made first is the fallback when
// the anchor interpolation fails or misses the sample by too much. A printer without extra inks
// goes straight to the separation.
void SampleDeviceColour(const MulticolorRun& run, const double* sample, double* device) {
  std::fill(device, device + kQsaColorValues, 0.0);
  std::copy(sample, sample + 3, device);
  if (run.extraCount > 0) {
    double anchored[kQsaColorValues] = {}, residual = 0;
    if (QsaInvertDeviceModel(run.anchors.cmy.get(), run.anchors.device.get(), sample, anchored, nullptr,
                             &residual) == kQsaOk &&
        residual < kAnchorReach)
      std::copy(anchored, anchored + kQsaColorValues, device);
    // The limits come after the anchors because the separation inside reads the CMY part of the
    // device colour chosen here.
    QsaApplyInkLimits(run.inkOptions, device, run.extraCount);
  } else {
    QsaSeparationParamSeparate(run.inkOptions->separation, sample[0], sample[1], sample[2], device);
  }
}

QsaStatus PredictColour(const MulticolorRun& run, const double* device, double* cie) {
  if (run.engine && run.evaluation) return run.evaluation(run.deviceSpace, device, run.cieSpace, cie, run.engine);
  if (!run.forward) return kQsaGamutTransformFailed;
  return QsaEvaluatePrinterModel(run.forward, device, cie, nullptr, nullptr);
}

QsaStatus PrepareMulticolorSample(const MulticolorRun& run, const double* sample, QsaPreparedData out) {
  double device[kQsaColorValues];
  SampleDeviceColour(run, sample, device);
  // Different samples can end at the same device colour once limits are applied. Testing before
  // the prediction saves an evaluation and keeps near-identical rows out of the output.
  if (QsaNearestSquaredDistance(*out.deviceOut, device) <= kQsaSameOutputColour) return kQsaOk;
  double cie[kQsaColorValues] = {};
  QsaStatus status = PredictColour(run, device, cie);
  return status == kQsaOk ? QsaAppendPreparedPair(out, device, cie) : status;
}

QsaStatus RunMulticolorSamples(const MulticolorRun& run, const QsaMeasData* samples,
                               const QsaPreparationProgress& progress, QsaPreparedData out) {
  const int count = QsaMeasDataGetCount(samples);
  // A full output set ends the loop as a success, with the remaining samples left out.
  for (int i = 0; i < count && (*out.deviceOut)->count < (*out.deviceOut)->capacity; ++i) {
    double sample[kQsaColorValues] = {};
    QsaStatus status = QsaMeasDataGetPatch(samples, i, sample);
    if (status == kQsaOk) status = PrepareMulticolorSample(run, sample, out);
    // A status other than kQsaOk from the progress report stops the run, and the caller then frees
    // the outputs.
    if (status == kQsaOk) status = QsaReportPreparationProgress(progress, i, count);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

QsaStatus AssignExtraInks(const QsaPrinterModel* forward, icColorSpaceSignature cieSpace,
                          std::vector<int16_t>* channels) {
  for (size_t ink = 0; ink < channels->size(); ++ink) {
    QsaStatus status = QsaClassifyExtraInk(static_cast<int16_t>(ink), forward, cieSpace, &(*channels)[ink]);
    if (status != kQsaOk) return status;
  }
  // Dropping must follow the classification: it writes -1 into the same array, which a later
  // classification would overwrite with a channel.
  return QsaDropInGamutExtraInks(static_cast<int16_t>(channels->size()), forward, cieSpace, channels->data());
}

QsaStatus PrepareWithForwardModel(MulticolorRun* run, QsaMeasData* samples, std::vector<int16_t>& channels,
                                  const QsaPreparationProgress& progress, QsaPreparedData out) {
  QsaStatus status = kQsaOk;
  if (run->extraCount > 0) status = BuildAnchors(run->deviceSpace, channels, &run->anchors);
  const int n = QsaColorSpaceChannels(run->deviceSpace);
  // A six-channel printer with two extra inks gets 64 + 1164 + 240 = 1468 rows. This capacity is
  // also what stops RunMulticolorSamples.
  if (status == kQsaOk)
    status = QsaNewPreparedOutputs(run->deviceSpace, run->cieSpace, (1 << n) + 1164 + 120 * run->extraCount, out);
  if (status != kQsaOk) return status;
  status = RunMulticolorSamples(*run, samples, progress, out);
  // A run that fails halfway leaves no half-filled outputs with the caller.
  if (status != kQsaOk) QsaFreePreparedOutputs(out);
  return status;
}

}  // namespace

// Compares the hue of the solid extra ink with those of the solid C, M and Y and picks the channel
// nearest to the opposite hue. On a tie the lower channel stays. After a failure the value in
// channel must not be relied on.
QsaStatus QsaClassifyExtraInk(int16_t ink, const QsaPrinterModel* forward, icColorSpaceSignature cieSpace,
                              int16_t* channel) {
  if (!channel) return kQsaBadArgument;
  double inkHue = 0;
  QsaStatus status = PredictHue(forward, cieSpace, kFirstExtraInk + ink, &inkHue);
  int best = 360;
  for (int c = 0; c < 3 && status == kQsaOk; ++c) {
    double hue = 0;
    status = PredictHue(forward, cieSpace, c, &hue);
    // 540 is half a turn plus a full one: the half makes opposite hues come out as 0, the full one
    // keeps the sum positive. An ink hue of 40 and a channel hue of 230 give 350, hence a distance
    // of 10 degrees from exact opposition.
    const int d = static_cast<int>(inkHue + 540 - hue) % 360;
    const int distance = std::min(d, 360 - d);
    if (status == kQsaOk && distance < best) {
      best = distance;
      *channel = static_cast<int16_t>(c);
    }
  }
  return status;
}

// Tests whether the colour of each solid extra ink can be reached by mixing the eight CMY corners.
// If the inversion comes within the residual limit, the ink adds no gamut and its entry becomes
// -1; other entries keep their channel.
QsaStatus QsaDropInGamutExtraInks(int16_t extraCount, const QsaPrinterModel* forward,
                                  icColorSpaceSignature cieSpace, int16_t* channels) {
  if (!channels || !forward) return kQsaBadArgument;
  QsaMeasDataPtr cieCorners = NewEmptySet(cieSpace, 8), cmyCorners = NewEmptySet(kQsaSigCMY, 8);
  if (!cieCorners || !cmyCorners) return kQsaOutOfMemory;
  QsaStatus status = kQsaOk;
  for (int k = 0; k < 8 && status == kQsaOk; ++k) {
    // Bits 0, 1 and 2 of k switch C, M and Y, so k = 5 is cyan with yellow. Black and the extra
    // inks stay at 0.
    const double cmy[kQsaColorValues] = {k & 1 ? 100.0 : 0.0, k & 2 ? 100.0 : 0.0, k & 4 ? 100.0 : 0.0};
    double cie[kQsaColorValues] = {};
    status = QsaEvaluatePrinterModel(forward, cmy, cie, nullptr, nullptr);
    if (status == kQsaOk) status = QsaMeasDataAppendPatch(cieCorners.get(), cie);
    if (status == kQsaOk) status = QsaMeasDataAppendPatch(cmyCorners.get(), cmy);
  }
  for (int ink = 0; ink < extraCount && status == kQsaOk; ++ink) {
    double solid[kQsaColorValues] = {}, cie[kQsaColorValues] = {}, cmy[kQsaColorValues] = {}, residual = 0;
    solid[kFirstExtraInk + ink] = 100;
    status = QsaEvaluatePrinterModel(forward, solid, cie, nullptr, nullptr);
    if (status == kQsaOk)
      status = QsaInvertDeviceModel(cieCorners.get(), cmyCorners.get(), cie, cmy, nullptr, &residual);
    // The CMY mix found is not needed; the residual alone decides.
    if (status == kQsaOk && residual < kInGamutSolid) channels[ink] = -1;
  }
  return status;
}

// Works in place. The separation comes first so that the black it brings in is also held to the
// limits, then each channel is capped, and the total is cut last, on values already within their
// own limits. Null options or a null device leave everything as it is.
QsaStatus QsaApplyInkLimits(const QsaMulticolorOptions* inkOptions, double* device, int16_t extraCount) {
  if (!inkOptions || !device) return kQsaOk;
  if (inkOptions->useSeparation && inkOptions->separation)
    QsaSeparationParamSeparate(inkOptions->separation, device[0], device[1], device[2], device);
  // Two extra inks make six channels; the cap keeps the loop within kQsaInkChannels.
  const int channels = std::min(extraCount + 4, kQsaInkChannels);
  for (int c = 0; c < channels; ++c) device[c] = std::min(device[c], inkOptions->inkLimits[c]);
  return LimitTotalInk(device, channels, inkOptions->totalInkLimit);
}

QsaStatus QsaPrepareMulticolorData(QsaMeasData* deviceSet, QsaMeasData* cieSet,
                                   const QsaPreparationProgress& progress, QsaPreparedData out,
                                   const QsaMulticolorOptions* inkOptions, QsaNColorEvaluation evaluation,
                                   void* engine) {
  if (!out.deviceOut || !out.cieOut || !inkOptions) return kQsaBadArgument;
  *out.deviceOut = *out.cieOut = nullptr;
  QsaPrinterModel* forward = nullptr;
  QsaStatus status = QsaNewForwardModel(deviceSet, cieSet, &forward);
  if (status != kQsaOk) return status;
  MulticolorRun run{forward, inkOptions, evaluation, engine, 0, {}, QsaMeasDataGetColorSpace(deviceSet),
                    QsaMeasDataGetColorSpace(cieSet)};
  const int n = QsaColorSpaceChannels(run.deviceSpace);
  // Printers with three or four channels get 0 extra inks, and one with six gets 2.
  run.extraCount = static_cast<int16_t>(std::max(n, 4) - 4);
  std::vector<int16_t> channels(run.extraCount, 0);
  status = AssignExtraInks(forward, run.cieSpace, &channels);
  QsaMeasData* samples = nullptr;
  // Whatever the sample builder reports, the caller sees kQsaGamutTransformFailed. The channel
  // assignments must be final here, since the sample set is built from them.
  if (status == kQsaOk && QsaBuildDeviceSampleSet(&samples, run.extraCount, channels.data(), kQsaSampleGridSteps,
                                                  true) != kQsaOk)
    status = kQsaGamutTransformFailed;
  if (status == kQsaOk && n == 3) status = QsaMeasDataConvertWith(samples, run.deviceSpace, QsaCopyChannelsProc);
  if (status == kQsaOk) status = PrepareWithForwardModel(&run, samples, channels, progress, out);
  QsaMeasDataFree(samples);
  // Goes last because run still points to the model while the samples are processed.
  QsaFreePrinterModel(forward);
  return status;
}
