/*
 * Turns condition texts into enumeration values and back, with one constant table per enumeration
 * so that both directions share the same rows. Find searches a table by text and Name by value,
 * and the macros below wrap Find and Listed into the simple getters and validators. Illuminations
 * need more: GetIllumination tries its table first, then parses an F number or a daylight
 * temperature through NumberAfter. The translator holds no state, so KvMeasureConditions simply
 * creates one for each read or write by key.
 */
#include "metrics/ochra/measure_condition_translator.h"

#include <cstdint>
#include <cstring>

#include "metrics/ochra/ochra_exception.h"
#include "metrics/ochra/standard_filter.h"
#include "metrics/ochra/vocabulary.h"
#include "metrics/utilities/lexical_cast.h"

namespace Norvane {
namespace Ochra {
namespace Internals {

namespace {

using Utilities::Exceptions::InvalidArgumentException;
using Utilities::Tools::lexical_cast;

// Pairs a vocabulary text with its value. The text points at a string literal, so the tables own
// nothing.
template <class E>
struct Entry {
  const char* text;
  E value;
};

// An enumerator without a row can't be reached from any text, and ToString gives "Undefined" for
// it, so extend the table together with the enumeration.
const Entry<WhiteBaseType> kWhiteBases[] = {
    {"Absolute", Absolute}, {"Paper", Paper}, {"Automatic", Automatic}, {"Undefined", WhiteBaseUndefined}};
const Entry<ObserverType> kObservers[] = {
    {"TwoDegree", TwoDegree}, {"TenDegree", TenDegree}, {"Undefined", ObserverUndefined}};
const Entry<DensityStandardType> kDensityStandards[] = {
    {"DIN", DIN},   {"DINNB", DINNB}, {"ANSIA", ANSIA},       {"ANSIE", ANSIE},
    {"ANSII", ANSII}, {"ANSIT", ANSIT}, {"SPI", SPI}, {"User", DensityUser},
    {"Undefined", DensityStandardUndefined}};
const Entry<DensityFilterMode> kDensityFilterModes[] = {
    {"Black", FilterBlack}, {"Cyan", FilterCyan}, {"Magenta", FilterMagenta}, {"Yellow", FilterYellow},
    {"Max", FilterMax},     {"Auto", FilterAuto}, {"Undefined", DensityFilterUndefined}};
const Entry<PhysicalFilterType> kPhysicalFilters[] = {
    {"Undefined", PhysicalFilterUndefined},
    {"No", PhysicalFilterNo},
    {"Polarizer", PhysicalFilterPolarizer},
    {"D65", PhysicalFilterD65},
    {"UVCut", PhysicalFilterUVCut},
    {"LastSelectable", PhysicalFilterLastSelectable},
    {"Custom", PhysicalFilterCustom},
    {"CalibrationCheck", PhysicalFilterCalibrationCheck},
    {"ND0", PhysicalFilterND0}};
// Illuminations whose text alone names them.
const Entry<IlluminationType> kNamedIlluminations[] = {
    {"A", IlluminationA},     {"B", IlluminationB},     {"C", IlluminationC},
    {"D75", IlluminationD75}, {"D65", IlluminationD65}, {"D55", IlluminationD55},
    {"D50", IlluminationD50}, {"F2", IlluminationF2},   {"F7", IlluminationF7},
    {"F11", IlluminationF11}, {"Undefined", IlluminationUndefined},
    {"Userdefined", IlluminationUserdefined}, {"Emission", IlluminationEmission}};

// Shared by GetIllumination and ToString, so a text such as "Dxx, Temperature:5000" is written
// exactly as it is read.
const char kDxxPrefix[] = "Dxx, Temperature:";
// The check against these two bounds also catches the -1 of NumberAfter, so "F", "Fx", "F0" and
// "F13" all fail in one test.
constexpr long kFirstFluorescent = 1;
constexpr long kLastFluorescent = 12;

// Matches the whole text, case included. On a miss value is left untouched, so callers must test
// the result before they read it.
template <class E, std::size_t N>
bool Find(const Entry<E> (&table)[N], const std::string& text, E& value) {
  for (const Entry<E>& entry : table) {
    if (text == entry.text) {
      value = entry.value;
      return true;
    }
  }
  return false;
}

// The first row with the value wins, so if two texts ever shared a value, the earlier one would be
// written.
template <class E, std::size_t N>
std::string Name(const Entry<E> (&table)[N], E value, const char* fallback) {
  for (const Entry<E>& entry : table) {
    if (entry.value == value) return entry.text;
  }
  return fallback;
}

// Walks a vocabulary list up to and including its "Undefined".
bool Listed(const char* const* list, const std::string& text) {
  for (;; ++list) {
    // Comparing before the stop test is what lets "Undefined" itself pass. The list must contain
    // that entry, since nothing else ends the loop for an unknown text.
    if (text == *list) return true;
    if (std::strcmp(*list, Undefined) == 0) return false;
  }
}

// The decimal number that fills the text from position from on, written as
// it reads back (no leading zero); -1 when anything else stands there (a
// sign, a blank, nothing) or when it has more digits than any permitted
// value.
long NumberAfter(const std::string& text, std::size_t from) {
  // Six digits keep the value at 999999 or less, which fits even a 32-bit long, so the loop can't
  // overflow. The position is tested first because the subtraction is unsigned and would wrap for
  // a position past the end.
  constexpr std::size_t kMaxDigits = 6;
  if (from >= text.size() || text.size() - from > kMaxDigits) return -1;
  // "F05" is refused because it would be written back as "F5". A lone "0" passes and gives 0,
  // which leaves the range to the caller.
  if (text[from] == '0' && text.size() - from > 1) return -1;
  long value = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

// Generates a getter that looks the text up and throws with the offending text in front of the
// message: GetObserver returns TenDegree for "TenDegree", but "tendegree" throws "tendegree is not
// a valid observertype". The value is returned only after Find has set it.
#define NORVANE_TRANSLATE(Operation, Table, Type, Rejection)                                    \
  Type MeasureConditionTranslator::Operation(const std::string& text) const {                   \
    NORVANE_BEGIN("Norvane::Ochra::Internals::MeasureConditionTranslator::" #Operation)         \
    Type value;                                                                                 \
    if (!Find(Table, text, value)) NORVANE_THROW(OchraException, text + Rejection);             \
    return value;                                                                               \
    NORVANE_END                                                                                 \
  }

NORVANE_TRANSLATE(GetWhiteBase, kWhiteBases, WhiteBaseType, " is not a valid whitespacetype")
NORVANE_TRANSLATE(GetObserver, kObservers, ObserverType, " is not a valid observertype")
NORVANE_TRANSLATE(GetDensityStandard, kDensityStandards, DensityStandardType,
                  " is not a valid density standard type")
NORVANE_TRANSLATE(GetDensityFilterMode, kDensityFilterModes, DensityFilterMode,
                  " is not a valid density filter mode")
NORVANE_TRANSLATE(GetPhysicalFilter, kPhysicalFilters, PhysicalFilterType, " is not a valid whitespacetype")
#undef NORVANE_TRANSLATE

#define NORVANE_VALIDATE(Operation, List, Rejection)                                    \
  std::string MeasureConditionTranslator::Operation(const std::string& text) const {    \
    NORVANE_BEGIN("Norvane::Ochra::Internals::MeasureConditionTranslator::" #Operation) \
    if (!Listed(List, text)) NORVANE_THROW(OchraException, text + Rejection);           \
    return text;                                                                        \
    NORVANE_END                                                                         \
  }

NORVANE_VALIDATE(GetRelativeOrAbsoluteVector, AbsoluteOrDeltaVectorList,
                 " is not valid for absolute or relative vectors")
NORVANE_VALIDATE(GetColorSpace, TypeList, " is not a valid color space")
NORVANE_VALIDATE(GetDeltaEFormula, DeltaEFormulaList, " is not a valid delta E formula")
#undef NORVANE_VALIDATE

KvIllumination MeasureConditionTranslator::GetIllumination(const std::string& text) const {
  NORVANE_BEGIN("Norvane::Ochra::Internals::MeasureConditionTranslator::GetIllumination")
  IlluminationType type;
  // The table has to come first. "F2", "F7" and "F11" have enumerators of their own and would
  // otherwise become IlluminationF with a number, and "D65" would be thrown out by the D branch
  // for lacking the prefix.
  if (Find(kNamedIlluminations, text, type)) return KvIllumination(type);
  if (!text.empty() && text[0] == 'F') {
    const long number = NumberAfter(text, 1);
    if (number < kFirstFluorescent || number > kLastFluorescent)
      NORVANE_THROW(InvalidArgumentException,
                    text + " is not a valid illuminationtype: the F series runs from F1 to F12");
    // The number is between 1 and 12 here, so the narrowing to uint8_t loses nothing.
    KvIllumination illumination(IlluminationF);
    illumination.SetFNumber(static_cast<std::uint8_t>(number));
    return illumination;
  }
  if (!text.empty() && text[0] == 'D') {
    if (text.compare(0, std::strlen(kDxxPrefix), kDxxPrefix) != 0)
      NORVANE_THROW(InvalidArgumentException,
                    text + " is not a valid illuminationtype: a daylight illumination reads \"" + kDxxPrefix +
                        "\" and its temperature in kelvin");
    // The prefix is 17 characters long, so "Dxx, Temperature:5000" is read from position 17 and
    // gives 5000.
    const long kelvin = NumberAfter(text, std::strlen(kDxxPrefix));
    // Must stay ahead of the int16_t cast: NumberAfter can return up to 999999, while int16_t ends
    // at 32767. A malformed number arrives here as -1.
    CheckDaylightTemperature(kelvin, text);
    KvIllumination illumination(IlluminationDxx);
    illumination.SetDxxTemperature(static_cast<std::int16_t>(kelvin));
    return illumination;
  }
  // Reached by the empty text and by unknown texts that start with neither F nor D.
  NORVANE_THROW(OchraException, text + " is not a valid illuminationtype");
  NORVANE_END
}

std::string MeasureConditionTranslator::ToString(WhiteBaseType value) const {
  return Name(kWhiteBases, value, Undefined);
}
std::string MeasureConditionTranslator::ToString(ObserverType value) const {
  return Name(kObservers, value, Undefined);
}
std::string MeasureConditionTranslator::ToString(DensityStandardType value) const {
  return Name(kDensityStandards, value, Undefined);
}
std::string MeasureConditionTranslator::ToString(DensityFilterMode value) const {
  return Name(kDensityFilterModes, value, Undefined);
}
std::string MeasureConditionTranslator::ToString(PhysicalFilterType value) const {
  return Name(kPhysicalFilters, value, Undefined);
}

std::string MeasureConditionTranslator::ToString(const KvIllumination& value) const {
  switch (value.GetType()) {
    case IlluminationDxx:
      return kDxxPrefix + lexical_cast<std::string>(value.GetDxxTemperature());
    case IlluminationF:
      // uint8_t is normally a character type; the cast to int makes sure that the number is
      // written and not the character with that code. An IlluminationF with number 2 gives "F2",
      // which reads back as IlluminationF2.
      return "F" + lexical_cast<std::string>(static_cast<int>(value.GetFNumber()));
    case IlluminationUndefined:
      return Undefined;
    default:
      return Name(kNamedIlluminations, value.GetType(), Undefined);
  }
}

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
