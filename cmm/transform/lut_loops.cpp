// The pixel loops of a table transform: per pixel the input tables, a
// simplex interpolation in the grid (n + 1 nodes for n input channels) and
// the output tables, in integer arithmetic.  Three- and four-channel
// inputs get loops fixed at compile time that reuse the previous result
// for runs of equal pixels; every other pair goes through the general loop.
#include <cstring>
#include <utility>

#include "cmm/transform/lut_transform.h"

namespace {

template <typename T>
uint32_t InputValue(const QsaLutTransform* lut, const T* pixel, int c) {
  const uint32_t raw = pixel[c];
  if (lut->hasInputTables) return lut->inputTables[size_t(c) * lut->inputTableLength + raw];
  return sizeof(T) == 1 ? raw * 257 : raw;
}

template <typename T>
T OutputValue(const QsaLutTransform* lut, int o, uint32_t r) {
  if (lut->hasOutputTables) return static_cast<const T*>(lut->outputTables)[size_t(o) * 65536 + r];
  return sizeof(T) == 1 ? T(r >> 8) : T(r);
}

// One pixel through the grid; n and out are the channel counts.
template <typename T>
void InterpolatePixel(const QsaLutTransform* lut, const T* source, T* destination, int n, int out) {
  uint32_t fraction[kQsaLutMaxInputChannels] = {};
  int order[kQsaLutMaxInputChannels] = {};
  uint32_t base = 0;
  const uint32_t one = uint32_t(lut->fractionMask) + 1;
  for (int c = 0; c < n; ++c) {
    const uint32_t v = InputValue(lut, source, c);
    base += lut->nodeOffsets[c][v >> lut->cellShift];
    fraction[c] = v == 0xFFFF ? one : (v & lut->fractionMask);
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

// Three input channels: the tetrahedron of the cell picked by comparing
// the fractions directly.
template <typename T, int Out>
void InterpolateTetrahedral(const QsaLutTransform* lut, const T* source, T* destination) {
  const uint32_t one = uint32_t(lut->fractionMask) + 1;
  uint32_t f[3], step[3];
  uint32_t base = 0;
  for (int c = 0; c < 3; ++c) {
    const uint32_t v = InputValue(lut, source, c);
    base += lut->nodeOffsets[c][v >> lut->cellShift];
    f[c] = v == 0xFFFF ? one : (v & lut->fractionMask);
    step[c] = lut->nodeOffsets[c][1];
  }
  int a = 0, b = 1, c = 2;  // channels by falling fraction
  if (f[b] > f[a]) std::swap(a, b);
  if (f[c] > f[b]) std::swap(b, c);
  if (f[b] > f[a] || (f[b] == f[a] && b < a)) std::swap(a, b);
  const uint16_t* n0 = lut->grid + base;
  const uint16_t* n1 = n0 + step[a];
  const uint16_t* n2 = n1 + step[b];
  const uint16_t* n3 = n2 + step[c];
  const uint32_t w0 = one - f[a], w1 = f[a] - f[b], w2 = f[b] - f[c], w3 = f[c];
  for (int o = 0; o < Out; ++o)
    destination[o] = OutputValue<T>(lut, o, (w0 * n0[o] + w1 * n1[o] + w2 * n2[o] + w3 * n3[o]) >> lut->cellShift);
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
      if constexpr (N == 3) InterpolateTetrahedral<T, Out>(lut, previousIn, previousOut);
      else InterpolatePixel(lut, previousIn, previousOut, N, Out);
      std::memcpy(destination, previousOut, sizeof previousOut);
    }
    Report(s, i, &status);
  }
  return status;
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
    case 33: return FixedLoop<T, 3, 3>(lut, in, out, s);
    case 34: return FixedLoop<T, 3, 4>(lut, in, out, s);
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
