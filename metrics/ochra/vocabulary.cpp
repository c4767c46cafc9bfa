/*
 * Defines the texts by which conditions are addressed and the values they may take, together with
 * channel names and reference whites. A key joins a group name and a suffix that begins with a
 * dot. Value lists and channel name lists end with "Undefined", and readers walk them up to that
 * entry, so no separate length is stored. The channel table ties each colour space text to its
 * list of names and has to keep the order of the type list.
 */
#include "metrics/ochra/vocabulary.h"

#include <cmath>

namespace Norvane {
namespace Ochra {

const char* const Physical = "Physical";
const char* const Colorimetric = "Colorimetric";
const char* const ColorSpaceDescription = "ColorSpaceDescription";
const char* const Undefined = "Undefined";

// The suffixes carry the leading dot, so that group plus suffix gives the full key without a
// separator. The keys below repeat the result as literals, so a change here must be made there
// too.
const char* const SuffixIllumination = ".Illumination";
const char* const SuffixObserver = ".Observer";
const char* const SuffixWhiteBase = ".WhiteBase";
const char* const SuffixDensityStandard = ".DensityStandard";
const char* const SuffixDensityFilterMode = ".DensityFilterMode";
const char* const SuffixFilter = ".Filter";
const char* const SuffixNumberOfDataPointsSpectrum = ".NumberOfDataPointsSpectrum";
const char* const SuffixWavelengthSpectrumMax = ".WavelengthSpectrumMax";
const char* const SuffixWavelengthSpectrumMin = ".WavelengthSpectrumMin";
const char* const SuffixSpectrumType = ".SpectrumType";
const char* const SuffixType = ".Type";
const char* const SuffixAbsoluteOrDeltaVector = ".AbsoluteOrDeltaVector";
const char* const SuffixDeltaEFormula = ".DeltaEFormula";

// The keys are constant texts so that they are usable during the static
// initialisation of other modules.
const char* const KeyIllumination = "Colorimetric.Illumination";
const char* const KeyObserver = "Colorimetric.Observer";
const char* const KeyWhiteBase = "Colorimetric.WhiteBase";
const char* const KeyDensityStandard = "Colorimetric.DensityStandard";
const char* const KeyDensityFilterMode = "Colorimetric.DensityFilterMode";
const char* const KeyFilter = "Physical.Filter";
const char* const KeyNumberOfDataPointsSpectrum = "Physical.NumberOfDataPointsSpectrum";
const char* const KeyWavelengthSpectrumMax = "Physical.WavelengthSpectrumMax";
const char* const KeyWavelengthSpectrumMin = "Physical.WavelengthSpectrumMin";
const char* const KeySpectrumType = "Physical.SpectrumType";
const char* const KeyType = "ColorSpaceDescription.Type";
const char* const KeyAbsoluteOrDeltaVector = "ColorSpaceDescription.AbsoluteOrDeltaVector";
const char* const KeyDeltaEFormula = "ColorSpaceDescription.DeltaEFormula";

// Being listed does not make a text complete: "F" needs a number from 1 to 12, as in F4, and "Dxx"
// needs a temperature, as in "Dxx, Temperature:5000". Either one alone is refused when set as the
// illumination.
const char* const IlluminationList[] = {"A",   "B", "C",           "D50",      "D55",      "D65",
                                        "D75", "Dxx", "F",         "Userdefined", "Emission", "Undefined"};
const char* const ObserverList[] = {"TwoDegree", "TenDegree", "Undefined"};
const char* const WhiteBaseList[] = {"Absolute", "Paper", "Automatic", "Undefined"};
const char* const DensityStandardList[] = {"DIN", "DINNB", "ANSIA", "ANSIT", "SPI", "User", "Undefined"};
const char* const DensityFilterModeList[] = {"Black", "Cyan", "Magenta", "Yellow", "Max", "Auto", "Undefined"};
// "D65" here is a filter and in IlluminationList an illumination. Values are unique only within
// their list, so a text means nothing without its key.
const char* const FilterList[] = {"No",     "Polarizer",        "UVCut", "D65",
                                  "Custom", "CalibrationCheck", "ND0",   "Undefined"};
// The data point count and the two wavelength limits each offer a single value. Together they
// describe 36 points from 380 to 730 nm in 10 nm steps: (730 - 380) / 10 + 1 = 36.
const char* const NumberOfDataPointsSpectrumList[] = {"36", "Undefined"};
const char* const WavelengthSpectrumMaxList[] = {"730nm", "Undefined"};
const char* const WavelengthSpectrumMinList[] = {"380nm", "Undefined"};
const char* const SpectrumTypeList[] = {"Remission", "Emission", "Transmission", "AmbientLight", "Flash",
                                        "Undefined"};
// The order is shared with ColorSpaceChannelLists: entry i there must name the same space as entry
// i here. Insert or move a space in both places.
const char* const TypeList[] = {"CIELab",    "CIELCh",    "CIELuv", "CIELChuv", "CIEuvY1960",
                                "CIEuvY1976", "CIEXYZ",    "CIExyY", "HunterLab", "RxRyRz",
                                "LABkv",     "LCHkv",     "RGB",    "CMYK",     "Undefined"};
const char* const AbsoluteOrDeltaVectorList[] = {"AbsoluteVector", "DeltaVector", "Undefined"};
const char* const DeltaEFormulaList[] = {"CIELab", "CIELuv", "LABkv", "FMCII", "CMC", "94", "2000", "Undefined"};

// These values stand apart from the lists, so walking a list to offer choices does not show them.
// ANSIE can nevertheless be set as a density standard.
const char* const DensityStandardANSIE = "ANSIE";
const char* const DensityStandardANSII = "ANSII";
const char* const FilterLastSelectable = "LastSelectable";

namespace {
// Each name list gives the absolute channels first and then their deltas in the same order, so
// with n channels the delta of channel i is at i + n. Here n is 3, and b* at 2 pairs with delta b*
// at 5.
const char* const CIELabNames[] = {"L*", "a*", "b*", "delta L*", "delta a*", "delta b*", "Undefined"};
// The third delta is written with a capital H because CIE uses it for a hue difference in colour
// units, not for a difference of the h* angles.
const char* const CIELChNames[] = {"L*", "C*", "h*", "delta L*", "delta C*", "delta H*", "Undefined"};
const char* const CIELuvNames[] = {"L", "u*", "v*", "delta L", "delta u*", "delta v*", "Undefined"};
const char* const CIELChuvNames[] = {"L", "C", "h", "delta L", "delta C", "delta H", "Undefined"};
const char* const CIEuvY1960Names[] = {"u' 1960",       "v' 1960",       "Y 1960",      "delta u' 1960",
                                       "delta v' 1960", "delta L 1960", "Undefined"};
const char* const CIEuvY1976Names[] = {"u' 1976",       "v' 1976",       "Y 1976",      "delta u' 1976",
                                       "delta v' 1976", "delta L 1976", "Undefined"};
const char* const CIEXYZNames[] = {"X", "Y", "Z", "delta X", "delta Y", "delta Z", "Undefined"};
const char* const CIExyYNames[] = {"x", "y", "Y", "delta x", "delta y", "delta Y", "Undefined"};
const char* const HunterLabNames[] = {"L(l)",       "a(l)",       "b(l)",     "delta L(l)",
                                      "delta a(l)", "delta b(l)", "Undefined"};
const char* const RxRyRzNames[] = {"Rx", "Ry", "Rz", "delta Rx", "delta Ry", "delta Rz", "Undefined"};
const char* const LABkvNames[] = {"L(kv)",       "a(kv)",       "b(kv)",    "delta L(kv)",
                                  "delta a(kv)", "delta b(kv)", "Undefined"};
const char* const LCHkvNames[] = {"L(kv)",       "C(kv)",       "h(kv)",    "delta L(kv)",
                                  "delta C(kv)", "delta H(kv)", "Undefined"};
const char* const RGBNames[] = {"R", "G", "B", "delta R", "delta G", "delta B", "Undefined"};
// With four channels the deltas start at index 4, so code that assumes an offset of 3 would read K
// as the first delta.
const char* const CMYKNames[] = {"C",       "M",       "Y",       "K",        "delta C",
                                 "delta M", "delta Y", "delta K", "Undefined"};
}  // namespace

// The table has a fixed size and no end marker, unlike the name lists it points to; loops over it
// need the bound 14.
const ColorSpaceChannels ColorSpaceChannelLists[14] = {
    {"CIELab", CIELabNames},         {"CIELCh", CIELChNames},         {"CIELuv", CIELuvNames},
    {"CIELChuv", CIELChuvNames},     {"CIEuvY1960", CIEuvY1960Names}, {"CIEuvY1976", CIEuvY1976Names},
    {"CIEXYZ", CIEXYZNames},         {"CIExyY", CIExyYNames},         {"HunterLab", HunterLabNames},
    {"RxRyRz", RxRyRzNames},         {"LABkv", LABkvNames},           {"LCHkv", LCHkvNames},
    {"RGB", RGBNames},               {"CMYK", CMYKNames}};

// asin(1) is pi / 2. Since this is a function call, the language does not guarantee a value before
// other modules' static initialisers run, as it does for the constant texts above.
const double Pi = 2.0 * std::asin(1.0);
// White points are X, Y, Z scaled to Y = 100. They are fixed figures and may differ in the second
// decimal from sums over the weight tables: D65 is 95.04 and 108.89 here, while the table sums are
// tested against 95.05 and 108.88.
const WhitePoint WhitePointD50 = {96.42, 100.0, 82.49};
const WhitePoint WhitePointD65 = {95.04, 100.0, 108.89};
const WhitePoint WhitePointA = {109.85, 100.0, 35.58};
const WhitePoint WhitePointE = {100.0, 100.0, 100.0};
const WhitePoint WhitePointC = {98.07, 100.0, 118.23};

}  // namespace Ochra
}  // namespace Norvane
