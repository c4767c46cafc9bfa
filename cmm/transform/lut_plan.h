#pragma once
// The forms of a table transform's tables that its pixel loops read,
// prepared once after the build: every 8-bit input value located in the
// grid, 16-bit tables as knots at every 16th word when that form holds
// them (the tables are then rewritten to it, so that every loop reads the
// same values), and 8-bit output tables as the code at every 64th word and
// the word where it steps, when each 64 words hold at most one step.
#include <cstdint>
#include <cstring>
#include <vector>

#include "cmm/transform/lut_transform.h"

// Where a 16-bit value lands in the grid along one input channel: the
// offset of its cell and its fraction of the cell.
struct QsaLutAxis {
  uint32_t offset;
  uint32_t fraction;
};

inline constexpr int kQsaKnotShift = 4;                       // a knot every 16 words
inline constexpr uint32_t kQsaKnots = (65536 >> kQsaKnotShift) + 1;  // the last one past 65535
inline constexpr int kQsaCodeBucketShift = 6;                 // 64 words a code bucket

// A table of 65536 entries in one of its forms.
enum QsaTableForm : int32_t {
  kQsaTableNone = 0,   // no table: the value itself
  kQsaTableKnots = 1,  // knots (16-bit values)
  kQsaTableCodes = 2,  // code buckets (8-bit values)
  kQsaTableFull = 3,   // the table itself
  kQsaTableNearest = 4,  // 8-bit values: the code nearest to the word
};

struct QsaLutPlan {
  // 8-bit sources: channel c's byte b at byteAxes[c * 256 + b].
  std::vector<QsaLutAxis> byteAxes;
  // 16-bit sources and destinations: the form of every channel's table
  // (one form for all channels of a side) and its knots, kQsaKnots a
  // channel (and one more entry for reading pairs).
  QsaTableForm inputForm = kQsaTableNone, outputForm = kQsaTableNone;
  std::vector<uint16_t> inputKnots, outputKnots;
  // 8-bit destinations in code form: per channel 1024 entries
  // (code << 16) + 0x10000 - step - start, step the word inside the bucket
  // from which the code is one higher (64: none) and start the bucket's
  // first word, so that the code of word r is (entry + r) >> 16.
  std::vector<uint32_t> outputCodes;
};

// Prepares the plan of a filled table transform (rewriting its 16-bit
// tables to their knot form where that form holds them); 21002 without
// memory.
QsaStatus QsaLutPreparePlan(QsaLutTransform* lut);
void QsaLutFreePlan(QsaLutTransform* lut);

// The value of word v in knot form.
inline uint32_t QsaKnotValue(const uint16_t* knots, uint32_t v) {
  uint32_t pair;  // the knots on either side, read at once
  std::memcpy(&pair, knots + (v >> kQsaKnotShift), sizeof pair);
  const int32_t a = int32_t(pair & 0xFFFF), b = int32_t(pair >> 16);
  return uint32_t(a + (((b - a) * int32_t(v & 15) + 8) >> kQsaKnotShift));
}
