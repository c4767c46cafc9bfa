// Dispatch from illuminations and observers to their CIE tables.
#include <cstddef>

#include "metrics/ochra/cie_tables.h"
#include "metrics/ochra/ochra_exception.h"
#include "metrics/ochra/ochra_filter.h"

namespace Norvane {
namespace Ochra {
namespace Internals {

namespace {

using namespace CieTables;

// The array length is deduced, so the end wavelength follows from the table itself: 91 values from
// 320 in steps of 5 end at 320 + 90 * 5 = 770. A table of another length needs no change here.
template <std::size_t N>
StandardFilter Table(std::uint16_t start, std::uint16_t step, const float (&values)[N]) {
  return StandardFilter(start, static_cast<std::uint16_t>(start + (N - 1) * step), step, values);
}

// F1 to F12 in order, so that an F number selects its table.
const float* const kFluorescent[12] = {FluorescentF1, FluorescentF2,  FluorescentF3,  FluorescentF4,
                                       FluorescentF5, FluorescentF6,  FluorescentF7,  FluorescentF8,
                                       FluorescentF9, FluorescentF10, FluorescentF11, FluorescentF12};

// number must be 1 to 12 and is not checked here. The range is written out because the pointer
// array no longer carries the table lengths; 81 values in steps of 5 run from 380 to 780.
StandardFilter Fluorescent(int number) { return StandardFilter(380, 780, 5, kFluorescent[number - 1]); }

}  // namespace

// F2, F7 and F11 have types of their own but share their tables with type F and the same number.
// Dxx, Userdefined and Emission have no table and end in the exception.
StandardFilter OchraFilter::GetIlluFilter(const KvIllumination& illumination) {
  NORVANE_BEGIN("Norvane::Ochra::Internals::OchraFilter::GetIlluFilter")
  switch (illumination.GetType()) {
    case IlluminationA: return Table(300, 1, IlluminantA);
    case IlluminationB: return Table(320, 5, IlluminantB);
    case IlluminationC: return Table(300, 5, IlluminantC);
    case IlluminationD75: return Table(300, 5, IlluminantD75);
    case IlluminationD65: return Table(300, 1, IlluminantD65);
    case IlluminationD55: return Table(300, 5, IlluminantD55);
    case IlluminationD50: return Table(300, 5, IlluminantD50);
    case IlluminationF2: return Fluorescent(2);
    case IlluminationF7: return Fluorescent(7);
    case IlluminationF11: return Fluorescent(11);
    case IlluminationF:
      // An F number without a table would give an empty filter whose step
      // of 0 the weight factors divide by: refuse it here.
      if (illumination.GetFNumber() >= 1 && illumination.GetFNumber() <= 12)
        return Fluorescent(illumination.GetFNumber());
      // A number outside 1 to 12 leaves the switch and reaches the throw below.
      break;
    case IlluminationDaylightS0: return Table(300, 5, DaylightS0);
    case IlluminationDaylightS1: return Table(300, 5, DaylightS1);
    case IlluminationDaylightS2: return Table(300, 5, DaylightS2);
    default: break;
  }
  NORVANE_THROW(OchraException, "Unsupported Illumination type");
  NORVANE_END
}

// Components 0, 1 and 2 select X, Y and Z. Any other component gives a default-constructed filter,
// not an exception, so callers have to keep to that range.
StandardFilter OchraFilter::GetObserverFilter(ObserverType observer, std::uint16_t component) {
  NORVANE_BEGIN("Norvane::Ochra::Internals::OchraFilter::GetObserverFilter")
  if (observer != TwoDegree && observer != TenDegree) NORVANE_THROW(OchraException, "Unsupported Observer type");
  // With other observers already refused, false can only mean the ten degree observer.
  const bool two = observer == TwoDegree;
  switch (component) {
    case 0: return two ? Table(360, 1, Observer2X) : Table(360, 1, Observer10X);
    case 1: return two ? Table(360, 1, Observer2Y) : Table(360, 1, Observer10Y);
    // The Z tables are shorter than X and Y, so these filters end at 650 and 560 nm, not at 830.
    case 2: return two ? Table(360, 1, Observer2Z) : Table(360, 1, Observer10Z);
    default: return StandardFilter();
  }
  NORVANE_END
}

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
