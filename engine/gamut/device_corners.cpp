/*
 * Reduces measured patches to a hue-ordered set of device corner colours. TsmBuildDeviceCornerSet
 * drives the flow: FindCandidates matches patches to corners by bit code, CollectCorners spreads
 * their colours over three sets, OutlineByHue thins the main one, and two merges put back single
 * and pair corners that lie far enough from what remains. The sets start in the working space; the
 * hue helpers convert them in place and back again, because merging refuses sets in different
 * spaces.
 */
#include "engine/gamut/device_corners.h"

#include <vector>

#include "colorlib/spaces/color_convert.h"
#include "engine/gamut/point_set_ops.h"

namespace {

struct CodeForms {
  icColorSpaceSignature code, polar, rectangular;
};
// Polar and rectangular codes both have a row, so either form of a space leads to the same pair.
constexpr CodeForms kForms[] = {
    {kQsaSigJMh, kQsaSigJMh, kQsaSigJab}, {kQsaSigJab, kQsaSigJMh, kQsaSigJab},
    {kQsaSigLCh, kQsaSigLCh, kQsaSigLab}, {kQsaSigLChu, kQsaSigLChu, kQsaSigLuv},
    {kQsaSigLab, kQsaSigLCh, kQsaSigLab}, {kQsaSigLuv, kQsaSigLChu, kQsaSigLuv},
};

const CodeForms* FormsOf(icColorSpaceSignature code) {
  for (const CodeForms& forms : kForms)
    if (forms.code == code) return &forms;
  return nullptr;
}

double SquaredDistance(const double* a, const double* b, int channels) {
  double d = 0;
  for (int c = 0; c < channels; ++c) d += (a[c] - b[c]) * (a[c] - b[c]);
  return d;
}

// The limit is a squared distance. The target grows during the loop, so near duplicates within the
// source drop out too and the first one seen wins.
void AppendDistinct(const QsaMeasData* from, QsaMeasData* into, double limit) {
  double p[kQsaColorValues], q[kQsaColorValues];
  for (int i = 0; i < QsaMeasDataGetCount(from); ++i) {
    QsaMeasDataGetPatch(from, i, p);
    bool distinct = true;
    for (int k = 0; distinct && k < QsaMeasDataGetCount(into); ++k) {
      QsaMeasDataGetPatch(into, k, q);
      distinct = SquaredDistance(p, q, into->channels) > limit;
    }
    if (distinct) QsaMeasDataAppendPatch(into, p);
  }
}

// Converts a whole set to a space, then sorts it by hue in the polar form.
QsaStatus SortByHue(QsaMeasData* set, icColorSpaceSignature working) {
  icColorSpaceSignature polar = 0;
  QsaStatus status = TsmPolarForm(working, &polar);
  if (status == kQsaOk) status = QsaMeasDataConvertWith(set, polar, QsaColorConvert);
  if (status == kQsaOk) status = QsaSortDataSet(set, 2, true);
  // Without this step the set would stay polar and no longer match the sets it is merged with.
  if (status == kQsaOk) status = QsaMeasDataConvertWith(set, working, QsaColorConvert);
  return status;
}

QsaStatus OutlineByHue(QsaMeasData* set, icColorSpaceSignature working) {
  icColorSpaceSignature rectangular = 0;
  QsaStatus status = TsmRectangularForm(working, &rectangular);
  if (status == kQsaOk) status = QsaMeasDataConvertWith(set, rectangular, QsaColorConvert);
  // Channels 1 and 2 are the two chromatic axes of the rectangular form, so lightness plays no
  // part in the outline.
  if (status == kQsaOk) status = QsaPlaneOutline(set, 1, 2);
  if (status == kQsaOk) status = SortByHue(set, working);
  return status;
}

int BitCount(unsigned code) {
  int count = 0;
  for (; code; code &= code - 1) ++count;
  return count;
}

struct Candidate {
  int patch = -1;
  double score = 0;
};

// The patch nearest to each corner of the device cube, within the threshold.
std::vector<Candidate> FindCandidates(const QsaMeasData* device, int n) {
  double lo = QsaColorSpaceChannelMin(device->colorSpace, 0), hi = QsaColorSpaceChannelMax(device->colorSpace, 0);
  // A squared distance: with 4 channels over 0..100 it is 4 * 10 * 10 = 400, so a patch 10 off in
  // every channel just fails, while one 19 off in a single channel passes with 361.
  double mid = (lo + hi) / 2, threshold = n * (0.1 * (hi - lo)) * (0.1 * (hi - lo));
  std::vector<Candidate> corners(size_t(1) << n);
  std::vector<double> row(n);
  for (int i = 0; i < device->count; ++i) {
    QsaMeasDataGetRow(device, i, row.data());
    double s = 0;
    unsigned code = 0;
    for (int j = 0; j < n; ++j) {
      // Measures to the nearer end; a value exactly at mid counts as low. Over 0..100, the row 95,
      // 3, 90 gives code 5 and s = 25 + 9 + 100 = 134.
      double d = row[j] > mid ? hi - row[j] : row[j] - lo;
      s += d * d;
      if (row[j] > mid) code |= 1u << j;
    }
    Candidate& c = corners[code];
    // On a tie the earlier patch stays; a corner without a close patch keeps -1.
    if (s < threshold && (c.patch < 0 || s < c.score)) c = {i, s};
  }
  return corners;
}

struct CornerSets {
  QsaMeasData* corners;
  QsaMeasData* single;
  QsaMeasData* pairs;
};

QsaStatus CollectCorners(const std::vector<Candidate>& candidates, const QsaMeasData* colours,
                         icColorSpaceSignature working, const CornerSets& sets) {
  for (unsigned code = 0; code < candidates.size(); ++code) {
    if (candidates[code].patch < 0) continue;
    int k = BitCount(code), k3 = BitCount(code & 7u);
    if (k < 1 || k > 3) continue;
    QsaColorRec colour;
    // The device patch number indexes the colours, so both sets must list the patches in the same
    // order.
    QsaStatus status = QsaMeasDataGetPatchColor(colours, candidates[code].patch, &colour);
    if (status == kQsaOk) status = colour.ConvertTo(working);
    if (status != kQsaOk) return status;
    QsaMeasDataAppendPatch(sets.corners, colour.value);
    if (k == 1) QsaMeasDataAppendPatch(sets.single, colour.value);
    // Only the low three channels are counted here, so code 1011 (binary) qualifies with three
    // channels high, while 0111 does not.
    if (k3 == 2 && TsmHueWindow(colour) != 0) QsaMeasDataAppendPatch(sets.pairs, colour.value);
  }
  return kQsaOk;
}

}  // namespace

QsaStatus TsmPolarForm(icColorSpaceSignature code, icColorSpaceSignature* out) {
  const CodeForms* forms = FormsOf(code);
  if (!forms) return kQsaNoConversion;
  *out = forms->polar;
  return kQsaOk;
}

QsaStatus TsmRectangularForm(icColorSpaceSignature code, icColorSpaceSignature* out) {
  const CodeForms* forms = FormsOf(code);
  if (!forms) return kQsaNoConversion;
  *out = forms->rectangular;
  return kQsaOk;
}

int TsmHueWindow(const QsaColorRec& colour) {
  QsaColorRec jmh;
  // A failed conversion looks the same to the caller as a hue outside the windows.
  if (colour.ConvertInto(kQsaSigJMh, &jmh) != kQsaOk) return 0;
  double h = jmh.value[2];
  if (h > 15 && h < 45) return 1;
  if (h > 130 && h < 170) return 2;
  if (h > 240 && h < 285) return 4;
  return 0;
}

QsaStatus TsmMergeDistinct(const QsaMeasData* first, const QsaMeasData* second, QsaMeasData** result,
                           double distance) {
  if (!first || !second || !result || first->colorSpace != second->colorSpace) return kQsaBadArgument;
  QsaMeasData* merged = QsaMeasDataNew(first->colorSpace, first->count + second->count, 0);
  if (!merged) return kQsaOutOfMemory;
  QsaMeasDataSetCount(merged, 0);
  AppendDistinct(first, merged, distance * distance);
  AppendDistinct(second, merged, distance * distance);
  // Freed only after the merged set is filled, since *result may also be one of the inputs. The
  // error returns above leave it untouched.
  QsaMeasDataFree(*result);
  *result = merged;
  return kQsaOk;
}

QsaStatus TsmBuildDeviceCornerSet(const QsaMeasData* device, const QsaMeasData* colours,
                                  icColorSpaceSignature working, QsaMeasData** cornerSet) {
  if (!device || !colours || !cornerSet) return kQsaBadArgument;
  const int n = QsaColorSpaceChannels(device->colorSpace);
  // Bounds the corner table, which doubles with each channel, to 32768 entries.
  if (n < 1 || n > 15) return kQsaBadArgument;
  const int corners = 1 << n;
  CornerSets sets = {QsaMeasDataNew(working, corners, 0), QsaMeasDataNew(working, n, 0),
                     QsaMeasDataNew(working, corners, 0)};
  QsaStatus status = sets.corners && sets.single && sets.pairs ? kQsaOk : kQsaOutOfMemory;
  if (status == kQsaOk) {
    for (QsaMeasData* set : {sets.corners, sets.single, sets.pairs}) QsaMeasDataSetCount(set, 0);
    status = CollectCorners(FindCandidates(device, n), colours, working, sets);
    if (status == kQsaOk) status = OutlineByHue(sets.corners, working);
    QsaStatus merge = TsmMergeDistinct(sets.corners, sets.single, &sets.corners, 2.0);
    if (merge == kQsaOk) merge = TsmMergeDistinct(sets.corners, sets.pairs, &sets.corners, 2.0);
    // The first error wins over one from merging.
    if (status == kQsaOk) status = merge;
    if (status == kQsaOk) status = SortByHue(sets.corners, working);
  }
  // The caller owns the new set even when an error is returned, and it may then be null or
  // incomplete.
  QsaMeasDataFree(*cornerSet);
  *cornerSet = sets.corners;
  QsaMeasDataFree(sets.single);
  QsaMeasDataFree(sets.pairs);
  return status;
}
