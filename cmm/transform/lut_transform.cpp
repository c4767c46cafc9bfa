#include "cmm/transform/lut_transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "cmm/link/link_build.h"
#include "cmm/transform/lut_plan.h"
#include "colorlib/spaces/color_space_codes.h"
#include "cmm/transform/table_blocks.h"
#include "framework/core/memory.h"

namespace {

// k of gridPoints = 2^k + 1, or 0 when it is not of that form.
int GridBits(uint32_t gridPoints) {
  for (int k = 1; k <= 6; ++k)
    if (gridPoints == (1u << k) + 1) return k;
  return 0;
}

void SetGeometry(QsaLutTransform* lut, int k) {
  lut->cellShift = uint16_t(16 - k);
  lut->fractionMask = uint16_t((1u << (16 - k)) - 1);
  uint32_t stride = uint32_t(lut->outputChannels);
  for (int32_t c = lut->inputChannels - 1; c >= 0; --c) {
    for (uint32_t g = 0; g < lut->gridPoints; ++g) lut->nodeOffsets[c][g] = g * stride;
    stride *= lut->gridPoints;
  }
}

// The sizes of the three table blocks.
struct TableBytes {
  size_t input, output, grid;
  explicit TableBytes(const QsaLutTransform* lut) {
    const size_t wide = lut->bytesPerChannel > 2 ? lut->bytesPerChannel : 2;
    input = size_t(lut->inputChannels) * lut->inputTableLength * wide;
    output = size_t(lut->outputChannels) * 65536 * lut->bytesPerChannel;
    // The loops read a node's channels four at a time, past the last node's.
    grid = size_t(lut->outputChannels) * QsaLutTransformNodeCount(lut) * wide + 16;
  }
};

bool AllocateTables(QsaLutTransform* lut) {
  const TableBytes bytes(lut);
  lut->inputTables = static_cast<uint16_t*>(QsaTableBlockTake(bytes.input));
  lut->outputTables = QsaTableBlockTake(bytes.output);
  lut->grid = static_cast<uint16_t*>(QsaTableBlockTake(bytes.grid));
  return lut->inputTables && lut->outputTables && lut->grid;
}

// One pixel whose every channel holds value, at 1 or 2 bytes per channel.
void FillPixel(uint8_t* pixel, int channels, uint32_t value, uint32_t bytes) {
  for (int c = 0; c < channels; ++c) {
    if (bytes == 1) pixel[c] = uint8_t(value);
    else std::memcpy(pixel + 2 * c, &value, 2);  // little end of value: the word
  }
}

uint16_t WordAt(const uint8_t* pixel, int c) {
  uint16_t w;
  std::memcpy(&w, pixel + 2 * c, 2);
  return w;
}

// Pixels on which the mean error of an 8-bit table is measured.
constexpr size_t kBiasSamples = 4096;

// How far (in words) a table may lie from the chain where the chain is
// smooth over a grid cell: sixteen codes.  Tables of ordinary profiles lie
// within eight; a cell across a jump of the chain, or across a curve too
// steep for the grid, misses it by tens of codes, which no shift of the
// whole table serves.
constexpr int32_t kSmoothError = 16 * 257;

// The largest shift (in words) taken out: under half a code, so a word
// that lies on a code (a flat foot's end before a jump) keeps its code,
// and no code moves by more than one.
constexpr double kLargestShift = 128;

// The mean amount by which the table's output words (ramps: the 16-bit
// output tables) lie above the chain's, channel by channel, on a fixed
// spread of 8-bit pixels where the chain is smooth (kSmoothError), held
// within kLargestShift; samples whose table word is at either end of the
// range are left out.  False when the chain fails on one of them.
bool TableBias(const QsaLutTransform* lut, const QsaColorWorld* world, const uint16_t* ramps, double* bias) {
  const int32_t in = lut->inputChannels, out = std::min<int32_t>(lut->outputChannels, kQsaMaxChannels);
  const int32_t carried = std::min<int32_t>(in, QsaColorSpaceChannels(QsaICCGetWorldInputSpace(world)));
  std::vector<uint8_t> pixels(kBiasSamples * size_t(in));
  std::vector<uint16_t> exact(kBiasSamples * kQsaMaxChannels, 0);
  uint32_t state = 0x2545F491;
  for (size_t k = 0; k < kBiasSamples; ++k)
    for (int32_t c = 0; c < in; ++c) {
      state = state * 1664525u + 1013904223u;
      const uint8_t byte = uint8_t(state >> 24);
      pixels[k * size_t(in) + size_t(c)] = byte;
      if (c < carried) exact[k * kQsaMaxChannels + size_t(c)] = uint16_t(byte * 257);
    }
  if (QsaICCMatchColors(world, exact.data(), kBiasSamples, false)) return false;
  double sum[kQsaMaxChannels] = {}, count[kQsaMaxChannels] = {};
  for (size_t k = 0; k < kBiasSamples; ++k) {
    uint16_t grid[kQsaLutMaxInputChannels];
    QsaLutInterpolate(lut, &pixels[k * size_t(in)], grid);
    for (int32_t o = 0; o < out; ++o) {
      const int32_t table = ramps[size_t(o) * 65536 + grid[o]];
      const int32_t error = table - int32_t(exact[k * kQsaMaxChannels + size_t(o)]);
      if (table == 0 || table == 65535 || std::abs(error) > kSmoothError) continue;
      sum[o] += error;
      ++count[o];
    }
  }
  for (int32_t o = 0; o < lut->outputChannels; ++o)
    bias[o] = o < out && count[o] ? std::clamp(sum[o] / count[o], -kLargestShift, kLargestShift) : 0;
  return true;
}

// A block of the table store held for the time of a fill.
struct TableBlock {
  explicit TableBlock(size_t size) : bytes(size), data(QsaTableBlockTake(size)) {}
  ~TableBlock() { QsaTableBlockGive(data, bytes); }
  TableBlock(const TableBlock&) = delete;
  TableBlock& operator=(const TableBlock&) = delete;
  size_t bytes;
  void* data;
};

// The output tables from the world's output stage channel by channel
// (QsaICCStageRamps), when it works so; hasOutputTables is set.  With
// debias, 8-bit tables take out their mean error against the chain (see
// TableBias) before rounding to the nearest code.
bool OutputRamps(QsaLutTransform* lut, const QsaColorWorld* world, bool debias) {
  const size_t entries = size_t(lut->outputChannels) * 65536;
  if (lut->bytesPerChannel == 2) {
    if (!QsaICCStageRamps(world, false, static_cast<uint16_t*>(lut->outputTables))) return false;
  } else {
    const TableBlock block(entries * sizeof(uint16_t));  // every entry is written
    auto* const ramps = static_cast<uint16_t*>(block.data);
    if (!ramps || !QsaICCStageRamps(world, false, ramps)) return false;
    double bias[kQsaLutMaxInputChannels] = {};
    if (debias && !TableBias(lut, world, ramps, bias)) std::fill(std::begin(bias), std::end(bias), 0.0);
    auto* codes = static_cast<uint8_t*>(lut->outputTables);
    for (int32_t c = 0; c < lut->outputChannels; ++c) {
      // In 256ths of a word: the word less the bias, rounded, held to the range.
      const int32_t less = int32_t(std::lround(bias[c] * 256));
      const uint16_t* from = ramps + size_t(c) * 65536;
      uint8_t* to = codes + size_t(c) * 65536;
      for (uint32_t w = 0; w < 65536; ++w)
        to[w] = QsaNearestCode(uint32_t(std::clamp((int32_t(from[w]) * 256 - less + 128) >> 8, 0, 65535)));
    }
  }
  lut->hasOutputTables = 1;
  return true;
}

// Nodes per run of the chain's own procedures.
constexpr size_t kGridRun = 1024;

// The input words of the grid's nodes in order (the last input fastest),
// as the grid fill gives them: index g of n points is g * 65535 / (n - 1),
// rounded.
struct NodeWords {
  explicit NodeWords(const QsaLutTransform* lut) : channels(lut->inputChannels), points(lut->gridPoints) {
    for (uint32_t g = 0; g < points; ++g) levels[g] = uint16_t((g * 65535 + (points - 1) / 2) / (points - 1));
    for (int32_t c = 0; c < channels; ++c) words[c] = levels[0];
  }
  void Next() {
    for (int32_t c = channels - 1; c >= 0; --c) {
      if (++index[c] < points) {
        words[c] = levels[index[c]];
        return;
      }
      index[c] = 0;
      words[c] = levels[0];
    }
  }
  int32_t channels;
  uint32_t points;
  uint32_t index[kQsaLutMaxInputChannels] = {};
  uint16_t words[kQsaLutMaxInputChannels] = {};
  uint16_t levels[kQsaLutMaxGridPoints] = {};
};

// Every value of a stage's tables through the chain's own stage procedure,
// a run of them at a time: value v (as the word v * scale) on every one of
// channels channels; store(c, v, word) takes the results.
template <typename Store>
QsaStatus StageRuns(const QsaColorWorld* world, bool input, int32_t channels, uint32_t length, uint32_t scale,
                    Store store) {
  const uint32_t space = input ? QsaICCGetWorldInputSpace(world) : QsaICCGetWorldOutputSpace(world);
  const int32_t carried = std::min<int32_t>(channels, QsaColorSpaceChannels(space));
  std::vector<uint16_t> words(kGridRun * kQsaMaxChannels);
  for (uint32_t first = 0; first < length; first += kGridRun) {
    const uint32_t n = std::min<uint32_t>(kGridRun, length - first);
    std::fill(words.begin(), words.end(), 0);
    for (uint32_t k = 0; k < n; ++k)
      for (int32_t c = 0; c < carried; ++c) words[k * kQsaMaxChannels + c] = uint16_t((first + k) * scale);
    if (QsaStatus status = QsaICCMatchStageColors(world, words.data(), n, input)) return status;
    for (uint32_t k = 0; k < n; ++k)
      for (int32_t c = 0; c < channels; ++c) store(c, first + k, c < kQsaMaxChannels ? words[k * kQsaMaxChannels + c] : 0);
  }
  return kQsaOk;
}

}  // namespace

QsaStatus QsaLutTransformNew(int16_t inputChannels, int16_t outputChannels, uint16_t bytesPerChannel,
                             uint16_t gridPoints, QsaLutTransform** out) {
  if (!out) return kQsaBadArgument;
  *out = nullptr;
  const int k = GridBits(gridPoints);
  if (inputChannels < 1 || inputChannels > kQsaLutMaxInputChannels || outputChannels < 1 ||
      outputChannels > kQsaLutMaxInputChannels || (bytesPerChannel != 1 && bytesPerChannel != 2) || !k)
    return kQsaBadArgument;
  void* block = QsaAllocMemory(sizeof(QsaLutTransform));
  if (!block) return kQsaOutOfMemory;
  auto* lut = new (block) QsaLutTransform{};
  lut->inputTableLength = bytesPerChannel == 1 ? 256 : 65536;
  lut->outputTableLength = 65536;
  lut->gridPoints = gridPoints;
  lut->bytesPerChannel = bytesPerChannel;
  lut->inputChannels = inputChannels;
  lut->outputChannels = outputChannels;
  if (!AllocateTables(lut)) {
    QsaLutTransformFree(lut);
    return kQsaOutOfMemory;
  }
  SetGeometry(lut, k);
  *out = lut;
  return kQsaOk;
}

QsaStatus QsaLutTransformFree(QsaLutTransform* lut) {
  if (!lut) return kQsaNullRecord;
  QsaLutFreePlan(lut);
  const TableBytes bytes(lut);
  QsaTableBlockGive(lut->inputTables, bytes.input);
  QsaTableBlockGive(lut->outputTables, bytes.output);
  QsaTableBlockGive(lut->grid, bytes.grid);
  QsaFreeMemory(lut);
  return kQsaOk;
}

uint32_t QsaLutTransformDepth(const QsaLutTransform* lut) { return lut ? lut->bytesPerChannel : 0; }

QsaStatus QsaLutFillInputTables(QsaLutTransform* lut, QsaLutStageProc input, const QsaColorWorld* world) {
  if (!lut) return kQsaBadArgument;
  QsaLutFreePlan(lut);
  lut->hasInputTables = 0;
  // A stage that passes every word needs no table.
  if (!input || (input == QsaICCMatchInputStageProc && QsaICCStagePassesWords(world, true))) return kQsaOk;
  const auto bytes = int16_t(lut->bytesPerChannel);
  if (bytes == 2 && input == QsaICCMatchInputStageProc && QsaICCStageRamps(world, true, lut->inputTables)) {
    lut->hasInputTables = 1;
    return kQsaOk;
  }
  const auto storeInput = [lut](int32_t c, uint32_t v, uint16_t word) {
    lut->inputTables[size_t(c) * lut->inputTableLength + v] = word;
  };
  if (input == QsaICCMatchInputStageProc) {
    if (QsaStatus status = StageRuns(world, true, lut->inputChannels, lut->inputTableLength, bytes == 1 ? 257 : 1,
                                     storeInput))
      return status;
    lut->hasInputTables = 1;
    return kQsaOk;
  }
  uint8_t pixel[2 * kQsaLutMaxInputChannels] = {}, result[2 * kQsaLutMaxInputChannels] = {};
  for (uint32_t v = 0; v < lut->inputTableLength; ++v) {
    FillPixel(pixel, lut->inputChannels, v, lut->bytesPerChannel);
    if (QsaStatus status = input(pixel, result, world, bytes, 2)) return status;
    for (int32_t c = 0; c < lut->inputChannels; ++c) storeInput(c, v, WordAt(result, c));
  }
  lut->hasInputTables = 1;
  return kQsaOk;
}

QsaStatus QsaLutFillGrid(QsaLutTransform* lut, QsaLutGridProc grid, const QsaColorWorld* world) {
  if (!lut || !lut->grid || !grid) return kQsaNullRecord;
  QsaLutFreePlan(lut);
  // The chain's own procedures run each step once over a run of nodes;
  // any other procedure converts one node at a time.
  const bool run = grid == QsaICCMatchInnerProc || grid == QsaICCSingleMatchProc;
  const size_t nodes = QsaLutTransformNodeCount(lut), block = run ? kGridRun : 1;
  const size_t stride = run ? kQsaMaxChannels : kQsaLutMaxInputChannels;
  const int32_t in = lut->inputChannels, out = lut->outputChannels;
  std::vector<uint16_t> words(block * stride);
  uint16_t result[kQsaLutMaxInputChannels] = {};
  const uint16_t* results = run ? words.data() : result;
  NodeWords node(lut);
  uint16_t* entry = lut->grid;
  for (size_t first = 0; first < nodes; first += block) {
    const size_t n = std::min(block, nodes - first);
    std::fill(words.begin(), words.end(), 0);
    for (size_t k = 0; k < n; ++k, node.Next())
      for (int32_t c = 0; c < in; ++c) words[k * stride + size_t(c)] = node.words[c];
    QsaStatus status = run ? QsaICCMatchColors(world, words.data(), n, grid == QsaICCMatchInnerProc)
                           : grid(words.data(), result, world, 2);
    for (size_t k = 0; k < n; ++k, entry += out)
      for (int32_t o = 0; o < out; ++o) entry[o] = results[k * stride + size_t(o)];
    if (status) return status;
  }
  return kQsaOk;
}

namespace {

QsaStatus FillOutputTables(QsaLutTransform* lut, QsaLutStageProc output, const QsaColorWorld* world, bool debias) {
  if (!lut) return kQsaBadArgument;
  QsaLutFreePlan(lut);
  lut->hasOutputTables = 0;
  // A stage that passes every word needs no 16-bit table (8-bit pixels
  // take the nearest codes from theirs).
  if (!output || (output == QsaICCMatchOutputStageProc && lut->bytesPerChannel == 2 &&
                  QsaICCStagePassesWords(world, false)))
    return kQsaOk;
  auto* bytesOut = static_cast<uint8_t*>(lut->outputTables);
  auto* wordsOut = static_cast<uint16_t*>(lut->outputTables);
  // Words in, and for 8-bit pixels rounded to the nearest code here: the
  // high byte of the word would round the dark end down and the light end
  // up by up to half a code.
  const auto storeOutput = [&](int32_t c, uint32_t v, uint16_t word) {
    const size_t at = size_t(c) * 65536 + v;
    if (lut->bytesPerChannel == 1) bytesOut[at] = QsaNearestCode(word);
    else wordsOut[at] = word;
  };
  if (output == QsaICCMatchOutputStageProc) {
    // Codes of Lab or XYZ are the nearest ones, as the chain gives them.
    if (OutputRamps(lut, world, debias && !QsaColorSpaceIsCIE(QsaICCGetWorldOutputSpace(world)))) return kQsaOk;
    if (QsaStatus status = StageRuns(world, false, lut->outputChannels, 65536, 1, storeOutput)) return status;
    lut->hasOutputTables = 1;
    return kQsaOk;
  }
  uint8_t pixel[2 * kQsaLutMaxInputChannels] = {}, result[2 * kQsaLutMaxInputChannels] = {};
  for (uint32_t v = 0; v < 65536; ++v) {
    FillPixel(pixel, lut->outputChannels, v, 2);
    if (QsaStatus status = output(pixel, result, world, 2, 2)) return status;
    for (int32_t c = 0; c < lut->outputChannels; ++c) storeOutput(c, v, WordAt(result, c));
  }
  lut->hasOutputTables = 1;
  return kQsaOk;
}

}  // namespace

QsaStatus QsaLutFillOutputTables(QsaLutTransform* lut, QsaLutStageProc output, const QsaColorWorld* world) {
  return FillOutputTables(lut, output, world, false);
}

QsaStatus QsaLutBuild(QsaLutTransform* lut, QsaLutStageProc input, QsaLutGridProc grid, QsaLutStageProc output,
                      const QsaColorWorld* world) {
  return QsaLutBuildFromOptions(lut, QsaTransformOptions{}, input, grid, output, world);
}

QsaStatus QsaLutBuildFromOptions(QsaLutTransform* lut, QsaTransformOptions options, QsaLutStageProc input,
                                 QsaLutGridProc grid, QsaLutStageProc output, const QsaColorWorld* world) {
  if (QsaStatus status = QsaLutFillInputTables(lut, input, world)) return status;
  QsaStatus status = options.buildLinkLut
                         ? QsaICCBuildLinkLut(lut->grid, &options, int16_t(lut->inputChannels),
                                              int16_t(lut->outputChannels), int16_t(lut->gridPoints))
                         : QsaLutFillGrid(lut, grid, world);
  if (status) return status;
  // A table sampled from the chain's own stages is measured against it.
  const bool debias = !options.buildLinkLut && input == QsaICCMatchInputStageProc && grid == QsaICCMatchInnerProc;
  if ((status = FillOutputTables(lut, output, world, debias))) return status;
  return QsaLutPreparePlan(lut);
}
