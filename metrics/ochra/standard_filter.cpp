/*
 * Fills spectral tables from three sources: a raw array, a user's spectrum, or the CIE daylight
 * components. For daylight, the temperature is checked, turned into M1 and M2, and used to mix the
 * S0, S1 and S2 tables from OchraFilter; the mix is then scaled to 100 at 560 nm.
 */
#include "metrics/ochra/standard_filter.h"

#include <algorithm>
#include <cmath>

#include "metrics/ochra/ochra_filter.h"
#include "metrics/ochra/spectrum.h"
#include "metrics/ochra/vocabulary.h"
#include "metrics/utilities/lexical_cast.h"

namespace Norvane {
namespace Ochra {
namespace Internals {

using Utilities::Tools::lexical_cast;

namespace {
constexpr long kDaylightMinimum = 4000;
constexpr long kDaylightMaximum = 25000;
}  // namespace

// Inside the initialisers the parameters hide the members of the same name, so the length comes
// from the arguments: 300 to 830 in steps of 5 gives 530 / 5 + 1 = 107 values. The array must hold
// at least that many.
StandardFilter::StandardFilter(std::uint16_t start, std::uint16_t end, std::uint16_t step, const float* values)
    : step(step), end(end), start(start), values(values, values + (end - start) / step + 1) {}

void StandardFilter::SetUserIllumination(const KvMeasureConditions& conditions) {
  NORVANE_BEGIN("Norvane::Ochra::Internals::StandardFilter::SetUserIllumination")
  *this = StandardFilter();
  // The filter is already empty here, so a missing spectrum or an unreadable entry does not leave
  // an old table behind.
  const KvSpectrum& spectrum = conditions.GetUserdefinedIllumination();
  const KvMeasureConditions& own = spectrum.GetMeasureConditions();
  const auto minimum = lexical_cast<std::uint16_t>(own.GetMeasureCondition(KeyWavelengthSpectrumMin));
  const auto maximum = lexical_cast<std::uint16_t>(own.GetMeasureCondition(KeyWavelengthSpectrumMax));
  const auto count = lexical_cast<std::uint16_t>(own.GetMeasureCondition(KeyNumberOfDataPointsSpectrum));
  start = minimum;
  end = maximum;
  step = static_cast<std::uint16_t>((maximum - minimum) / (count - 1));
  for (std::uint16_t i = 0; i < count && i < spectrum.GetSize(); ++i) values.push_back(spectrum[i]);
  NORVANE_END
}

void GetDaylightFactors(std::int16_t temperature, double& m1, double& m2) {
  // The choice of polynomial uses the corrected value: a nominal 6997 K becomes about 7000.9 and
  // takes the second one.
  const double t = temperature * 1.000556328233658;
  const double xD = t < 7000.0 ? -4.607e9 / (t * t * t) + 2967800.0 / (t * t) + 99.11 / t + 0.244063
                               : -2.0064e9 / (t * t * t) + 1901800.0 / (t * t) + 247.48 / t + 0.23704;
  const double yD = -3.0 * xD * xD + 2.87 * xD - 0.275;
  const double g = 1.0 / (0.2562 * xD + 0.0241 - 0.7341 * yD);
  // Adding 0.5 before the floor rounds to the nearest thousandth, for negative values too: at 6500
  // K about -294.65 becomes -294.15 and then -295, so M1 is -0.295.
  m1 = std::floor((5.9114 * yD - 1.7703 * xD - 1.3515) * g * 1000.0 + 0.5) * 0.001;
  m2 = std::floor((0.03 - 31.4424 * xD + 30.0717 * yD) * g * 1000.0 + 0.5) * 0.001;
}

void CheckDaylightTemperature(long kelvin, const std::string& text) {
  NORVANE_BEGIN("Norvane::Ochra::Internals::CheckDaylightTemperature")
  if (kelvin < kDaylightMinimum || kelvin > kDaylightMaximum)
    NORVANE_THROW(Utilities::Exceptions::InvalidArgumentException,
                  text + " is not a valid illuminationtype: the CIE daylight method covers 4000 K to 25000 K");
  NORVANE_END
}

void StandardFilter::SetDxxIllumination(const KvMeasureConditions& conditions) {
  NORVANE_BEGIN("Norvane::Ochra::Internals::StandardFilter::SetDxxIllumination")
  const std::int16_t temperature = conditions.GetIllumination().GetDxxTemperature();
  // This runs before any member is touched, so a refused temperature leaves the filter as it was.
  CheckDaylightTemperature(temperature, "Dxx " + lexical_cast<std::string>(temperature) + " K");
  double m1 = 0;
  double m2 = 0;
  GetDaylightFactors(temperature, m1, m2);

  const StandardFilter s0 = OchraFilter::GetIlluFilter(KvIllumination(IlluminationDaylightS0));
  const StandardFilter s1 = OchraFilter::GetIlluFilter(KvIllumination(IlluminationDaylightS1));
  const StandardFilter s2 = OchraFilter::GetIlluFilter(KvIllumination(IlluminationDaylightS2));
  // The loop below reads S1 and S2 by S0's length, so all three must lie on the same wavelength
  // grid.
  std::vector<double> spectrum(s0.values.size());
  for (std::size_t i = 0; i < spectrum.size(); ++i)
    spectrum[i] = s0.values[i] + m1 * s1.values[i] + m2 * s2.values[i];
  // With S0 starting at 300 nm in 5 nm steps this is (560 - 300) / 5 = 52.
  const std::size_t reference = s0.start > 560 ? 0 : (560 - s0.start) / s0.step;
  step = s0.step;
  start = s0.start;
  end = s0.end;
  values.resize(spectrum.size());
  for (std::size_t i = 0; i < spectrum.size(); ++i)
    values[i] = static_cast<float>(100.0 / spectrum[reference] * spectrum[i]);
  NORVANE_END
}

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
