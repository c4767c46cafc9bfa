/*
 * Fills a profile's forward, inverse and gamut tables by calling a node callback at each grid
 * point. A grid position is taken back through the inverse input curves, handed to the callback,
 * passed through the output curves where the table has them and stored as 16-bit words, the last
 * input channel varying fastest. The inverse fill can collect a weight per node and smooth the
 * finished table with it. An error or a cancelled progress report ends a fill at once and leaves
 * the table partly written.
 */
#include "engine/builders/printer_table_fill.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "cmm/link/grid_smoothing.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "engine/models/color_difference.h"

namespace {

constexpr uint32_t kGray = QsaFourCC("GRAY");

QsaStatus Report(const TsmFillProgress& progress, double m) {
  if (!progress.handle || !progress.handle->progress) return kQsaOk;
  // Maps the local fraction m onto this table's share of the whole job: start 0.2, end 0.6 and m =
  // 0.5 report 0.4, about 26214 of 65535. A nonzero answer from the progress function cancels the
  // fill.
  const auto value = static_cast<uint16_t>(((1 - m) * progress.start + m * progress.end) * 65535);
  return progress.handle->progress(progress.handle->progressContext, value) ? QsaStatus(kQsaCancelled)
                                                                              : QsaStatus(kQsaOk);
}

// Works in integers so that node counts and strides are exact: Power(17, 3) is 4913.
long Power(int g, int n) {
  long count = 1;
  for (int i = 0; i < n; ++i) count *= g;
  return count;
}

// The smoothing weight of an inverse node at the given Lab.
double NodeWeight(const double* lab, double kind, int channels, double chromaThreshold) {
  // Colours with b* above 70 and a* between 0 and 50 are smoothed fully, whatever the callback
  // reported. Three-channel devices are exempt.
  if (channels != 3 && lab[2] > 70 && lab[1] > 0 && lab[1] < 50) return 1.0;
  // The kind is the marker the callback leaves for the node. With -2 a node below L* 90 gets full
  // weight once a* or b* exceeds the threshold; -3 gives 0.3, and remaining nodes get 0.
  if (kind == -2 && lab[0] < 90 && (std::abs(lab[1]) > chromaThreshold || std::abs(lab[2]) > chromaThreshold))
    return 1.0;
  return kind == -3 ? 0.3 : 0.0;
}

// One inverse node: callback, node value, weight and the encoded words.
struct InverseFill {
  uint16_t* table;
  icColorSpaceSignature pcs, deviceSpace;
  int channels;
  const TsmFillNode& node;
  const QsaChannelCurveRec* deviceCurves;
  const TsmInverseExtras& extras;
  double* weights;
  double chromaThreshold;

  QsaStatus Node(long index, const double* lab, QsaStatus status) {
    double device[10] = {};
    if (status == kQsaOk) status = node.callback(pcs, lab, deviceSpace, device, node.context);
    // Storing the extra values and the weight comes before the status test, so both also happen
    // for a node whose callback failed.
    if (extras.values && extras.store) extras.store(node.context, extras.values, int32_t(index));
    // The tenth device value carries the callback's marker. It starts at 0, so a callback that
    // leaves it alone gets no weight from the marker.
    if (weights) weights[index] = NodeWeight(lab, device[9], channels, chromaThreshold);
    if (status != kQsaOk) return status;
    // Device curves whose flag word is not 0 are skipped, and the callback's values are encoded
    // directly.
    if (deviceCurves && deviceCurves->flagWord == 0)
      status = QsaColorApplyChannelCurves(deviceCurves, deviceSpace, device, device);
    if (status == kQsaOk) status = QsaColorChannelsToWords(deviceSpace, device, table + index * channels);
    return status;
  }
};

}  // namespace

QsaStatus TsmInverseNodeColour(int g, int u, int v, int w, icColorSpaceSignature pcs,
                               const QsaChannelCurveRec* pcsCurves, double* value) {
  QsaStatus status = QsaGridIndexToPcs(value, int16_t(g), int16_t(u), int16_t(v), int16_t(w), pcs);
  // Grid points are evenly spaced behind the input curves. Undoing the curves gives the colour
  // that a lookup through them would bring to this node.
  if (status == kQsaOk && pcsCurves) status = QsaColorApplyInverseChannelCurves(pcsCurves, pcs, value, value);
  return status;
}

QsaStatus TsmFillForwardTable(uint16_t* table, int g, icColorSpaceSignature deviceSpace, icColorSpaceSignature pcs,
                              const TsmFillNode& node, const QsaChannelCurveRec* pcsCurves,
                              const QsaChannelCurveRec* deviceCurves, const TsmFillProgress& progress) {
  if (!table) return kQsaMissingData;
  if (g < 2 || !node.callback) return kQsaBadArgument;
  const int n = QsaColorSpaceChannels(deviceSpace);
  // The maximum of channel 0 serves for all channels. With a maximum of 100 and g = 5 the step is
  // 25.
  const double step = QsaColorSpaceChannelMax(deviceSpace, 0) / (g - 1);
  const long count = Power(g, n);
  for (long k = 0; k < count; ++k) {
    // Progress is reported on every twentieth node only; a cancel travels through status and skips
    // the rest of the node.
    QsaStatus status = k % 20 == 0 ? Report(progress, double(k) / count) : QsaStatus(kQsaOk);
    double device[10] = {}, colour[10] = {};
    // Reads k as a number in base g, last channel first. For g = 5 and three channels, k = 38
    // gives the digits 1, 2, 3.
    for (long c = n - 1, rest = k; c >= 0; --c, rest /= g) device[c] = double(rest % g) * step;
    if (status == kQsaOk && deviceCurves)
      status = QsaColorApplyInverseChannelCurves(deviceCurves, deviceSpace, device, device);
    if (status == kQsaOk) status = node.callback(deviceSpace, device, pcs, colour, node.context);
    if (status == kQsaOk && pcsCurves) status = QsaColorApplyChannelCurves(pcsCurves, pcs, colour, colour);
    if (status == kQsaOk) status = QsaColorChannelsToWords(pcs, colour, table + k * 3);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

QsaStatus TsmFillInverseTable(uint16_t* table, int g, icColorSpaceSignature pcs, icColorSpaceSignature deviceSpace,
                              const TsmFillNode& node, const QsaChannelCurveRec* pcsCurves,
                              const QsaChannelCurveRec* deviceCurves, const TsmFillProgress& progress,
                              const TsmInverseExtras& extras) {
  if (!table) return kQsaMissingData;
  if (g < 2 || !node.callback) return kQsaBadArgument;
  const int n = QsaColorSpaceChannels(deviceSpace);
  std::vector<double> weights;
  if (extras.smooth) {
    try {
      weights.assign(size_t(Power(g, 3)), 0.0);
    } catch (const std::bad_alloc&) {
      return kQsaOutOfMemory;
    }
  }
  // The last argument is the chroma threshold for NodeWeight: four-channel devices already count
  // as coloured above 2, the others above 7.
  InverseFill fill{table, pcs, deviceSpace, n, node, deviceCurves, extras, weights.empty() ? nullptr : weights.data(),
                   n == 4 ? 2.0 : 7.0};
  long index = 0;
  for (int u = 0; u < g; ++u)
    for (int v = 0; v < g; ++v) {
      // Reported once per row of w, so a 17-step grid makes 289 reports. A cancel keeps the inner
      // loop from starting.
      QsaStatus status = Report(progress, double(g * u + v) / (double(g) * g));
      for (int w = 0; status == kQsaOk && w < g; ++w, ++index) {
        double lab[10] = {};
        status = fill.Node(index, lab, TsmInverseNodeColour(g, u, v, w, pcs, pcsCurves, lab));
      }
      if (status != kQsaOk) return status;
    }
  if (!extras.smooth) return kQsaOk;
  // Smoothing has to wait until here, since it reads neighbours on both sides of a node and needs
  // all of them filled.
  TsmSmoothingDescriptor descriptor{table, weights.data(), 3, int16_t(n), int16_t(g), {}};
  std::fill(descriptor.maxima, descriptor.maxima + 10, 65535.0);
  int16_t mask[9];
  std::fill(mask, mask + 9, int16_t(1));
  // Leaves the third channel of a four-channel device out of the smoothing; its words stay as the
  // callback and curves made them.
  if (n == 4) mask[2] = 0;
  return TsmSmoothTableMasked(descriptor, n == 4 ? 15 : 4, mask);
}

QsaStatus TsmFillInverseTablePlain(uint16_t* table, int g, icColorSpaceSignature pcs,
                                   icColorSpaceSignature deviceSpace, const TsmFillNode& node,
                                   const QsaChannelCurveRec* pcsCurves, const QsaChannelCurveRec* deviceCurves,
                                   const TsmFillProgress& progress) {
  return TsmFillInverseTable(table, g, pcs, deviceSpace, node, pcsCurves, deviceCurves, progress,
                             TsmInverseExtras{nullptr, nullptr, false});
}

QsaStatus TsmFillGamutTable(uint16_t* table, int g, icColorSpaceSignature pcs, const TsmFillNode& node,
                            const QsaChannelCurveRec* pcsCurves, const TsmFillProgress& progress) {
  if (!table) return kQsaMissingData;
  if (g < 1) return kQsaOk;
  if (!node.callback) return kQsaBadArgument;
  long index = 0;
  for (int u = 0; u < g; ++u)
    for (int v = 0; v < g; ++v) {
      QsaStatus status = Report(progress, double(g * u + v) / (double(g) * g));
      for (int w = 0; status == kQsaOk && w < g; ++w, ++index) {
        double lab[10] = {}, distance[10] = {};
        status = TsmInverseNodeColour(g, u, v, w, pcs, pcsCurves, lab);
        if (status == kQsaOk) status = node.callback(pcs, lab, kGray, distance, node.context);
        // Distances of 0 to 255 span the whole word range, so one unit of distance is 257 in the
        // table.
        if (status == kQsaOk) table[index] = QsaScaleToWord(distance[0], 0, 255);
      }
      if (status != kQsaOk) return status;
    }
  return kQsaOk;
}

QsaStatus TsmSmoothInverseTable(uint16_t* table, int g, icColorSpaceSignature deviceSpace, const double* weights) {
  double maxima[10];
  std::fill(maxima, maxima + 10, 65535.0);
  QsaLutSmoothSet set{table, weights, 3, QsaColorSpaceChannels(deviceSpace), int16_t(g), maxima};
  return QsaICCSmoothLutGrid(&set, 30);
}

QsaStatus TsmSmoothTableMasked(const TsmSmoothingDescriptor& d, int passes, const int16_t* mask) {
  const int dims = std::clamp<int>(d.dims, 1, 9), channels = std::clamp<int>(d.channels, 1, 10);
  long stride[9] = {};
  // Strides count nodes, not words: a 17-step grid in three dimensions gives 289, 17 and 1.
  for (int k = 0; k < dims; ++k) stride[k] = Power(d.grid, dims - k - 1);
  const long count = Power(d.grid, dims);
  for (int p = passes; p >= 1; --p)
    for (long node = 0; node < count; ++node) {
      const double k = d.weights[node];
      if (!(k > 0 || p > passes - 2)) continue;
      double sum[10] = {};
      int neighbours = 0;
      for (int dim = 0; dim < dims; ++dim) {
        const long coordinate = node / stride[dim] % d.grid;
        // A node on the border of a dimension takes no neighbours along it. Face nodes are thus
        // averaged within their face, and corner nodes have no neighbours and keep their values.
        if (coordinate <= 0 || coordinate >= d.grid - 1) continue;
        for (int c = 0; c < channels; ++c)
          sum[c] += d.table[(node - stride[dim]) * channels + c] + d.table[(node + stride[dim]) * channels + c];
        neighbours += 2;
      }
      if (neighbours == 0) continue;
      for (int c = 0; c < channels; ++c) {
        if (!mask[c]) continue;
        uint16_t& word = d.table[node * channels + c];
        // The weight sets how far the word moves towards the neighbours' mean: 1000 with a mean of
        // 2000 and weight 0.3 becomes 1300. Weight 1 takes the mean itself and weight 0 changes
        // nothing.
        const double x = word + (sum[c] / neighbours - word) * k;
        // Clamping comes before the cast so that the value fits a word; the added 0.5 rounds to
        // nearest.
        word = static_cast<uint16_t>(std::clamp(x, 0.0, d.maxima[c]) + 0.5);
      }
    }
  return kQsaOk;
}
