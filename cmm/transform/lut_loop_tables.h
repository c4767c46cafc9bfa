#pragma once
// What the fixed loops of table transforms read, and their AVX2 form.
#include <cstdint>

#include "cmm/transform/lut_plan.h"
#include "cmm/transform/pixel_runs.h"

inline constexpr int kQsaAnyTableForm = -1;

// What the fixed loops read of a table transform and its plan, held apart
// so that stores into the pixels cannot make it be read again.
struct QsaLutLoopTables {
  const uint16_t* grid;
  uint32_t strides[4];
  uint32_t one, shift, mask;
  const uint32_t* nodeOffsets;  // nodeOffsets[c][g] at c * kQsaLutMaxGridPoints + g
  const QsaLutAxis* byteAxes;
  QsaTableForm inputForm, outputForm;
  const uint16_t *inputTables, *inputKnots;
  const void* outputTables;
  const uint16_t* outputKnots;
  const uint32_t* outputCodes;

  explicit QsaLutLoopTables(const QsaLutTransform* lut)
      : grid(lut->grid), strides{lut->nodeOffsets[0][1], lut->nodeOffsets[1][1], lut->nodeOffsets[2][1],
                                 lut->nodeOffsets[3][1]},
        one(uint32_t(lut->fractionMask) + 1), shift(lut->cellShift), mask(lut->fractionMask),
        nodeOffsets(lut->nodeOffsets[0]), byteAxes(lut->plan->byteAxes.data()), inputForm(lut->plan->inputForm),
        outputForm(lut->plan->outputForm), inputTables(lut->inputTables), inputKnots(lut->plan->inputKnots.data()),
        outputTables(lut->outputTables), outputKnots(lut->plan->outputKnots.data()),
        outputCodes(lut->plan->outputCodes.data()) {}

  // Where channel c's value v lands in the grid, its input table in the
  // form Form (kQsaAnyTableForm: the transform's own).
  template <int Form>
  QsaLutAxis Axis(int c, uint8_t v) const {
    return byteAxes[c * 256 + v];
  }

  template <int Form>
  QsaLutAxis Axis(int c, uint16_t v) const {
    uint32_t w = v;
    const int form = Form == kQsaAnyTableForm ? int(inputForm) : Form;
    if (form == kQsaTableKnots) w = QsaKnotValue(inputKnots + size_t(c) * (kQsaKnots + 1), v);
    else if (form == kQsaTableFull) w = inputTables[size_t(c) * 65536 + v];
    // nodeOffsets[c][g] is g times the channel's stride.
    return {(w >> shift) * strides[c], (w & mask) + uint32_t(w == 0xFFFF)};
  }

  // Channel o's value of the interpolated word r in the output form Form
  // (kQsaAnyTableForm: the transform's own, looked up at each value).
  template <int Form>
  uint8_t Output(int o, uint32_t r, uint8_t*) const {
    switch (Form == kQsaAnyTableForm ? int(outputForm) : Form) {
      case kQsaTableCodes: return uint8_t((outputCodes[size_t(o) * (65536 >> kQsaCodeBucketShift) + (r >> kQsaCodeBucketShift)] + r) >> 16);
      case kQsaTableFull: return static_cast<const uint8_t*>(outputTables)[size_t(o) * 65536 + r];
      case kQsaTableNearest: return QsaNearestCode(r);
      default: return uint8_t(r >> 8);
    }
  }

  template <int Form>
  uint16_t Output(int o, uint32_t r, uint16_t*) const {
    switch (Form == kQsaAnyTableForm ? int(outputForm) : Form) {
      case kQsaTableKnots: return uint16_t(QsaKnotValue(outputKnots + size_t(o) * (kQsaKnots + 1), r));
      case kQsaTableFull: return static_cast<const uint16_t*>(outputTables)[size_t(o) * 65536 + r];
      default: return uint16_t(r);
    }
  }
};


// Whether the eight-pixel AVX2 loop reads the tables' forms: not the full
// 65536-entry tables.
inline bool QsaLutAvx2Reads(const QsaLutLoopTables& t) {
  return t.inputForm != kQsaTableFull && t.outputForm != kQsaTableFull;
}

// The leading multiple of eight of n pixels eight at a time with AVX2,
// giving the pixels of the plain loop; returns how many were converted.
// Only for processors with AVX2 and tables it reads.
template <typename T>
using QsaLutAvx2Loop = int32_t (*)(const QsaLutLoopTables& t, const T* source, T* destination, int32_t n,
                                   QsaPixelSteps step);
// The loop for 3 or 4 input and output channels, null for other pairs.
template <typename T>
QsaLutAvx2Loop<T> QsaLutAvx2LoopFor(int inputs, int outputs);

// The exchanges of the sorting networks of three and four keys, each
// putting the larger of key[first] and key[second] first.
struct QsaKeyExchange {
  int first, second;
};
inline constexpr QsaKeyExchange kQsaSortThree[] = {{0, 1}, {1, 2}, {0, 1}};
inline constexpr QsaKeyExchange kQsaSortFour[] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}, {1, 2}};

template <int N>
constexpr const auto& QsaSortNetwork() {
  if constexpr (N == 3) return kQsaSortThree;
  else return kQsaSortFour;
}
