// Colour work on measurement data sets: corner patches, colour space
// changes and the adjustment made after reading a file.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "colorlib/spaces/spectral.h"
#include "framework/core/memory.h"

namespace {

// Each row holds the signs for the three RGB channels, in the order of the corner numbers. A patch
// scores the sum of its channels times these signs: against {1, -1, -1} the colour 200, 10, 10
// scores 180, a neutral 200, 200, 200 only -200.
constexpr double kCornerDirections[kQsaCornerCount][3] = {
    {-1, -1, -1}, {1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}, {-1, 1, 1}, {1, -1, 1}, {1, 1, -1},
};

// The largest value of one channel over all patches.
double ChannelMax(const QsaMeasData* ds, int channel) {
  // An empty set gives -HUGE_VAL, which would pass a "no ink" test, so callers check the count
  // first.
  double high = -HUGE_VAL;
  for (int i = 0; i < ds->count; ++i) {
    double v = ds->values[static_cast<size_t>(i) * ds->channels + channel];
    if (v > high) high = v;
  }
  return high;
}

}  // namespace

// -1 means "not found yet" and makes QsaMeasDataGetCornerIndex search again; anything that changes
// the values or their space has to restore it.
void QsaMeasDataClearCorners(QsaMeasData* ds) {
  if (!ds) return;
  for (int16_t& corner : ds->corners) corner = -1;
}

// Makes one pass over the patches and keeps the best score so far for each corner.
QsaStatus QsaMeasDataFindCornerPatches(QsaMeasData* ds) {
  if (!ds) return kQsaOk;
  // The local value buffers hold kQsaColorValues numbers, so a wider set is refused before any
  // patch is read.
  if (ds->channels > kQsaColorValues) return kQsaTooManyChannels;
  QsaMeasDataClearCorners(ds);
  double best[kQsaCornerCount];
  for (double& b : best) b = -10000;
  bool cie = QsaColorSpaceIsCIE(ds->colorSpace);
  for (int i = 0; i < ds->count; ++i) {
    double values[kQsaColorValues] = {};
    QsaMeasDataGetPatch(ds, i, values);
    QsaColorRec rgb;
    QsaStatus status = QsaColorConvert(ds->colorSpace, values, kQsaSigRGB, &rgb);
    double scores[kQsaCornerCount];
    for (int c = 0; c < kQsaCornerCount; ++c)
      scores[c] = rgb.value[0] * kCornerDirections[c][0] + rgb.value[1] * kCornerDirections[c][1] +
                  rgb.value[2] * kCornerDirections[c][2];
    // The white is the lightest near-neutral patch: a light tint with one
    // channel at its top must not win over the paper.
    scores[kQsaCornerWhite] = std::min({rgb.value[0], rgb.value[1], rgb.value[2]});
    // CIE sets judge black and white by lightness less half the chroma, which favours neutral
    // patches. For white, L 95 with chroma 2 scores 94 and beats L 96 with chroma 10, which scores
    // 91.
    if (status == kQsaOk && cie) {
      QsaColorRec lch;
      status = QsaColorConvert(ds->colorSpace, values, kQsaSigLCh, &lch);
      scores[kQsaCornerBlack] = 100 - lch.value[0] - 0.5 * lch.value[1];
      scores[kQsaCornerWhite] = lch.value[0] - 0.5 * lch.value[1];
    }
    // One patch that fails to convert discards all corners, so none is left that was chosen from
    // only part of the set.
    if (status != kQsaOk) {
      QsaMeasDataClearCorners(ds);
      return status;
    }
    for (int c = 0; c < kQsaCornerCount; ++c) {
      // The strict comparison lets the first of several equal patches win.
      if (scores[c] > best[c]) {
        best[c] = scores[c];
        ds->corners[c] = static_cast<int16_t>(i);
      }
    }
  }
  return kQsaOk;
}

// The search runs on first use and its result stays in the set. Its status is not passed on: a
// failed search shows only as -1.
int QsaMeasDataGetCornerIndex(QsaMeasData* ds, int corner) {
  if (!ds || corner < 0 || corner >= kQsaCornerCount) return -1;
  if (ds->corners[corner] < 0) QsaMeasDataFindCornerPatches(ds);
  return ds->corners[corner];
}

QsaStatus QsaMeasDataGetCornerPatch(QsaMeasData* ds, int corner, double out[10]) {
  if (!ds) return kQsaOk;
  // Tested here because the index call below would report a set that is too wide merely as -1,
  // which becomes kQsaMissingData.
  if (ds->channels > kQsaColorValues) return kQsaTooManyChannels;
  int index = QsaMeasDataGetCornerIndex(ds, corner);
  if (index < 0) return kQsaMissingData;
  return QsaMeasDataGetPatch(ds, index, out);
}

// Converts into a new array and swaps it in only after every patch has succeeded, so a failure
// leaves the set's values, space and channels as they were.
QsaStatus QsaMeasDataConvertWith(QsaMeasData* ds, icColorSpaceSignature colorSpace, QsaColorConvertProc proc) {
  if (!ds) return kQsaBadArgument;
  if (!proc) proc = QsaColorConvert;
  int channels = QsaColorSpaceChannels(colorSpace);
  // An empty set still asks for one row, so that its size is not zero.
  auto* values = static_cast<double*>(QsaAllocMemory(sizeof(double) * (ds->count ? ds->count : 1) * channels));
  if (!values) return kQsaOutOfMemory;
  // A spectrum is first reduced to XYZ, and proc is then told that its source is XYZ.
  bool spectral = ds->colorSpace == kQsaSigSpectrum;
  for (int i = 0; i < ds->count; ++i) {
    const double* row = ds->values + static_cast<size_t>(i) * ds->channels;
    double in[kQsaColorValues] = {};
    QsaStatus status = kQsaOk;
    if (spectral)
      status = QsaSpectrumToXYZ(row, nullptr, nullptr, in, nullptr);
    else
      std::memcpy(in, row, sizeof(double) * (ds->channels < kQsaColorValues ? ds->channels : kQsaColorValues));
    QsaColorRec out = {};
    if (status == kQsaOk) status = proc(spectral ? kQsaSigXYZ : ds->colorSpace, in, colorSpace, &out);
    if (status != kQsaOk) {
      QsaFreeMemory(values);
      return status;
    }
    // Channels beyond what a colour record can hold are filled with 0.
    for (int c = 0; c < channels; ++c) values[static_cast<size_t>(i) * channels + c] = c < kQsaColorValues ? out.value[c] : 0;
  }
  // The old array can go only now, since each row above was read from it.
  QsaFreeMemory(ds->values);
  ds->values = values;
  ds->colorSpace = colorSpace;
  ds->channels = static_cast<int16_t>(channels);
  // Patch slots beyond the count are no longer backed by values.
  for (int i = ds->count; i < ds->capacity; ++i) {
    QsaFreeMemory(ds->patches[i].name);
    ds->patches[i].name = nullptr;
  }
  // The new array has exactly count rows. With 3 patches and a capacity of 10, slots 3 to 9 lose
  // their names and the capacity drops to 3.
  ds->capacity = ds->count;
  QsaMeasDataClearCorners(ds);
  return kQsaOk;
}

// Relabels the set without colour arithmetic: going from three to four channels adds a 0, going
// from four to three drops the last. Spectra still pass through XYZ first.
QsaStatus QsaMeasDataSetColorSpace(QsaMeasData* ds, icColorSpaceSignature colorSpace) {
  return QsaMeasDataConvertWith(ds, colorSpace, QsaCopyChannelsProc);
}

QsaStatus QsaMeasDataNormalise(QsaMeasData* ds, icColorSpaceSignature wanted) {
  if (!ds) return kQsaOk;
  // The space on entry is kept because the ink reduction below may change it: a CMYK set reduced
  // to CMY still satisfies a caller who wanted CMYK.
  icColorSpaceSignature first = ds->colorSpace;
  if (ds->count == 330 && ds->rowLength == 22 && ds->capacity >= 288) QsaMeasDataSetCount(ds, 288);
  // The count test matters, as the maximum of an empty set lies below every ink limit. A set
  // without any ink becomes CMY, since the black channel is tested first.
  if (first == kQsaSigCMYK && ds->count > 0) {
    QsaStatus status = kQsaOk;
    if (ChannelMax(ds, 3) <= kQsaMeasNoInk)
      status = QsaMeasDataConvertWith(ds, kQsaSigCMY, QsaDropBlackProc);
    else if (ChannelMax(ds, 0) <= kQsaMeasNoInk && ChannelMax(ds, 1) <= kQsaMeasNoInk &&
             ChannelMax(ds, 2) <= kQsaMeasNoInk)
      status = QsaMeasDataConvertWith(ds, kQsaSigGray, QsaBlackOnlyProc);
    if (status != kQsaOk) return status;
  }
  // Only CIE spaces are converted into one another. Any other wanted space must equal the one on
  // entry, and 0 accepts whatever is there.
  if (QsaColorSpaceIsCIE(first) && QsaColorSpaceIsCIE(wanted)) {
    if (ds->colorSpace == wanted) return kQsaOk;
    return QsaMeasDataConvertWith(ds, wanted, QsaColorConvert);
  }
  if (wanted != 0 && wanted != first) return kQsaNoConversion;
  return kQsaOk;
}

QsaStatus QsaCopyChannelsProc(icColorSpaceSignature, const double* values, icColorSpaceSignature,
                              QsaColorRec* out) {
  // Copies as many values as the record holds, whatever the channel count, so values must point to
  // a full-sized array. The record's space is not set.
  std::memmove(out->value, values, sizeof(out->value));
  return kQsaOk;
}

QsaStatus QsaDropBlackProc(icColorSpaceSignature src, const double* values, icColorSpaceSignature dst,
                           QsaColorRec* out) {
  // C, M and Y already sit in the first three channels; black disappears because the caller stores
  // only the channels of CMY.
  if (src != kQsaSigCMYK || dst != kQsaSigCMY) return kQsaBadArgument;
  return QsaCopyChannelsProc(src, values, dst, out);
}

QsaStatus QsaBlackOnlyProc(icColorSpaceSignature src, const double* values, icColorSpaceSignature dst,
                           QsaColorRec* out) {
  if (src != kQsaSigCMYK || dst != kQsaSigGray) return kQsaBadArgument;
  QsaCopyChannelsProc(src, values, dst, out);
  // Black is the fourth CMYK channel and has to move to the single gray one: 0, 0, 0, 70 becomes
  // 70.
  out->value[0] = values[3];
  return kQsaOk;
}
