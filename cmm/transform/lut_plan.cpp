#include "cmm/transform/lut_plan.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// How far the knot form may lie from a 16-bit table: a few units of the
// 65535, far below what an 8-bit rendering of the value could show.
constexpr int32_t kKnotTolerance = 8;

void LocateBytes(const QsaLutTransform* lut, QsaLutPlan* plan) {
  plan->byteAxes.resize(size_t(lut->inputChannels) * 256);
  const uint32_t one = uint32_t(lut->fractionMask) + 1;
  for (int32_t c = 0; c < lut->inputChannels; ++c)
    for (uint32_t b = 0; b < 256; ++b) {
      const uint32_t v = lut->hasInputTables ? lut->inputTables[size_t(c) * 256 + b] : b * 257;
      plan->byteAxes[size_t(c) * 256 + b] = {lut->nodeOffsets[c][v >> lut->cellShift],
                                             v == 0xFFFF ? one : (v & lut->fractionMask)};
    }
}

bool IsIdentity(const uint16_t* table, int channels) {
  for (size_t i = 0; i < size_t(channels) * 65536; ++i)
    if (table[i] != (i & 0xFFFF)) return false;
  return true;
}

// Knots at every 16th word and one past the top, placed so that the last
// knot interval ends on the table's last value.
void MakeKnots(const uint16_t* table, uint16_t* knots) {
  for (uint32_t i = 0; i + 1 < kQsaKnots; ++i) knots[i] = table[i << kQsaKnotShift];
  const int32_t before = knots[kQsaKnots - 2], top = table[65535];
  knots[kQsaKnots - 1] = uint16_t(std::clamp(before + (top - before) * 16 / 15, 0, 65535));
  knots[kQsaKnots] = knots[kQsaKnots - 1];
}

bool KnotsHold(const uint16_t* table, const uint16_t* knots) {
  for (uint32_t v = 0; v < 65536; ++v)
    if (std::abs(int32_t(QsaKnotValue(knots, v)) - int32_t(table[v])) > kKnotTolerance) return false;
  return true;
}

// One form for the tables of one side: none, knots (the tables rewritten
// to them) or the tables themselves.
QsaTableForm WordForm(uint16_t* tables, int channels, std::vector<uint16_t>* knots) {
  if (IsIdentity(tables, channels)) return kQsaTableNone;
  knots->assign(size_t(channels) * (kQsaKnots + 1), 0);
  for (int c = 0; c < channels; ++c) {
    uint16_t* k = knots->data() + size_t(c) * (kQsaKnots + 1);
    MakeKnots(tables + size_t(c) * 65536, k);
    if (!KnotsHold(tables + size_t(c) * 65536, k)) {
      knots->clear();
      return kQsaTableFull;
    }
  }
  for (int c = 0; c < channels; ++c)
    for (uint32_t v = 0; v < 65536; ++v)
      tables[size_t(c) * 65536 + v] = uint16_t(QsaKnotValue(knots->data() + size_t(c) * (kQsaKnots + 1), v));
  return kQsaTableKnots;
}

// The code entry of one bucket of 64 words; false unless its bytes hold
// one code, or one code and from some word on the next.
bool CodeBucket(const uint8_t* table, uint32_t bucket, uint32_t* entry) {
  const uint32_t start = bucket << kQsaCodeBucketShift, size = 1u << kQsaCodeBucketShift;
  const uint32_t code = table[start];
  uint32_t step = size;
  for (uint32_t j = 1; j < size; ++j) {
    const uint32_t b = table[start + j];
    if (b == code + 1 && step == size) step = j;
    if (b != (j < step ? code : code + 1)) return false;
  }
  *entry = (code << 16) + 0x10000 - step - start;
  return true;
}

QsaTableForm ByteForm(const uint8_t* tables, int channels, std::vector<uint32_t>* codes) {
  bool identity = true;
  for (size_t i = 0; i < size_t(channels) * 65536 && identity; ++i) identity = tables[i] == QsaNearestCode(i & 0xFFFF);
  if (identity) return kQsaTableNearest;
  const uint32_t buckets = 65536 >> kQsaCodeBucketShift;
  codes->assign(size_t(channels) * buckets, 0);
  for (int c = 0; c < channels; ++c)
    for (uint32_t b = 0; b < buckets; ++b)
      if (!CodeBucket(tables + size_t(c) * 65536, b, &(*codes)[size_t(c) * buckets + b])) {
        codes->clear();
        return kQsaTableFull;
      }
  return kQsaTableCodes;
}

void PreparePlan(QsaLutTransform* lut, QsaLutPlan* plan) {
  if (lut->bytesPerChannel == 1) LocateBytes(lut, plan);
  else if (lut->hasInputTables) plan->inputForm = WordForm(lut->inputTables, lut->inputChannels, &plan->inputKnots);
  if (!lut->hasOutputTables) return;
  if (lut->bytesPerChannel == 1)
    plan->outputForm = ByteForm(static_cast<const uint8_t*>(lut->outputTables), lut->outputChannels, &plan->outputCodes);
  else
    plan->outputForm =
        WordForm(static_cast<uint16_t*>(lut->outputTables), lut->outputChannels, &plan->outputKnots);
}

}  // namespace

QsaStatus QsaLutPreparePlan(QsaLutTransform* lut) {
  if (!lut) return kQsaBadArgument;
  QsaLutFreePlan(lut);
  auto* plan = new (std::nothrow) QsaLutPlan;
  if (!plan) return kQsaOutOfMemory;
  try {
    PreparePlan(lut, plan);
  } catch (const std::bad_alloc&) {
    delete plan;
    return kQsaOutOfMemory;
  }
  lut->plan = plan;
  return kQsaOk;
}

void QsaLutFreePlan(QsaLutTransform* lut) {
  delete lut->plan;
  lut->plan = nullptr;
}
