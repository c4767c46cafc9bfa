#pragma once
// A small in-test SDK: an option store over a list of instruments, a
// scanning table and the samples of the last measurement, bound into the
// device layer through its entry-point table.  Every call is logged.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "wizard/core/vx_orvixio.h"

struct FakeInstrument {
  std::string type;  // "Orvix0" .. or "OrvixDisplay"
  std::string serial;
  bool plugged = true;
};

struct FakeOrvixIO {
  std::vector<FakeInstrument> instruments;
  std::map<std::string, std::string> options;  // options of no instrument
  std::set<std::string> failingKeys;           // SetOption fails for these
  std::set<std::string> unsupportedModes;      // "MeasurementMode" texts the instrument ignores
  std::vector<std::string> calls;
  bool table = false;
  float position[2] = {0, 0};
  std::vector<std::vector<float>> rows;  // scanned rows: x1, y1, x2, y2
  std::vector<std::vector<float>> moves;
  int calibrateResult = 0;
  int calibrations = 0;
  int triggers = 0;
  int sampleCount = 1;
  bool keyPressed = false;
  float tristimulus[3] = {0, 0, 0};
  OrvixIOKeyCallback keyCallback = nullptr;

  const FakeInstrument* Current() const;
  // Spectrum of a sample: band b of sample i is (i + 1) / 100 + b / 1000.
  static float SampleBand(int sample, int band) { return (sample + 1) / 100.0f + band / 1000.0f; }
  size_t CountCalls(const std::string& prefix) const;
};

// A fresh fake, bound as the SDK.
FakeOrvixIO& InstallFakeOrvixIO();
FakeOrvixIO& Fake();
