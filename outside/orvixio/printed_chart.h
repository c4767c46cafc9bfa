#pragma once
// The printed chart that the hand-held instrument and the scanning table
// measure: CMYK patches in strips of a fixed length, printed by a CMYK
// printer known from its characterisation data (device values and CIELAB
// measurements).  The printer model of the profile engine interpolates the
// data, so any patch the chart holds gets the colour that printer gives it.
// A seeded noise source adds the scatter of a real instrument.
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "framework/core/status.h"

struct QsaPrinterModel;

class PrintedChart {
 public:
  PrintedChart();
  ~PrintedChart();
  PrintedChart(const PrintedChart&) = delete;
  PrintedChart& operator=(const PrintedChart&) = delete;

  // Reads the printer's data and the chart's patches (the printer's own
  // patches when chartPath is empty).  20003 for a strip length below 1.
  QsaStatus Load(const std::string& printerPath, const std::string& chartPath, int stripLength);
  bool Loaded() const { return model_ != nullptr; }

  int PatchCount() const { return int(patches_.size()); }
  int StripLength() const { return stripLength_; }
  int StripCount() const { return (PatchCount() + stripLength_ - 1) / stripLength_; }
  // Patch index of position `position` in strip `strip`; -1 outside the chart.
  int PatchAt(int strip, int position) const;
  const double* PatchCmyk(int index) const { return patches_[index].cmyk; }

  // CIELAB (D50) of a CMYK colour (0..100 per ink) on this printer.
  QsaStatus PrinterLab(const double cmyk[4], double lab[3]) const;
  // CIELAB of a chart patch; the paper for an index outside the chart.
  QsaStatus PatchLab(int index, double lab[3]) const;

 private:
  struct Patch {
    double cmyk[4];
  };
  QsaStatus LoadPatches(const std::string& path);
  // The CMYK values of every patch of set become the chart's patches.
  QsaStatus TakePatches(const QsaMeasData* set);

  QsaMeasDataPtr device_;
  QsaMeasDataPtr lab_;
  QsaPrinterModel* model_ = nullptr;
  std::vector<Patch> patches_;
  int stripLength_ = 1;
};

// Instrument scatter: independent normal deviations of each CIELAB channel.
class MeasurementNoise {
 public:
  MeasurementNoise(uint32_t seed, double sigma) : generator_(seed), normal_(0.0, sigma), sigma_(sigma) {}
  void Apply(double lab[3]);

 private:
  std::mt19937 generator_;
  std::normal_distribution<double> normal_;
  double sigma_;
};
