/*
 * Keeps one set of measure conditions in typed members and serves them through text keys.
 * SetMeasureCondition and GetMeasureCondition choose the member by key and leave the enumerated
 * values to the translator; unknown keys go to a map that is open only while custom conditions are
 * enabled. The base-class constructor builds the shared registry of permitted values before the
 * members of the first set are initialised. Illumination and user-defined spectrum are linked, so
 * illumination changes have to go through SetIllumination.
 */
#include "metrics/ochra/measure_conditions.h"

#include <cstring>

#include "metrics/ochra/density_calculator.h"
#include "metrics/ochra/measure_condition_translator.h"
#include "metrics/ochra/ochra_exception.h"
#include "metrics/ochra/spectrum.h"
#include "metrics/ochra/vocabulary.h"

namespace Norvane {
namespace Ochra {

namespace {
// This key lives in the same map as the custom conditions it switches on and off.
const char kCustomCondition[] = "CustomCondition";
const char kEnable[] = "Enable";
}  // namespace

// A base class is constructed before the members of the derived class, which is what puts the
// registry ahead of the first condition set.
GlobalStringInitialisator::GlobalStringInitialisator() { KvMeasureConditions::Initialisator::Instance(); }

const KvMeasureConditions::Initialisator& KvMeasureConditions::Initialisator::Instance() {
  // Built on first use; the language guarantees one construction even when
  // several threads create their first condition sets at once.
  static const Initialisator registry;
  return registry;
}

// Each key gets the vocabulary list that holds its permitted values; a new key needs a line here
// before GetTypes can find it.
KvMeasureConditions::Initialisator::Initialisator() {
  Register(KeyIllumination, IlluminationList);
  Register(KeyObserver, ObserverList);
  Register(KeyWhiteBase, WhiteBaseList);
  Register(KeyDensityStandard, DensityStandardList);
  Register(KeyDensityFilterMode, DensityFilterModeList);
  Register(KeyFilter, FilterList);
  Register(KeyNumberOfDataPointsSpectrum, NumberOfDataPointsSpectrumList);
  Register(KeyWavelengthSpectrumMax, WavelengthSpectrumMaxList);
  Register(KeyWavelengthSpectrumMin, WavelengthSpectrumMinList);
  Register(KeySpectrumType, SpectrumTypeList);
  Register(KeyType, TypeList);
  Register(KeyAbsoluteOrDeltaVector, AbsoluteOrDeltaVectorList);
  Register(KeyDeltaEFormula, DeltaEFormulaList);
  for (const ColorSpaceChannels& space : ColorSpaceChannelLists)
    Register(std::string(ColorSpaceDescription) + "." + space.colorSpace, space.names);
  // Runs while the registry is still under construction, so it must not create a
  // KvMeasureConditions: that would enter Instance() again during the initialisation of its
  // static, which the language leaves undefined.
  Internals::DensityCalculator::InitializeDensityCalibration();
}

// Copies the list up to but without its "Undefined", which must be present to end the loop.
// GetTypes therefore doesn't offer "Undefined", although the translator accepts it. If a key is
// registered twice, emplace keeps the first list.
void KvMeasureConditions::Initialisator::Register(const std::string& key, const char* const* list) {
  std::vector<std::string> values;
  for (; std::strcmp(*list, Undefined) != 0; ++list) values.push_back(*list);
  types.emplace(key, std::move(values));
}

// The pointer leads into the registry's own map, which doesn't change after construction, so it
// stays valid as long as the registry does.
const std::vector<std::string>* KvMeasureConditions::Initialisator::GetTypes(const std::string& key) const {
  const auto found = types.find(key);
  return found == types.end() ? nullptr : &found->second;
}

// The remaining members take the defaults of their declarations. Custom conditions start switched
// off, so unknown keys are refused until a caller enables them.
KvMeasureConditions::KvMeasureConditions()
    : illumination(new Internals::KvIllumination(IlluminationD65)),
      customConditions{{kCustomCondition, "Disable"}} {}

// The illumination is held by unique_ptr and needs a new object for each copy. A new member has to
// be added here and in operator=, and in operator== if it should count for equality.
KvMeasureConditions::KvMeasureConditions(const KvMeasureConditions& other)
    : GlobalStringInitialisator(),
      illumination(new Internals::KvIllumination(*other.illumination)),
      physicalFilter(other.physicalFilter),
      observer(other.observer),
      whiteBase(other.whiteBase),
      densityStandard(other.densityStandard),
      densityFilterMode(other.densityFilterMode),
      colorSpace(other.colorSpace),
      deltaEFormula(other.deltaEFormula),
      absoluteOrDeltaVector(other.absoluteOrDeltaVector),
      customConditions(other.customConditions),
      spectrumType(other.spectrumType),
      userdefinedIllumination(other.userdefinedIllumination) {}

// Assigns into the existing illumination object instead of replacing it, so references from
// GetIllumination() stay valid and show the new value.
KvMeasureConditions& KvMeasureConditions::operator=(const KvMeasureConditions& other) {
  NORVANE_BEGIN("Norvane::Ochra::KvMeasureConditions::operator`='")
  if (this == &other) return *this;
  *illumination = *other.illumination;
  physicalFilter = other.physicalFilter;
  observer = other.observer;
  whiteBase = other.whiteBase;
  densityStandard = other.densityStandard;
  densityFilterMode = other.densityFilterMode;
  colorSpace = other.colorSpace;
  deltaEFormula = other.deltaEFormula;
  absoluteOrDeltaVector = other.absoluteOrDeltaVector;
  customConditions = other.customConditions;
  spectrumType = other.spectrumType;
  userdefinedIllumination = other.userdefinedIllumination;
  return *this;
  NORVANE_END
}

KvMeasureConditions::~KvMeasureConditions() = default;

// The translator throws before the assignment takes place, so a rejected value leaves the member
// as it was.
void KvMeasureConditions::SetMeasureCondition(const std::string& key, const std::string& value) {
  NORVANE_BEGIN("Norvane::Ochra::KvMeasureConditions::SetMeasureCondition")
  const Internals::MeasureConditionTranslator translator;
  if (key == KeyFilter) {
    physicalFilter = translator.GetPhysicalFilter(value);
  } else if (key == KeyObserver) {
    observer = translator.GetObserver(value);
  } else if (key == KeyIllumination) {
    // Goes through SetIllumination and not straight to the member, so that a spectrum belonging to
    // the old illumination is released.
    SetIllumination(translator.GetIllumination(value));
  } else if (key == KeyWhiteBase) {
    whiteBase = translator.GetWhiteBase(value);
  } else if (key == KeyDensityStandard) {
    densityStandard = translator.GetDensityStandard(value);
  } else if (key == KeyDensityFilterMode) {
    densityFilterMode = translator.GetDensityFilterMode(value);
  } else if (key == KeyType) {
    colorSpace = translator.GetColorSpace(value);
  } else if (key == KeyAbsoluteOrDeltaVector) {
    absoluteOrDeltaVector = translator.GetRelativeOrAbsoluteVector(value);
  } else if (key == KeyDeltaEFormula) {
    deltaEFormula = translator.GetDeltaEFormula(value);
  } else if (key == KeyNumberOfDataPointsSpectrum || key == KeyWavelengthSpectrumMax ||
             key == KeyWavelengthSpectrumMin) {
    // Fixed by the library's spectra; nothing changes.
  } else if (key == KeySpectrumType) {
    spectrumType = value;
  } else if (key == kCustomCondition) {
    // Only the exact text "Enable" opens the map to other keys. Switching it off hides the stored
    // entries without erasing them, so they reappear when it is enabled again.
    customConditions[kCustomCondition] = value;
  } else if (customConditions[kCustomCondition] == kEnable) {
    // With "CustomCondition" set to "Enable", setting "Foo" to "1" stores it here and reading
    // "Foo" gives "1". After "Disable", reading "Foo" gives "Undefined" and setting it throws.
    customConditions[key] = value;
  } else {
    NORVANE_THROW(OchraException, "Modification not supported for key: " + key);
  }
  NORVANE_END
}

std::string KvMeasureConditions::GetMeasureCondition(const std::string& key) const {
  NORVANE_BEGIN("Norvane::Ochra::KvMeasureConditions::GetMeasureCondition")
  const Internals::MeasureConditionTranslator translator;
  if (key == KeyFilter) return translator.ToString(physicalFilter);
  if (key == KeyObserver) return translator.ToString(observer);
  if (key == KeyIllumination) return translator.ToString(*illumination);
  if (key == KeyWhiteBase) return translator.ToString(whiteBase);
  if (key == KeyDensityStandard) return translator.ToString(densityStandard);
  if (key == KeyDensityFilterMode) return translator.ToString(densityFilterMode);
  if (key == KeyType) return colorSpace;
  if (key == KeyAbsoluteOrDeltaVector) return absoluteOrDeltaVector;
  if (key == KeyDeltaEFormula) return deltaEFormula;
  if (key == KeySpectrumType) return spectrumType;
  // The spectrum layout is fixed, so these three keys answer with the first entry of their
  // vocabulary list whatever was set.
  if (key == KeyNumberOfDataPointsSpectrum) return NumberOfDataPointsSpectrumList[0];
  if (key == KeyWavelengthSpectrumMax) return WavelengthSpectrumMaxList[0];
  if (key == KeyWavelengthSpectrumMin) return WavelengthSpectrumMinList[0];
  // Uses find because operator[] would insert a missing key and isn't available in a const method.
  // The switch itself is also read this way: it gives "Enable" when on, but "Undefined" when off.
  const auto enabled = customConditions.find(kCustomCondition);
  const auto found = customConditions.find(key);
  if (enabled != customConditions.end() && enabled->second == kEnable && found != customConditions.end())
    return found->second;
  return Undefined;
  NORVANE_END
}

void KvMeasureConditions::SetIllumination(const Internals::KvIllumination& value) {
  *illumination = value;
  if (value != Internals::KvIllumination(IlluminationUserdefined))
    userdefinedIllumination = Utilities::Tools::SmartPointer<KvSpectrum>();
}

// Although the method is const, the spectrum it returns can be modified, so a change made through
// a const condition set is possible.
KvSpectrum& KvMeasureConditions::GetUserdefinedIllumination() const {
  NORVANE_BEGIN("Norvane::Ochra::KvMeasureConditions::GetUserdefinedIllumination")
  return *userdefinedIllumination;
  NORVANE_END
}

// Doesn't touch the illumination type. Setting the plain Userdefined illumination before or after
// this call keeps the spectrum; setting another one afterwards drops it.
void KvMeasureConditions::SetUserdefinedIllumination(const Utilities::Tools::SmartPointer<KvSpectrum>& spectrum) {
  userdefinedIllumination = spectrum;
}

void KvMeasureConditions::CopyPhysicalFilter(const KvMeasureConditions& other) {
  physicalFilter = other.physicalFilter;
}

bool KvMeasureConditions::operator==(const KvMeasureConditions& other) const {
  NORVANE_BEGIN("Norvane::Ochra::KvMeasureConditions::operator`=='")
  if (colorSpace != other.colorSpace || *illumination != *other.illumination || observer != other.observer ||
      whiteBase != other.whiteBase || densityStandard != other.densityStandard ||
      densityFilterMode != other.densityFilterMode || deltaEFormula != other.deltaEFormula ||
      physicalFilter != other.physicalFilter || absoluteOrDeltaVector != other.absoluteOrDeltaVector ||
      spectrumType != other.spectrumType)
    return false;
  // Two sets without a spectrum can be equal only through this test, because the return below
  // demands that both pointers are set before it compares the spectra by value.
  if (userdefinedIllumination.SharesWith(other.userdefinedIllumination)) return true;
  return !userdefinedIllumination.IsNull() && !other.userdefinedIllumination.IsNull() &&
         *userdefinedIllumination == *other.userdefinedIllumination;
  NORVANE_END
}

}  // namespace Ochra
}  // namespace Norvane
