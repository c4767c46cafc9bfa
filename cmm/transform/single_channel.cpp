/*
 * Replaces the conversion of 8-bit pixels with one input channel by a copy of ready output codes.
 * QsaSingleChannelNew sends 259 colours through ChainWords in one go, the 256 byte values and then
 * the 3 grid nodes; the first are rounded to codes, the last kept as words. QsaSingleChannelApply
 * reads only the codes, QsaSingleChannelFillGrid only the node words.
 */
#include "cmm/transform/single_channel.h"

#include <algorithm>
#include <new>
#include <vector>

#include "cmm/transform/matrix_shaper.h"
#include "cmm/transform/pixel_runs.h"
#include "colorlib/spaces/color_space_codes.h"

struct QsaSingleChannel {
  int outputs;
  uint8_t codes[256 * kQsaMaxChannels];  // outputs codes a value
  uint16_t nodes[3 * kQsaMaxChannels];   // the words at the 3 nodes of the smallest grid
};

namespace {

constexpr uint32_t kValues = 256, kNodes = 3;
// Even steps over the word range: the middle, 65535 / 2 = 32767.5, is rounded up.
constexpr uint16_t kNodeWords[kNodes] = {0, 32768, 65535};

}  // namespace

namespace {

void Lookup(const QsaSingleChannel& t, const uint8_t* in, uint8_t* out, int32_t n, QsaPixelSteps step) {
  for (int32_t i = 0; i < n; ++i, in += step.in, out += step.out) {
    // Rows are packed by the real number of outputs, not kQsaMaxChannels: with 4 outputs the codes
    // of value 10 start at 40.
    const uint8_t* codes = t.codes + size_t(in[0]) * size_t(t.outputs);
    for (int o = 0; o < t.outputs; ++o) out[o] = codes[o];
  }
}

// The words of every value, then of the nodes, kQsaMaxChannels a colour:
// a grey profile's to Lab as its 16-bit pixels take them (the matrix way,
// more exact than the chain's words of XYZ), any other through the chain.
QsaStatus ChainWords(const QsaColorWorld* world, uint16_t* words) {
  uint16_t in[kValues + kNodes];
  // Times 257 spreads a byte over the whole word range: 128 gives 32896 and 255 gives 65535.
  for (uint32_t v = 0; v < kValues + kNodes; ++v) in[v] = v < kValues ? uint16_t(v * 257) : kNodeWords[v - kValues];
  QsaMatrixShaper* shaper = nullptr;
  // Success with a null shaper means that the world has no matrix way, and the chain below takes
  // over.
  if (QsaStatus status = QsaMatrixShaperToLabNew(world, 2, &shaper)) return status;
  if (shaper) {
    uint16_t lab[3 * (kValues + kNodes)];
    QsaMatrixShaperLabWords(shaper, in, kValues + kNodes, lab);
    QsaMatrixShaperFree(shaper);
    for (uint32_t v = 0; v < kValues + kNodes; ++v) std::copy(lab + 3 * v, lab + 3 * v + 3, words + v * kQsaMaxChannels);
    return kQsaOk;
  }
  // The chain converts in place, so the single input goes into the first word of its colour's
  // kQsaMaxChannels.
  for (uint32_t v = 0; v < kValues + kNodes; ++v) words[v * kQsaMaxChannels] = in[v];
  return QsaICCMatchColors(world, words, kValues + kNodes, false);
}

}  // namespace

QsaStatus QsaSingleChannelNew(const QsaColorWorld* world, uint16_t bytes, QsaSingleChannel** out) {
  if (!out) return kQsaBadArgument;
  *out = nullptr;
  // A world of another form is no error: the caller gets kQsaOk and must look at *out.
  if (!world || bytes != 1 || QsaColorSpaceChannels(QsaICCGetWorldInputSpace(world)) != 1) return kQsaOk;
  const int outputs = QsaColorSpaceChannels(QsaICCGetWorldOutputSpace(world));
  if (outputs < 1 || outputs > kQsaMaxChannels) return kQsaOk;
  std::vector<uint16_t> words((kValues + kNodes) * kQsaMaxChannels, 0);
  if (QsaStatus status = ChainWords(world, words.data())) return status;
  auto* table = new (std::nothrow) QsaSingleChannel;
  if (!table) return kQsaOutOfMemory;
  table->outputs = outputs;
  for (uint32_t v = 0; v < kValues + kNodes; ++v)
    for (int o = 0; o < outputs; ++o) {
      const uint16_t word = words[v * kQsaMaxChannels + o];
      if (v < kValues) table->codes[v * outputs + o] = QsaNearestCode(word);
      else table->nodes[(v - kValues) * outputs + o] = word;
    }
  *out = table;
  return kQsaOk;
}

QsaStatus QsaSingleChannelFillGrid(const QsaSingleChannel* table, QsaLutTransform* lut) {
  if (!table || !lut || lut->inputChannels != 1 || lut->gridPoints != kNodes || lut->outputChannels != table->outputs)
    return kQsaBadArgument;
  // The shape check above keeps this copy of 3 * outputs words within the grid.
  std::copy(table->nodes, table->nodes + kNodes * table->outputs, lut->grid);
  // The nodes already hold the chain's final words, so a curve before or after the grid would be
  // applied on top of them.
  lut->hasInputTables = lut->hasOutputTables = 0;
  return kQsaOk;
}

void QsaSingleChannelFree(QsaSingleChannel* table) { delete table; }

QsaStatus QsaSingleChannelApply(const QsaSingleChannel* table, int32_t count, const void* source, void* destination,
                                int16_t sourceExtra, int16_t destinationExtra, QsaLutProgressProc progress) {
  if (!table) return kQsaNullRecord;
  if (count <= 0) return kQsaOk;
  if (!source || !destination || sourceExtra < 0 || destinationExtra < 0) return kQsaBadArgument;
  const QsaPixelSteps step{1 + sourceExtra, table->outputs + destinationExtra};
  return QsaRunPixelLoop<uint8_t>(*table, Lookup, count, source, destination, step, progress);
}
