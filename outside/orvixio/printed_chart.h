#pragma once
// The printed chart that the hand-held instrument and the scanning table
// measure: CMYK patches in strips of a fixed length, printed by the
// simulated offset press (outside/press), whose reflectance spectra the
// instruments read.  A seeded noise source adds the scatter of a real
// instrument.
#include <random>
#include <string>
#include <vector>

#include "framework/core/status.h"
#include "outside/press/press_model.h"

class PrintedChart {
 public:
  // Reads the press (a parameter file as the press's fit script writes it;
  // the built-in press fitted to FOGRA39L when pressPath is empty) and the
  // chart's patches (the CMYK values of a measurement file; FOGRA39L's
  // own when chartPath is empty).  20003 for a strip length below 1; a
  // failed load leaves the chart as it was.
  QsaStatus Load(const std::string& pressPath, const std::string& chartPath, int stripLength);
  bool Loaded() const { return loaded_; }

  int PatchCount() const { return int(patches_.size()); }
  int StripLength() const { return stripLength_; }
  int StripCount() const { return (PatchCount() + stripLength_ - 1) / stripLength_; }
  // Patch index of position `position` in strip `strip`; -1 outside the chart.
  int PatchAt(int strip, int position) const;
  const double* PatchCmyk(int index) const { return patches_[index].cmyk; }

  // The reflectance of a chart patch; the paper's for an index outside the chart.
  PressSpectrum PatchReflectance(int index) const;
  // CIELAB (D50) of a CMYK colour (0..100 per ink) on this press, and of a
  // chart patch (the paper outside the chart), as the instrument sees them
  // without scatter.
  void PrinterLab(const double cmyk[4], double lab[3]) const;
  void PatchLab(int index, double lab[3]) const;

 private:
  struct Patch {
    double cmyk[4];
  };
  static QsaStatus ReadPatches(const std::string& path, std::vector<Patch>* patches);

  PressModel press_ = PressModel::Fogra39L();
  std::vector<Patch> patches_;
  int stripLength_ = 1;
  bool loaded_ = false;
};

// The chart's patches by default: those of FOGRA39L (Debian's free ICC
// profile data).
const char* OrvixIODefaultChartFile();

// Instrument scatter: independent normal deviations of each CIELAB
// channel, carried into the reading's spectrum as a smooth change.
class MeasurementNoise {
 public:
  MeasurementNoise(uint32_t seed, double sigma) : generator_(seed), normal_(0.0, sigma), sigma_(sigma) {}
  void Apply(double lab[3]);
  void Apply(PressSpectrum* reflectance);

 private:
  std::mt19937 generator_;
  std::normal_distribution<double> normal_;
  double sigma_;
};
