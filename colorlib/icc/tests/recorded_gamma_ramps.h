#pragma once
// A virtual video card for the ramp tests: one recorded ramp per screen,
// a log of the writes, and switches for failing or lying drivers.
#include <cstring>
#include <vector>

#include "framework/platform/gamma_ramps.h"

class RecordedGammaRamps : public QsaGammaRamps {
 public:
  static constexpr int kEntries = 3 * 256;
  std::vector<std::vector<uint16_t>> writes;
  uint16_t current[kEntries] = {};
  bool readFails = false;
  bool writeFails = false;        // rejects and keeps the old ramp
  bool writeReportsFailure = false;  // takes the ramp but reports failure
  int failWritesFrom = -1;        // writes from this index on fail

  RecordedGammaRamps() { previous_ = QsaInstallGammaRamps(this); }
  ~RecordedGammaRamps() override { QsaInstallGammaRamps(previous_); }

  QsaStatus Read(int, uint16_t* ramp) override {
    if (readFails) return -31;
    std::memcpy(ramp, current, sizeof current);
    return 0;
  }
  QsaStatus Write(int, const uint16_t* ramp) override {
    writes.emplace_back(ramp, ramp + kEntries);
    const bool fails = writeFails || (failWritesFrom >= 0 && int(writes.size()) > failWritesFrom);
    if (fails) return -31;
    std::memcpy(current, ramp, sizeof current);
    return writeReportsFailure ? -31 : 0;
  }

 private:
  QsaGammaRamps* previous_;
};
