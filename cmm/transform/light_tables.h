#pragma once
// The linear light of every 16-bit word of a tone curve, as the 16-bit
// transforms to Lab read it: a table of 65536 values filled by blocks of
// 64 words when a pixel first reaches a block, so that a transform set
// up for a few colours evaluates its curve at a few hundred words rather
// than at all of them (a gamma is a power function at every word).
// Filling is guarded: pixels of one transform may run on several threads.
// Without memory the constructor throws std::bad_alloc.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "cmm/world/icc_curves.h"

class QsaLightTable {
 public:
  static constexpr int kBlockBits = 6;
  static constexpr uint32_t kBlocks = 65536 >> kBlockBits;

  // Channel 0 of curve, read at word w (or, reversed, at 65535 - w, and
  // held to 0..1: a grey value counts ink); the curve's values are copied.
  QsaLightTable(const QsaCurveSet& curve, bool reversed);
  ~QsaLightTable();
  QsaLightTable(const QsaLightTable&) = delete;
  QsaLightTable& operator=(const QsaLightTable&) = delete;

  // The light of word w worked out alone (what At gives), the table left
  // as it is: for a few words far apart.
  float Once(uint16_t w) const;

  // The light of word w.
  float At(uint16_t w) const {
    const uint32_t block = uint32_t(w) >> kBlockBits;
    if (!ready_[block].load(std::memory_order_acquire)) Fill(block);
    return light_[w];
  }

 private:
  void Fill(uint32_t block) const;
  float Evaluate(uint32_t w) const;
  void TableWords(uint32_t first, uint16_t* words) const;

  QsaCurveSet curve_{};  // values_ below
  std::vector<double> values_;
  bool reversed_;
  // A table of words: the words of its entries.
  std::vector<int64_t> entries_;
  bool words_ = false;
  float* light_;  // a table block (table_blocks.h), kept for the next table when freed
  mutable std::atomic<bool> ready_[kBlocks];
  mutable std::mutex filling_;
};
