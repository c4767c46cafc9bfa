// The pixel loops of a table transform: per pixel the input tables, a
// simplex interpolation in the grid (n + 1 nodes for n input channels) and
// the output tables, in integer arithmetic.  Three- and four-channel
// inputs get loops fixed at compile time that reuse the previous result
// for runs of equal pixels (the three-channel ones pick the tetrahedron by
// comparing fractions and locate 8-bit values once per long run); every
// other pair goes through the general loop.
#include <cstring>

#include "cmm/transform/lut_transform.h"

namespace {

// The 16-bit value of channel c holding raw.
template <typename T>
uint32_t ChannelWord(const QsaLutTransform* lut, int c, uint32_t raw) {
  if (lut->hasInputTables) return lut->inputTables[size_t(c) * lut->inputTableLength + raw];
  return sizeof(T) == 1 ? raw * 257 : raw;
}

template <typename T>
uint32_t InputValue(const QsaLutTransform* lut, const T* pixel, int c) {
  return ChannelWord<T>(lut, c, pixel[c]);
}

template <typename T>
T OutputValue(const QsaLutTransform* lut, int o, uint32_t r) {
  if (lut->hasOutputTables) return static_cast<const T*>(lut->outputTables)[size_t(o) * 65536 + r];
  return sizeof(T) == 1 ? T(r >> 8) : T(r);
}

// Where each value of one input channel lands in the grid: the offset of
// its cell and its fraction of the cell.
struct Axis {
  uint32_t offset;
  uint32_t fraction;
};

Axis Locate(const QsaLutTransform* lut, int c, uint32_t v) {
  const uint32_t one = uint32_t(lut->fractionMask) + 1;
  return {lut->nodeOffsets[c][v >> lut->cellShift], v == 0xFFFF ? one : (v & lut->fractionMask)};
}

// One pixel through the grid; n and out are the channel counts.
template <typename T>
void InterpolatePixel(const QsaLutTransform* lut, const T* source, T* destination, int n, int out) {
  uint32_t fraction[kQsaLutMaxInputChannels] = {};
  int order[kQsaLutMaxInputChannels] = {};
  uint32_t base = 0;
  const uint32_t one = uint32_t(lut->fractionMask) + 1;
  for (int c = 0; c < n; ++c) {
    const Axis axis = Locate(lut, c, InputValue(lut, source, c));
    base += axis.offset;
    fraction[c] = axis.fraction;
    // Largest fraction first; an equal fraction keeps the lower channel first.
    int at = c;
    while (at > 0 && fraction[order[at - 1]] < fraction[c]) {
      order[at] = order[at - 1];
      --at;
    }
    order[at] = c;
  }
  uint32_t acc[kQsaLutMaxInputChannels];
  const uint16_t* node = lut->grid + base;
  uint32_t weight = one - fraction[order[0]];
  for (int o = 0; o < out; ++o) acc[o] = weight * node[o];
  for (int k = 1; k <= n; ++k) {
    node += lut->nodeOffsets[order[k - 1]][1];
    weight = k < n ? fraction[order[k - 1]] - fraction[order[k]] : fraction[order[n - 1]];
    for (int o = 0; o < out; ++o) acc[o] += weight * node[o];
  }
  for (int o = 0; o < out; ++o) destination[o] = OutputValue<T>(lut, o, acc[o] >> lut->cellShift);
}

struct LoopState {
  int32_t count;
  int sourceStep, destinationStep;
  QsaLutProgressProc progress;
};

// The progress answer of pixel i; the first non-zero answer is kept.
void Report(const LoopState& s, int32_t i, QsaStatus* status) {
  if (!s.progress || (i & 1023)) return;
  const QsaStatus answer = s.progress(i, s.count);
  if (*status == kQsaOk) *status = answer;
}

template <typename T, int N, int Out>
QsaStatus FixedLoop(const QsaLutTransform* lut, const T* source, T* destination, const LoopState& s) {
  QsaStatus status = kQsaOk;
  T previousIn[N];
  T previousOut[Out];
  for (int32_t i = 0; i < s.count; ++i, source += s.sourceStep, destination += s.destinationStep) {
    if (i > 0 && std::memcmp(previousIn, source, sizeof previousIn) == 0) {
      std::memcpy(destination, previousOut, sizeof previousOut);
    } else {
      std::memcpy(previousIn, source, sizeof previousIn);
      InterpolatePixel(lut, previousIn, previousOut, N, Out);
      std::memcpy(destination, previousOut, sizeof previousOut);
    }
    Report(s, i, &status);
  }
  return status;
}

// The three input axes of a run, located pixel by pixel.
template <typename T>
struct DirectAxes {
  const QsaLutTransform* lut;
  Axis At(int c, T v) const { return Locate(lut, c, ChannelWord<T>(lut, c, v)); }
};

// The three input axes of a long run of 8-bit values, every value located
// once (256 per channel).
struct ByteAxes {
  Axis axis[3][256];
  explicit ByteAxes(const QsaLutTransform* lut) {
    for (int c = 0; c < 3; ++c)
      for (uint32_t b = 0; b < 256; ++b) axis[c][b] = Locate(lut, c, ChannelWord<uint8_t>(lut, c, b));
  }
  Axis At(int c, uint8_t v) const { return axis[c][v]; }
};

// Runs shorter than this locate 8-bit values pixel by pixel: filling the
// table would cost more than it saves (a single colour, a short row).
constexpr int32_t kByteAxesRun = 256;

// What the three-channel loops read of a table transform, held apart so
// that stores into 8-bit pixels cannot make it be read again.
template <typename T>
struct CubeGrid {
  const uint16_t* grid;
  const T* tables;
  uint32_t sx, sy, sz;
  int shift;
  explicit CubeGrid(const QsaLutTransform* lut)
      : grid(lut->grid), tables(static_cast<const T*>(lut->outputTables)), sx(lut->nodeOffsets[0][1]),
        sy(lut->nodeOffsets[1][1]), sz(lut->nodeOffsets[2][1]), shift(lut->cellShift) {}
};

// Three input channels: the tetrahedron of the cell picked by comparing
// the fractions (equal fractions put the lower channel first), the result
// as the first node plus the steps along the tetrahedron's edges (the
// same sum as the weighted nodes).
template <typename T, int Out, bool Tables, int Shift, typename Axes>
void Tetrahedral(const CubeGrid<T>& g, const Axes& axes, const T* source, T* destination) {
  const Axis x = axes.At(0, source[0]), y = axes.At(1, source[1]), z = axes.At(2, source[2]);
  const uint32_t sx = g.sx, sy = g.sy, sz = g.sz;
  uint32_t s1, s2, f0, f1, f2;  // offsets of nodes 1 and 2, falling fractions
  if (x.fraction >= y.fraction) {
    if (y.fraction >= z.fraction) s1 = sx, s2 = sx + sy, f0 = x.fraction, f1 = y.fraction, f2 = z.fraction;
    else if (x.fraction >= z.fraction) s1 = sx, s2 = sx + sz, f0 = x.fraction, f1 = z.fraction, f2 = y.fraction;
    else s1 = sz, s2 = sz + sx, f0 = z.fraction, f1 = x.fraction, f2 = y.fraction;
  } else {
    if (x.fraction >= z.fraction) s1 = sy, s2 = sy + sx, f0 = y.fraction, f1 = x.fraction, f2 = z.fraction;
    else if (y.fraction >= z.fraction) s1 = sy, s2 = sy + sz, f0 = y.fraction, f1 = z.fraction, f2 = x.fraction;
    else s1 = sz, s2 = sz + sy, f0 = z.fraction, f1 = y.fraction, f2 = x.fraction;
  }
  const uint16_t* n0 = g.grid + x.offset + y.offset + z.offset;
  const uint16_t *n1 = n0 + s1, *n2 = n0 + s2, *n3 = n0 + sx + sy + sz;
  const int shift = Shift ? Shift : g.shift;
  for (int o = 0; o < Out; ++o) {
    const uint32_t acc = (uint32_t(n0[o]) << shift) + (uint32_t(n1[o]) - n0[o]) * f0 +
                         (uint32_t(n2[o]) - n1[o]) * f1 + (uint32_t(n3[o]) - n2[o]) * f2;
    const uint32_t r = acc >> shift;
    if constexpr (Tables) destination[o] = g.tables[size_t(o) * 65536 + r];
    else destination[o] = sizeof(T) == 1 ? T(r >> 8) : T(r);
  }
}

template <typename T, int Out, bool Tables, int Shift, typename Axes>
QsaStatus TetrahedralLoop(const QsaLutTransform* lut, const Axes& axes, const T* source, T* destination,
                          const LoopState& s) {
  QsaStatus status = kQsaOk;
  const CubeGrid<T> grid(lut);
  T previousIn[3] = {}, previousOut[Out] = {};
  bool have = false;
  for (int32_t i = 0; i < s.count; ++i, source += s.sourceStep, destination += s.destinationStep) {
    if (!have || previousIn[0] != source[0] || previousIn[1] != source[1] || previousIn[2] != source[2]) {
      previousIn[0] = source[0], previousIn[1] = source[1], previousIn[2] = source[2];
      Tetrahedral<T, Out, Tables, Shift>(grid, axes, previousIn, previousOut);
      have = true;
    }
    for (int o = 0; o < Out; ++o) destination[o] = previousOut[o];
    if (s.progress) Report(s, i, &status);
  }
  return status;
}

template <typename T, int Out, bool Tables, int Shift>
QsaStatus LocatingLoop(const QsaLutTransform* lut, const T* source, T* destination, const LoopState& s) {
  if constexpr (sizeof(T) == 1)
    if (s.count >= kByteAxesRun)
      return TetrahedralLoop<T, Out, Tables, Shift>(lut, ByteAxes(lut), source, destination, s);
  return TetrahedralLoop<T, Out, Tables, Shift>(lut, DirectAxes<T>{lut}, source, destination, s);
}

template <typename T, int Out>
QsaStatus ThreeChannelLoop(const QsaLutTransform* lut, const T* source, T* destination, const LoopState& s) {
  constexpr int k33 = 11;  // the cell shift of 33-point grids, the default for three channels
  if (lut->cellShift == k33)
    return lut->hasOutputTables ? LocatingLoop<T, Out, true, k33>(lut, source, destination, s)
                                : LocatingLoop<T, Out, false, k33>(lut, source, destination, s);
  if (lut->hasOutputTables) return LocatingLoop<T, Out, true, 0>(lut, source, destination, s);
  return LocatingLoop<T, Out, false, 0>(lut, source, destination, s);
}

template <typename T>
QsaStatus GeneralLoop(const QsaLutTransform* lut, const T* source, T* destination, const LoopState& s) {
  QsaStatus status = kQsaOk;
  T in[kQsaLutMaxInputChannels];
  T out[kQsaLutMaxInputChannels];
  const size_t inBytes = sizeof(T) * size_t(lut->inputChannels), outBytes = sizeof(T) * size_t(lut->outputChannels);
  for (int32_t i = 0; i < s.count; ++i, source += s.sourceStep, destination += s.destinationStep) {
    std::memcpy(in, source, inBytes);  // the source may be the destination
    InterpolatePixel(lut, in, out, lut->inputChannels, lut->outputChannels);
    std::memcpy(destination, out, outBytes);
    Report(s, i, &status);
  }
  return status;
}

template <typename T>
QsaStatus SelectLoop(const QsaLutTransform* lut, const void* source, void* destination, const LoopState& s) {
  const auto* in = static_cast<const T*>(source);
  auto* out = static_cast<T*>(destination);
  const int pair = lut->inputChannels * 10 + lut->outputChannels;
  switch (pair) {
    case 33: return ThreeChannelLoop<T, 3>(lut, in, out, s);
    case 34: return ThreeChannelLoop<T, 4>(lut, in, out, s);
    case 43: return FixedLoop<T, 4, 3>(lut, in, out, s);
    case 44: return FixedLoop<T, 4, 4>(lut, in, out, s);
    case 46: return FixedLoop<T, 4, 6>(lut, in, out, s);
    default: return GeneralLoop<T>(lut, in, out, s);
  }
}

}  // namespace

QsaStatus QsaLutApply(const QsaLutTransform* lut, int32_t count, const void* source, void* destination,
                      int16_t sourceExtra, int16_t destinationExtra, QsaLutProgressProc progress) {
  if (!lut) return kQsaNullRecord;
  if (count <= 0) return kQsaOk;
  if (!source || !destination || sourceExtra < 0 || destinationExtra < 0) return kQsaBadArgument;
  const LoopState s{count, lut->inputChannels + sourceExtra, lut->outputChannels + destinationExtra, progress};
  if (lut->bytesPerChannel == 1) return SelectLoop<uint8_t>(lut, source, destination, s);
  return SelectLoop<uint16_t>(lut, source, destination, s);
}
