#include "cmm/transform/light_tables.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "cmm/transform/table_blocks.h"

#include "colorlib/numeric/numeric_kernel.h"

namespace {

constexpr uint32_t kBlockWords = 1u << QsaLightTable::kBlockBits;
constexpr size_t kTableBytes = 65536 * sizeof(float);

// The words of a curve given as a table of n words e at the input words
// w = first .. first + count - 1: the word nearest to the interpolation
// between entries i and i + 1 at fraction r / 65535, where w (n - 1) =
// 65535 i + r, that is twice that interpolation, plus 65535, over 131070,
// stepped from word to word in whole numbers.
void StepTableWords(const std::vector<int64_t>& e, uint32_t first, uint32_t count, uint16_t* out) {
  const int64_t n = int64_t(e.size()), span = 131070;
  int64_t w = first;
  const int64_t end = int64_t(first) + count;
  while (w < end) {
    const int64_t i = std::min(w * (n - 1) / 65535, n - 2);
    // Segment i: the words with w (n - 1) below 65535 (i + 1), the last up to 65535.
    const int64_t stop = std::min(end, i + 2 == n ? 65536 : (65535 * (i + 1) + n - 2) / (n - 1));
    const int64_t slope = 2 * (e[size_t(i) + 1] - e[size_t(i)]);
    const int64_t at = 2 * e[size_t(i)] * 65535 + 65535 + slope * (w * (n - 1) - 65535 * i);
    // at = span q + rem and slope (n - 1) = span dq + drem, 0 <= rem, drem < span.
    int64_t q = at / span, rem = at % span, dq = slope * (n - 1) / span, drem = slope * (n - 1) % span;
    if (drem < 0) {
      drem += span;
      --dq;
    }
    for (; w < stop; ++w) {
      out[w - int64_t(first)] = uint16_t(std::clamp<int64_t>(q, 0, 65535));
      q += dq;
      rem += drem;
      if (rem >= span) {
        rem -= span;
        ++q;
      }
    }
  }
}

}  // namespace

QsaLightTable::QsaLightTable(const QsaCurveSet& curve, bool reversed)
    : reversed_(reversed), light_(static_cast<float*>(QsaTableBlockTake(kTableBytes))) {
  if (!light_) throw std::bad_alloc();
  curve_.active = curve.active;
  curve_.parametricType = curve.parametricType;
  curve_.entries[0] = curve.entries[0];
  values_.assign(curve.values, curve.values + curve.entries[0]);
  curve_.values = values_.data();
  // A table gives words when every entry is one.
  words_ = curve.parametricType == 0 && curve.entries[0] >= 2;
  for (size_t i = 0; words_ && i < values_.size(); ++i) {
    entries_.push_back(std::llround(values_[i] * 65535));
    words_ = std::fabs(double(entries_.back()) - values_[i] * 65535) <= 1e-6;
  }
  for (std::atomic<bool>& r : ready_) r.store(false, std::memory_order_relaxed);
}

QsaLightTable::~QsaLightTable() { QsaTableBlockGive(light_, kTableBytes); }

// A curve given as a table of words gives words: at each input word the
// word nearest to the interpolation between its entries, as ICC engines
// evaluate such a table (the exact interpolation lies up to half a word of
// linear light from theirs, up to 0.04 CIEDE2000 in the darkest saturated
// colours).  A function or a gamma is evaluated at the word.
float QsaLightTable::Evaluate(uint32_t w) const {
  const double x = w / 65535.0;
  const double v = reversed_ ? QsaClamp(QsaTrcEvaluate(&curve_, 1 - x), 0, 1) : QsaTrcEvaluate(&curve_, x);
  const bool table = curve_.parametricType == 0 && curve_.entries[0] >= 2;
  return float(table ? std::round(v * 65535) / 65535 : v);
}

// The light words of the block's input words from first on (reversed: the
// table read backwards).
void QsaLightTable::TableWords(uint32_t first, uint16_t* words) const {
  if (!reversed_) {
    StepTableWords(entries_, first, kBlockWords, words);
    return;
  }
  uint16_t backwards[kBlockWords];
  StepTableWords(entries_, 65535 - (first + kBlockWords - 1), kBlockWords, backwards);
  for (uint32_t k = 0; k < kBlockWords; ++k) words[k] = backwards[kBlockWords - 1 - k];
}

float QsaLightTable::Once(uint16_t w) const {
  if (!words_) return Evaluate(w);
  uint16_t word = 0;
  StepTableWords(entries_, reversed_ ? 65535u - w : w, 1, &word);
  return float(word) / 65535.0f;
}

void QsaLightTable::Fill(uint32_t block) const {
  const std::lock_guard<std::mutex> hold(filling_);
  if (ready_[block].load(std::memory_order_relaxed)) return;
  const uint32_t first = block << kBlockBits;
  float* light = light_ + first;
  if (words_) {
    uint16_t words[kBlockWords];
    TableWords(first, words);
    for (uint32_t k = 0; k < kBlockWords; ++k) light[k] = float(words[k]) / 65535.0f;
  } else {
    for (uint32_t k = 0; k < kBlockWords; ++k) light[k] = Evaluate(first + k);
  }
  ready_[block].store(true, std::memory_order_release);
}
