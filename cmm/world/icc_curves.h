#pragma once
// Per-channel tone curves read from the curve parts of ICC tags (8- and
// 16-bit tables, 'curv' and 'para' elements) and their evaluation forwards
// and inverted.  Values are on 0..1.
#include <algorithm>
#include <cstdint>

#include "framework/core/status.h"

inline constexpr int kQsaCurveSetChannels = 10;

struct QsaCurveSet {
  uint32_t active;         // 0: every curve is an identity and the set is skipped
  int32_t parametricType;  // 0: tables; 1..5: ICC function type + 1
  uint16_t entries[kQsaCurveSetChannels];  // table entries, or parameter count
  double* values;          // QsaAllocMemory block, channel after channel
  // For inverting channel 0's rising table: at each of kQsaInverseSteps
  // equal steps over its range, the last entry not above that value
  // (QsaICCIndexInverse; null without one).
  uint16_t* inverseIndex;
};

inline constexpr int kQsaInverseSteps = 4096;

// A bounded view of a tag's data (host byte order).
struct QsaTagBytes {
  const uint8_t* data;
  uint32_t size;
  bool Has(uint64_t offset, uint64_t length) const { return offset <= size && length <= size - offset; }
  uint8_t U8(uint64_t offset) const { return data[offset]; }
  uint16_t U16(uint64_t offset) const;
  uint32_t U32(uint64_t offset) const;
};

// Parameter count of ICC parametric function type 0..4; 0 for others.
int QsaICCParametricParameterCount(int functionType);

// Builders.  Each does nothing when set->active is 0 on entry; entries per
// channel are preset by the caller for the table builders.  The tables are
// checked against the tag: 20003 when they do not fit, 21002 without memory.
QsaStatus QsaICCCurvesFrom8Bit(QsaTagBytes tag, uint64_t offset, int channels, QsaCurveSet* set);
QsaStatus QsaICCCurvesFrom16Bit(QsaTagBytes tag, uint64_t offset, int channels, QsaCurveSet* set);
QsaStatus QsaICCCurvesFromCurveTags(QsaTagBytes tag, uint64_t offset, int channels, QsaCurveSet* set);
void QsaICCReleaseCurveSet(QsaCurveSet* set);
// Indexes channel 0's table for QsaTrcInverse when it has three or more
// entries and never falls (otherwise nothing changes); 21002 without memory.
QsaStatus QsaICCIndexInverse(QsaCurveSet* set);

// ICC parametric function of type 0..4 with parameters g, a, b, c, d, e, f;
// x and the result limited to 0..1.  Returns 0.
QsaStatus QsaICCEvalParametricCurve(int16_t functionType, const double* parameters, double x, double* out);

// x limited to 0..1 on a table of n entries, interpolated (inline: the
// tables of every step are read at each node of a transform's grid).
inline double QsaCurveTableLookup(double x, int32_t n, const double* t) {
  if (n < 2) return n == 1 ? t[0] : x;
  const double p = std::min(1.0, std::max(0.0, x)) * (n - 1);
  const int32_t i = std::min(int32_t(p), n - 2);
  // The line from (i, t[i]) to (i + 1, t[i + 1]), an interval of 1.
  return t[i] + (t[i + 1] - t[i]) * (p - i);
}
double QsaCurveTableInverse(double y, int32_t n, const double* table);
// Channel i of a lookup-table set.
double QsaCurveSetEvaluate(const QsaCurveSet* set, int channel, double x);
// Channel 0 of a matrix or grey model's set, forwards and inverted.
double QsaTrcEvaluate(const QsaCurveSet* set, double x);
double QsaTrcInverse(const QsaCurveSet* set, double y);

// Where channel 0 of a matrix or grey model's set jumps up (at): on
// either side of it the last value below and the first at or past it that
// 8-bit codes and 16-bit words both hold, and what the curve gives there.
struct QsaCurveJump {
  double at, below, above;
  double low, high;
  uint32_t flatFoot;  // the curve stays flat below the jump
};
// Whether the curve is a rising parametric one of ICC type 3 or 4 whose
// line below d ends lower than its power segment starts at d, by more
// than a 16-bit word can tell; its jump then.
bool QsaTrcJump(const QsaCurveSet* set, QsaCurveJump* jump);
// Whether channel a of set x and channel b of set y hold the same curve.
bool QsaCurvesEqual(const QsaCurveSet* x, int a, const QsaCurveSet* y, int b);
