// The enumerations of the measure conditions and the illumination value
// shared by condition sets, the translator and the illuminant filters.
#pragma once

#include <cstdint>

namespace Norvane {
namespace Ochra {

// Type F needs an F number beside it to select a table, while F2, F7 and F11 stand on their own.
enum IlluminationType : std::int32_t {
  IlluminationUndefined = -1,
  IlluminationA = 0,
  IlluminationB = 1,
  IlluminationC = 2,
  IlluminationD75 = 3,
  IlluminationD65 = 4,
  IlluminationD55 = 5,
  IlluminationD50 = 6,
  IlluminationDxx = 7,
  IlluminationF2 = 8,
  IlluminationF7 = 9,
  IlluminationF11 = 10,
  IlluminationF = 11,
  IlluminationUserdefined = 12,
  IlluminationEmission = 13,
  // The CIE daylight components, used only to compute Dxx spectra.
  IlluminationDaylightS0 = 14,
  IlluminationDaylightS1 = 15,
  IlluminationDaylightS2 = 16
};

enum ObserverType : std::int32_t { ObserverUndefined = -1, TwoDegree = 0, TenDegree = 1 };

enum WhiteBaseType : std::int32_t { WhiteBaseUndefined = -1, Absolute = 0, Paper = 1, Automatic = 2 };

// DIN to SPI have built-in filter rows, and DensityUser reads the rows a host supplies. A
// DensityFilter starts as Undefined, so the first real standard differs from it and gets loaded.
enum DensityStandardType : std::int32_t {
  DensityStandardUndefined = -1,
  DIN = 0,
  DINNB = 1,
  ANSIA = 2,
  ANSIE = 3,
  ANSII = 4,
  ANSIT = 5,
  SPI = 6,
  DensityUser = 7
};

// Black to Yellow serve directly as indices into the four densities and the four filters, so their
// values and order must stay as they are.
enum DensityFilterMode : std::int32_t {
  DensityFilterUndefined = -1,
  FilterBlack = 0,
  FilterCyan = 1,
  FilterMagenta = 2,
  FilterYellow = 3,
  // Max and Auto are requests, not indices: Max means the spectral density at the solid's densest
  // wavelength in a dot area, and Auto has to be resolved to one of the four filters before
  // indexing.
  FilterMax = 4,
  FilterAuto = 5
};

// Keeps its gaps: 6 to 9 are not used, and "Undefined" is 0.
enum PhysicalFilterType : std::int32_t {
  PhysicalFilterUndefined = 0,
  PhysicalFilterNo = 1,
  PhysicalFilterPolarizer = 2,
  PhysicalFilterD65 = 3,
  PhysicalFilterUVCut = 4,
  PhysicalFilterLastSelectable = 5,
  PhysicalFilterCustom = 10,
  PhysicalFilterCalibrationCheck = 11,
  PhysicalFilterND0 = 12
};

namespace Internals {

// An illumination type with the two parameters some types need. The setters are independent:
// changing the type does not clear the number or the temperature.
class KvIllumination {
 public:
  KvIllumination() = default;
  explicit KvIllumination(IlluminationType type) : type(type) {}

  std::uint8_t GetFNumber() const { return fNumber; }
  void SetFNumber(std::uint8_t number) { fNumber = number; }
  std::int16_t GetDxxTemperature() const { return dxxTemperature; }
  void SetDxxTemperature(std::int16_t kelvin) { dxxTemperature = kelvin; }
  IlluminationType GetType() const { return type; }
  void SetType(IlluminationType value) { type = value; }

  // Compares the parameters even when the type does not use them, so two D50 values with different
  // F numbers are unequal.
  bool operator==(const KvIllumination& other) const {
    return fNumber == other.fNumber && dxxTemperature == other.dxxTemperature && type == other.type;
  }
  bool operator!=(const KvIllumination& other) const { return !(*this == other); }

 private:
  // Read for the table choice only when the type is F; the initial 0 selects no table and is
  // refused there.
  std::uint8_t fNumber = 0;
  // Signed 16 bits limit the temperature to 32767 kelvin.
  std::int16_t dxxTemperature = 0;
  IlluminationType type = IlluminationUndefined;
};

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
