// Weight factors that turn a measured spectrum (36 values, 380 to 730 nm)
// into X, Y and Z: the illuminant and the colour-matching functions are
// brought to 1 nm over 360 to 780 nm, normalised so that a perfect white has
// Y = 100, and folded onto the measured wavelengths with Lagrange
// coefficients.
#pragma once

#include <cstdint>
#include <vector>

#include "metrics/ochra/measure_conditions.h"

namespace Norvane {
namespace Ochra {
namespace Internals {

class StandardFilter;

class Weightfactors {
 public:
  explicit Weightfactors(const KvMeasureConditions& conditions);

  // The weight table of axis 0 (X), 1 (Y) or 2 (Z); "Invalid Axis" else.
  const std::vector<float>& operator[](std::uint16_t axis) const;
  // The white point of the tables; 0 for any other axis.
  float GetFilterSum(std::uint16_t axis) const;
  float GetKFactor() const { return kFactor; }
  const std::vector<float>& GetIlluminationVector() const { return illuminationVector; }

 private:
  using Coefficients = std::vector<std::vector<float>>;

  void SetInstrumentData(const KvMeasureConditions& conditions);
  void SetObserver(ObserverType observer);
  void InterpolateIllumination(const KvMeasureConditions& conditions);
  std::vector<float> AdjustIlluminationVector(const StandardFilter& filter) const;
  std::vector<float> AdjustObserverVector(const StandardFilter& filter) const;
  static Coefficients GetLagrange2Coeff(int spacing, int offset);
  static Coefficients GetLagrange3Coeff(int spacing, int offset);
  void SetKFactor();
  void CalculateWeightfactors();
  void CalculateFilterSums();

  std::vector<float> illuminationVector;
  std::vector<float> observerVectors[3];
  float kFactor = 0;
  static constexpr std::uint16_t calcStart = 360;
  static constexpr std::uint16_t calcEnd = 780;
  std::vector<float> weightTables[3];
  std::uint16_t measCount = 0;
  std::uint16_t measStart = 0;
  std::uint16_t measStep = 0;
  float filterSums[3] = {};
  bool emission = false;
};

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
