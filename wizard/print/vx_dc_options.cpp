/*
 * Holds the camera profile options and turns them into the text settings the profile engine takes.
 * The setters bring strengths into range before storing them, and CopyFrom goes through the same
 * setters, so a record filled by hand is clamped when it is copied. SetEngineOptions then walks
 * the record in a fixed order and passes key and value texts through an OptionSender, which falls
 * silent after the first refusal. The colour sets travel as measurement text, with a table of
 * built-in reflectances standing in when the user gave no set to optimise for.
 */
#include "wizard/print/vx_dc_options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_numbers.h"
#include "colorlib/measure/meas_text_writer.h"
#include "colorlib/spaces/spectral.h"
#include "engine/api/tsmcore.h"
#include "framework/core/memory.h"

// An empty holder copies to an empty holder; otherwise the new one gets its own duplicate, so both
// destructors can free what they hold.
TVxOwnedMeasData::TVxOwnedMeasData(const TVxOwnedMeasData& other)
    : set_(other.set_ ? QsaMeasDataDuplicate(other.set_) : nullptr) {}

TVxOwnedMeasData& TVxOwnedMeasData::operator=(const TVxOwnedMeasData& other) {
  // The duplicate is made before reset frees the old set. The self test spares a needless copy.
  if (this != &other) reset(other.set_ ? QsaMeasDataDuplicate(other.set_) : nullptr);
  return *this;
}

TVxOwnedMeasData& TVxOwnedMeasData::operator=(TVxOwnedMeasData&& other) noexcept {
  // Here the self test is essential: reset would keep the identical pointer, and the next line
  // would then clear it, losing the set without freeing it.
  if (this != &other) {
    reset(other.set_);
    other.set_ = nullptr;
  }
  return *this;
}

// Takes ownership of the given set, so the caller must not free it afterwards. Passing the set
// already held leaves it alive, and passing null just empties the holder.
void TVxOwnedMeasData::reset(QsaMeasData* set) {
  if (set_ && set_ != set) QsaMeasDataFree(set_);
  set_ = set;
}

namespace {

// Needs lo <= hi. With limits -100 and 100, a value of 150 gives 100 and -120 gives -100.
int32_t Clamp(int32_t value, int32_t lo, int32_t hi) { return std::min(hi, std::max(lo, value)); }

// The field is taken as a reference to the array, so sizeof yields 64 and not the size of a
// pointer. Longer names are cut to 63 characters plus the closing zero. The name must not be null.
void CopyName(char (&field)[64], const char* name) { std::snprintf(field, sizeof field, "%s", name); }

const char* Flag(int32_t value) { return value ? "Yes" : "No"; }

// The switch wins over the kind: use 0 with kind 1 still gives "No". With the switch on only the
// sign counts, so -1 is "Low", 1 is "High" and 0 is "No".
const char* DarkKind(int32_t use, int32_t kind) {
  if (!use) return "No";
  return kind < 0 ? "Low" : kind > 0 ? "High" : "No";
}

// Goes by the sign like DarkKind, but here a negative value means partial adaptation.
const char* AdaptationText(int32_t value) { return value < 0 ? "Partial" : value > 0 ? "Yes" : "No"; }

// A data set's measurement text, empty when it cannot be made.
std::string TextOf(const QsaMeasData* set) {
  // The text comes back in a buffer the caller owns, so it is copied into the string before being
  // freed.
  char* text = QsaMeasDataToText(set, nullptr);
  std::string result = text ? text : "";
  QsaFreeMemory(text);
  return result;
}

// Sends the options in order; the first refusal ends the run.
class OptionSender {
 public:
  // Keeps a reference to the call table, which therefore has to outlive the sender.
  OptionSender(TsmHandle* handle, const TVxEngineOptionCalls& calls) : handle_(handle), calls_(calls) {}
  void Text(const char* key, const char* value) {
    // The status sticks: once a call has failed, later ones are not made, and the first failure is
    // what status() reports. Callers can list options without testing each one.
    if (status_ == kQsaOk) status_ = calls_.setOption(handle_, key, value);
  }
  // The temporary string lives until Text has returned, so the pointer is valid for the whole
  // engine call.
  void Number(const char* key, int32_t value) { Text(key, std::to_string(value).c_str()); }
  // Sent, but its answer does not end the run.
  void Optional(const char* key, const char* value) {
    // An earlier refusal still suppresses this call.
    if (status_ == kQsaOk) calls_.setOption(handle_, key, value);
  }
  QsaStatus status() const { return status_; }

 private:
  TsmHandle* handle_;
  const TVxEngineOptionCalls& calls_;
  QsaStatus status_ = kQsaOk;
};

// Used when SetEngineOptions gets no table of its own.
constexpr TVxEngineOptionCalls kEngineCalls{TSMSetOption, TSMSetViewingCondition};

}  // namespace

// The constructor relies on this to give the plain fields their first values, since they have no
// initialisers. It can also be called on a used record to bring it back to the defaults; a field
// added to the record needs a line here.
void DCOptions::Init() {
  CopyName(DCOptName, "Init");
  DCNeutralizeTints = DCNeutralizeTintsStrength = 0;
  DCContrast = 1;
  DCContrastStrength = 50;
  DCSaturation = DCRemovebAllSaturation = DCSatStrengthSaturation = DCSatStrengthPastel = 0;
  DCUseEnhanceDark = DCContrastEnhanceDark = 1;
  DCEnhanceDarkStrength = 3;
  DCUseEnhanceLight = DCContrastEnhanceLight = DCEnhanceLightStrength = 0;
  DCPush = 30;
  DCChromaAdaptation = 1;
  // Releases the sets of a record in use; on a new record both holders are still empty.
  FreeSets();
  DCNeutralGray = DCSuggestNeutralGray = DCUseIllumination = 0;
  std::fill(std::begin(DCIllumination), std::end(DCIllumination), 0.0);
  // A leading zero is enough to make the name empty; the remaining bytes are left as they are.
  DCIlluminationName[0] = 0;
  DCKeepColorimetricIntent = 0;
}

void DCOptions::FreeSets() {
  DCIndividualColors.reset();
  DCOptimizeColors.reset();
}

// The strength is stored even when the switch is off, and SetEngineOptions sends both in either
// case.
void DCOptions::SetContrast(int32_t on, int32_t strength) {
  DCContrast = on;
  DCContrastStrength = Clamp(strength, -100, 100);
}

// Removing all saturation does not overwrite the two strengths. They stay in the record, and
// SetEngineOptions sends -100 in their place while the flag is set.
void DCOptions::SetSaturation(int32_t on, int32_t removeAll, int32_t saturated, int32_t pastel) {
  DCSaturation = on;
  DCRemovebAllSaturation = removeAll;
  DCSatStrengthSaturation = Clamp(saturated, -100, 100);
  DCSatStrengthPastel = Clamp(pastel, -100, 100);
}

// The kind stays in the record with the switch off; DarkKind combines the two when the options are
// sent.
void DCOptions::SetEnhanceDark(int32_t use, int32_t kind, int32_t strength) {
  DCUseEnhanceDark = use;
  DCContrastEnhanceDark = kind;
  DCEnhanceDarkStrength = Clamp(strength, 0, 100);
}

// Unlike for the shadows, SetEngineOptions reads the kind merely as zero or not zero and does not
// pass on the strength.
void DCOptions::SetEnhanceLight(int32_t use, int32_t kind, int32_t strength) {
  DCUseEnhanceLight = use;
  DCContrastEnhanceLight = kind;
  DCEnhanceLightStrength = Clamp(strength, 0, 100);
}

void DCOptions::SetPush(int32_t value) { DCPush = Clamp(value, 0, 100); }

void DCOptions::SetIndividualColors(const QsaMeasData* set) {
  // The copy is made before the old set is freed, so passing the set this record already holds
  // works.
  DCIndividualColors.reset(set ? QsaMeasDataDuplicate(set) : nullptr);
  QsaMeasData* copy = DCIndividualColors.get();
  // Patches go from the end so that the first ones keep their places: a set of 11 loses indices
  // 10, 9 and 8. The break is needed because a refused deletion leaves the count unchanged and the
  // loop would never finish.
  while (copy && QsaMeasDataGetCount(copy) > kVxMaxIndividualColors)
    if (QsaMeasDataDeletePatch(copy, QsaMeasDataGetCount(copy) - 1) != kQsaOk) break;
}

// Turning the light off keeps the stored spectrum and name. A spectrum without a name keeps the
// earlier name, so callers changing the light should give both.
void DCOptions::SetIllumination(const double* spectrum, const char* name) {
  if (!spectrum) {
    DCUseIllumination = 0;
    return;
  }
  DCUseIllumination = 1;
  QsaSpectrumCopy(spectrum, DCIllumination);
  if (name) CopyName(DCIlluminationName, name);
}

// Going through the setters means that values written straight into the other record's fields are
// clamped too.
QsaStatus DCOptions::CopyFrom(const DCOptions* other) {
  if (!other) return kQsaBadArgument;
  DCNeutralizeTints = other->DCNeutralizeTints;
  DCNeutralizeTintsStrength = Clamp(other->DCNeutralizeTintsStrength, 0, 100);
  SetContrast(other->DCContrast, other->DCContrastStrength);
  SetSaturation(other->DCSaturation, other->DCRemovebAllSaturation, other->DCSatStrengthSaturation,
                other->DCSatStrengthPastel);
  SetEnhanceDark(other->DCUseEnhanceDark, other->DCContrastEnhanceDark, other->DCEnhanceDarkStrength);
  SetEnhanceLight(other->DCUseEnhanceLight, other->DCContrastEnhanceLight, other->DCEnhanceLightStrength);
  SetPush(other->DCPush);
  // Adaptation has no setter, so it is limited here: 5 becomes 1 and -7 becomes -1.
  DCChromaAdaptation = Clamp(other->DCChromaAdaptation, -1, 1);
  // Copying a record onto itself just clamps its values; its sets need no duplicating.
  if (other != this) {
    SetIndividualColors(other->DCIndividualColors.get());
    // Deep copy by the holder's assignment. No patch limit applies to this set, unlike the
    // individual colours.
    DCOptimizeColors = other->DCOptimizeColors;
  }
  return kQsaOk;
}

// Leaves the record unchanged, so it can be sent repeatedly. Options accepted before a refusal are
// not taken back.
QsaStatus DCOptions::SetEngineOptions(TsmHandle* const* handle, const TVxEngineOptionCalls* calls) const {
  if (!handle || !*handle) return kQsaBadArgument;
  const TVxEngineOptionCalls& use = calls ? *calls : kEngineCalls;
  OptionSender send(*handle, use);
  // The sense is reversed: keeping the colorimetric intent means the perceptual one is not copied
  // over it, hence "0".
  send.Text("CopyPerceptualToColRI", DCKeepColorimetricIntent ? "0" : "1");
  send.Text(".DCNeutralGray", Flag(DCNeutralGray));
  send.Text(".DCNeutralizeTints", Flag(DCNeutralizeTints));
  send.Number(".DCNeutralizeTintsStrength", DCNeutralizeTintsStrength);
  send.Number(".DCPush", DCPush);
  // The highlights take a switch only: on for a highlight enhancement kind.
  if (DCUseEnhanceLight) send.Optional(".DCHighKeyContrast", Flag(DCContrastEnhanceLight));
  // Switch and kind share one key, while the strength follows even when the answer is "No".
  send.Text(".DCContrastEnhanceDark", DarkKind(DCUseEnhanceDark, DCContrastEnhanceDark));
  send.Number(".DCContrastEnhanceDarkStrength", DCEnhanceDarkStrength);
  // One switch in the record drives both engine switches; saturated and pastel colours differ just
  // in their strengths.
  send.Text(".DCSaturationSaturated", Flag(DCSaturation));
  send.Text(".DCSaturationPastel", Flag(DCSaturation));
  // With saturation off no strengths are sent. With it on and all saturation to be removed, stored
  // strengths of 20 and 35 both go out as -100.
  if (DCSaturation) {
    send.Number(".DCSaturationStrengthSaturated", DCRemovebAllSaturation ? -100 : DCSatStrengthSaturation);
    send.Number(".DCSaturationStrengthPastel", DCRemovebAllSaturation ? -100 : DCSatStrengthPastel);
  }
  send.Text(".DCContrast", Flag(DCContrast));
  send.Number(".DCContrastStrength", DCContrastStrength);
  // The text is a temporary that lasts until the call returns. Without a set the key is not sent
  // at all.
  if (DCIndividualColors.get()) send.Text(".DCIndividualColorsTC", TextOf(DCIndividualColors.get()).c_str());
  send.Text(".DCChromaticAdaptation", AdaptationText(DCChromaAdaptation));
  // This key is sent with or without a set of the user's, falling back to the built-in colours.
  send.Text(".DCOptimizeColorsTC",
            DCOptimizeColors.get() ? TextOf(DCOptimizeColors.get()).c_str() : VxBuiltInOptimizeColorsText());
  // The light goes last, through its own call, and just when the options before it were accepted.
  // Its answer does not enter the returned status.
  if (send.status() == kQsaOk && DCUseIllumination)
    use.setViewingCondition(*handle, DCIlluminationName, DCIllumination);
  return send.status();
}

namespace {

constexpr int kOptimiseSamples = 17;
// (730 - 380) / 10 + 1 = 36 values in each row of the table below.
constexpr int kBands = kVxIlluminationBands;

// Reflectance 380 .. 730 nm of the built-in colours to optimise for.
constexpr double kOptimiseReflectances[kOptimiseSamples][kBands] = {
    {0.0527, 0.0556, 0.0573, 0.0581, 0.0580, 0.0579, 0.0580, 0.0580, 0.0583, 0.0584, 0.0586, 0.0593, 0.0614, 0.0662, 0.0715, 0.0741, 0.0758, 0.0785, 0.0846, 0.0967, 0.1131, 0.1298, 0.1409, 0.1463, 0.1507, 0.1569, 0.1652, 0.1733, 0.1795, 0.1807, 0.1766, 0.1720, 0.1721, 0.1766, 0.1835, 0.1919},
    {0.0817, 0.1188, 0.1571, 0.1745, 0.1782, 0.1814, 0.1872, 0.1980, 0.2178, 0.2485, 0.2851, 0.3158, 0.3325, 0.3308, 0.3026, 0.2647, 0.2493, 0.2554, 0.2576, 0.2699, 0.3237, 0.4140, 0.4962, 0.5479, 0.5754, 0.5889, 0.5975, 0.6040, 0.6105, 0.6144, 0.6184, 0.6227, 0.6275, 0.6319, 0.6342, 0.6363},
    {0.0248, 0.0319, 0.0506, 0.1001, 0.1704, 0.2261, 0.2672, 0.2924, 0.2903, 0.2625, 0.2158, 0.1605, 0.1098, 0.0687, 0.0384, 0.0209, 0.0140, 0.0115, 0.0104, 0.0102, 0.0103, 0.0103, 0.0103, 0.0104, 0.0107, 0.0110, 0.0115, 0.0123, 0.0134, 0.0143, 0.0147, 0.0152, 0.0170, 0.0206, 0.0261, 0.0338},
    {0.0223, 0.0226, 0.0228, 0.0231, 0.0234, 0.0242, 0.0259, 0.0291, 0.0350, 0.0460, 0.0653, 0.0939, 0.1322, 0.1962, 0.2903, 0.3571, 0.3575, 0.3111, 0.2497, 0.1945, 0.1487, 0.1113, 0.0816, 0.0617, 0.0508, 0.0450, 0.0415, 0.0389, 0.0375, 0.0370, 0.0377, 0.0392, 0.0414, 0.0429, 0.0427, 0.0422},
    {0.0144, 0.0132, 0.0125, 0.0119, 0.0117, 0.0118, 0.0120, 0.0123, 0.0126, 0.0128, 0.0128, 0.0127, 0.0128, 0.0127, 0.0127, 0.0125, 0.0127, 0.0135, 0.0150, 0.0186, 0.0297, 0.0615, 0.1407, 0.2933, 0.4680, 0.5916, 0.6561, 0.6881, 0.7055, 0.7122, 0.7179, 0.7255, 0.7340, 0.7417, 0.7467, 0.7515},
    {0.0229, 0.0210, 0.0204, 0.0201, 0.0204, 0.0213, 0.0230, 0.0268, 0.0344, 0.0481, 0.0690, 0.0960, 0.1340, 0.2099, 0.3456, 0.5033, 0.6286, 0.7016, 0.7312, 0.7446, 0.7466, 0.7477, 0.7462, 0.7445, 0.7444, 0.7445, 0.7471, 0.7497, 0.7526, 0.7524, 0.7532, 0.7554, 0.7588, 0.7619, 0.7624, 0.7639},
    {0.0950, 0.1628, 0.2642, 0.3274, 0.3423, 0.3356, 0.3158, 0.2881, 0.2579, 0.2279, 0.1962, 0.1658, 0.1424, 0.1227, 0.0997, 0.0790, 0.0710, 0.0728, 0.0732, 0.0780, 0.1089, 0.1861, 0.2991, 0.4189, 0.5224, 0.5977, 0.6449, 0.6722, 0.6925, 0.7093, 0.7256, 0.7407, 0.7543, 0.7634, 0.7658, 0.7708},
    {0.0669, 0.1139, 0.1800, 0.2289, 0.2522, 0.2756, 0.3078, 0.3426, 0.3792, 0.4166, 0.4397, 0.4399, 0.4170, 0.3766, 0.3248, 0.2675, 0.2140, 0.1650, 0.1237, 0.0945, 0.0761, 0.0648, 0.0565, 0.0505, 0.0471, 0.0452, 0.0443, 0.0447, 0.0461, 0.0466, 0.0455, 0.0434, 0.0409, 0.0395, 0.0409, 0.0459},
    {0.0239, 0.0244, 0.0246, 0.0246, 0.0246, 0.0247, 0.0250, 0.0257, 0.0266, 0.0274, 0.0289, 0.0315, 0.0392, 0.0625, 0.0995, 0.1280, 0.1460, 0.1716, 0.2249, 0.3191, 0.4339, 0.5339, 0.5858, 0.5985, 0.5980, 0.5946, 0.5916, 0.5892, 0.5923, 0.6015, 0.6164, 0.6327, 0.6466, 0.6524, 0.6484, 0.6474},
    {0.0621, 0.0819, 0.0976, 0.1017, 0.0999, 0.0981, 0.0968, 0.0950, 0.0916, 0.0869, 0.0815, 0.0765, 0.0717, 0.0668, 0.0627, 0.0603, 0.0600, 0.0609, 0.0639, 0.0770, 0.1277, 0.2408, 0.3760, 0.4793, 0.5357, 0.5595, 0.5690, 0.5725, 0.5742, 0.5726, 0.5701, 0.5688, 0.5702, 0.5736, 0.5757, 0.5775},
    {0.0515, 0.0678, 0.1035, 0.1885, 0.2869, 0.3171, 0.2944, 0.2496, 0.2016, 0.1582, 0.1181, 0.0835, 0.0590, 0.0426, 0.0289, 0.0189, 0.0157, 0.0164, 0.0171, 0.0183, 0.0251, 0.0416, 0.0715, 0.1161, 0.1630, 0.2022, 0.2356, 0.2698, 0.3088, 0.3522, 0.4036, 0.4630, 0.5267, 0.5885, 0.6423, 0.6877},
    {0.0276, 0.0300, 0.0321, 0.0327, 0.0334, 0.0349, 0.0379, 0.0439, 0.0564, 0.0804, 0.1212, 0.1821, 0.2655, 0.3687, 0.4633, 0.5175, 0.5354, 0.5315, 0.5133, 0.4891, 0.4548, 0.4128, 0.3685, 0.3347, 0.3165, 0.3076, 0.3028, 0.3008, 0.3058, 0.3187, 0.3360, 0.3528, 0.3655, 0.3699, 0.3664, 0.3671},
    {0.0790, 0.1265, 0.1824, 0.2085, 0.2104, 0.2074, 0.2053, 0.2035, 0.2018, 0.2001, 0.1982, 0.1957, 0.1932, 0.1926, 0.1942, 0.1973, 0.2004, 0.2007, 0.2016, 0.2244, 0.3110, 0.4516, 0.5602, 0.6086, 0.6236, 0.6261, 0.6266, 0.6266, 0.6294, 0.6331, 0.6379, 0.6426, 0.6470, 0.6492, 0.6476, 0.6479},
    {0.0187, 0.0202, 0.0213, 0.0216, 0.0216, 0.0216, 0.0220, 0.0227, 0.0236, 0.0246, 0.0259, 0.0284, 0.0358, 0.0604, 0.1052, 0.1412, 0.1505, 0.1414, 0.1249, 0.1089, 0.0957, 0.0858, 0.0774, 0.0702, 0.0656, 0.0630, 0.0616, 0.0613, 0.0618, 0.0619, 0.0612, 0.0602, 0.0590, 0.0587, 0.0605, 0.0650},
    {0.0971, 0.1577, 0.2384, 0.2903, 0.3107, 0.3251, 0.3420, 0.3667, 0.4066, 0.4568, 0.5052, 0.5437, 0.5640, 0.5682, 0.5606, 0.5409, 0.5132, 0.4756, 0.4306, 0.3836, 0.3316, 0.2786, 0.2315, 0.1992, 0.1821, 0.1730, 0.1674, 0.1636, 0.1649, 0.1719, 0.1825, 0.1930, 0.2005, 0.2016, 0.1964, 0.1947},
    {0.0348, 0.0475, 0.0596, 0.0658, 0.0691, 0.0736, 0.0801, 0.0904, 0.1090, 0.1455, 0.2006, 0.2569, 0.3015, 0.3300, 0.3400, 0.3269, 0.2936, 0.2463, 0.1959, 0.1532, 0.1189, 0.0905, 0.0663, 0.0488, 0.0386, 0.0332, 0.0300, 0.0274, 0.0259, 0.0254, 0.0260, 0.0276, 0.0297, 0.0314, 0.0317, 0.0319},
    {0.0145, 0.0161, 0.0181, 0.0188, 0.0193, 0.0206, 0.0226, 0.0260, 0.0323, 0.0461, 0.0689, 0.0895, 0.0941, 0.0807, 0.0593, 0.0410, 0.0292, 0.0216, 0.0166, 0.0137, 0.0122, 0.0114, 0.0106, 0.0100, 0.0098, 0.0097, 0.0095, 0.0095, 0.0094, 0.0093, 0.0093, 0.0094, 0.0096, 0.0100, 0.0103, 0.0108},
};

// Writes a header, the column names, then one line for each row of the table. The counts 38 and 17
// are literals in the text: two name columns plus 36 bands, and the number of rows. Changing the
// table's size means changing them as well.
std::string BuiltInOptimizeColorsText() {
  std::string text =
      "QSAROWLENGTH\t4\rCREATED\t\"9/29/2003\"  # Time: 13:46\rINSTRUMENTATION\t\"Unknown\"\r"
      "MEASUREMENT_SOURCE\t\"Illumination=Unknown\tObserverAngle=Unknown\tWhiteBase=Abs\tFilter=Unknown\"\r"
      "ILLUMINATION_NAME\t\"D50\"\rOBSERVER_ANGLE\t\"2\"\rKEYWORD\t\"SampleID\"\rKEYWORD\t\"SAMPLE_NAME\"\r"
      "NUMBER_OF_FIELDS\t38\rBEGIN_DATA_FORMAT\rSampleID\tSAMPLE_NAME";
  // Gives 36 columns, nm380 to nm730, in the order of the values in a row.
  for (int nm = 380; nm <= 730; nm += 10) text += "\tnm" + std::to_string(nm);
  text += "\rEND_DATA_FORMAT\rNUMBER_OF_SETS\t17\rBEGIN_DATA\r";
  for (int s = 0; s < kOptimiseSamples; ++s) {
    // Numbers start at 1 while the names lag by one: the first line is 1 and "Sample", the second
    // 2 and "Sample__1".
    text += std::to_string(s + 1) + (s == 0 ? "\tSample" : "\tSample__" + std::to_string(s));
    for (double value : kOptimiseReflectances[s]) {
      text += '\t';
      QsaMeasAppendNumber(text, value, 4);
    }
    text += "\r";
  }
  return text + "END_DATA\r";
}

}  // namespace

const char* VxBuiltInOptimizeColorsText() {
  // Built on the first call and kept until the program ends, so the returned pointer stays valid
  // and callers must not free it.
  static const std::string text = BuiltInOptimizeColorsText();
  return text.c_str();
}
