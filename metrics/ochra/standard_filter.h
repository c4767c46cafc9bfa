// A spectral table: a wavelength range, a step and one value per
// wavelength.  Illuminants, observers, user-defined and daylight spectra
// are handed out in this form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Norvane {
namespace Ochra {

class KvMeasureConditions;

namespace Internals {

// The CIE factors M1 and M2 (to three decimals) of daylight of a
// correlated colour temperature, the temperature corrected for the revised
// second radiation constant.
void GetDaylightFactors(std::int16_t temperature, double& m1, double& m2);

// The CIE daylight method covers correlated colour temperatures from 4000 K
// to 25000 K: any other throws InvalidArgumentException naming the text
// it came from.
void CheckDaylightTemperature(long kelvin, const std::string& text);

class StandardFilter {
 public:
  StandardFilter() = default;
  StandardFilter(std::uint16_t start, std::uint16_t end, std::uint16_t step, const float* values);

  const std::vector<float>& GetValues() const { return values; }
  std::uint16_t GetStart() const { return start; }
  std::uint16_t GetEnd() const { return end; }
  std::uint16_t GetStep() const { return step; }
  bool IsEmpty() const { return values.empty(); }

  // The spectrum of the conditions' user-defined illumination, at the
  // wavelengths its own conditions give; NullPointerException without one.
  void SetUserIllumination(const KvMeasureConditions& conditions);
  // The CIE daylight spectrum for the conditions' Dxx temperature, from
  // the S0, S1 and S2 components, 100 at 560 nm; a temperature outside the
  // daylight method is refused as above.
  void SetDxxIllumination(const KvMeasureConditions& conditions);

 private:
  std::uint16_t step = 0;
  std::uint16_t end = 0;
  std::uint16_t start = 0;
  std::vector<float> values;
};

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
