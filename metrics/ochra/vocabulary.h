// The vocabulary of the colour-metrics library: group names, condition
// keys, the permitted values of each key, the channel names of each colour
// space and the white points.  Texts are identifiers, compared exactly.
// Every list ends with "Undefined", which is not itself a member.
#pragma once

namespace Norvane {
namespace Ochra {

extern const char* const Physical;
extern const char* const Colorimetric;
extern const char* const ColorSpaceDescription;
extern const char* const Undefined;

// Key suffixes, stored with their dot.
extern const char* const SuffixIllumination;
extern const char* const SuffixObserver;
extern const char* const SuffixWhiteBase;
extern const char* const SuffixDensityStandard;
extern const char* const SuffixDensityFilterMode;
extern const char* const SuffixFilter;
extern const char* const SuffixNumberOfDataPointsSpectrum;
extern const char* const SuffixWavelengthSpectrumMax;
extern const char* const SuffixWavelengthSpectrumMin;
extern const char* const SuffixSpectrumType;
extern const char* const SuffixType;
extern const char* const SuffixAbsoluteOrDeltaVector;
extern const char* const SuffixDeltaEFormula;

// The thirteen condition keys: group, dot, suffix.
extern const char* const KeyIllumination;
extern const char* const KeyObserver;
extern const char* const KeyWhiteBase;
extern const char* const KeyDensityStandard;
extern const char* const KeyDensityFilterMode;
extern const char* const KeyFilter;
extern const char* const KeyNumberOfDataPointsSpectrum;
extern const char* const KeyWavelengthSpectrumMax;
extern const char* const KeyWavelengthSpectrumMin;
extern const char* const KeySpectrumType;
extern const char* const KeyType;
extern const char* const KeyAbsoluteOrDeltaVector;
extern const char* const KeyDeltaEFormula;

// Permitted values, each list ending with "Undefined".
extern const char* const IlluminationList[];
extern const char* const ObserverList[];
extern const char* const WhiteBaseList[];
extern const char* const DensityStandardList[];
extern const char* const DensityFilterModeList[];
extern const char* const FilterList[];
extern const char* const NumberOfDataPointsSpectrumList[];
extern const char* const WavelengthSpectrumMaxList[];
extern const char* const WavelengthSpectrumMinList[];
extern const char* const SpectrumTypeList[];
extern const char* const TypeList[];
extern const char* const AbsoluteOrDeltaVectorList[];
extern const char* const DeltaEFormulaList[];

// Values defined with the vocabulary that are not members of their list.
extern const char* const DensityStandardANSIE;
extern const char* const DensityStandardANSII;
extern const char* const FilterLastSelectable;

// Channel and difference names of one colour space.
struct ColorSpaceChannels {
  const char* colorSpace;
  const char* const* names;  // channels, then differences, then "Undefined"
};
// One entry per member of TypeList, in the same order.
extern const ColorSpaceChannels ColorSpaceChannelLists[14];

struct WhitePoint {
  double X;
  double Y;
  double Z;
};

extern const double Pi;
extern const WhitePoint WhitePointD50;
extern const WhitePoint WhitePointD65;
extern const WhitePoint WhitePointA;
extern const WhitePoint WhitePointE;
extern const WhitePoint WhitePointC;

}  // namespace Ochra
}  // namespace Norvane
