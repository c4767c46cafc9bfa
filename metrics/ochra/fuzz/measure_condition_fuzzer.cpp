// Feeds arbitrary texts to the measure conditions (the first byte chooses
// the key) and to the hexadecimal reader.  A text that is accepted must
// read back as a text that is accepted again with the same meaning, an
// accepted illumination must give finite weight factors, and hexadecimal
// text must come back as its lowercase form.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "metrics/ochra/measure_conditions.h"
#include "metrics/ochra/vocabulary.h"
#include "metrics/ochra/weight_factors.h"
#include "metrics/utilities/hex_string.h"

namespace {

using Norvane::Ochra::KvMeasureConditions;

const char* const kKeys[] = {Norvane::Ochra::KeyIllumination,     Norvane::Ochra::KeyObserver,
                             Norvane::Ochra::KeyWhiteBase,        Norvane::Ochra::KeyDensityStandard,
                             Norvane::Ochra::KeyDensityFilterMode, Norvane::Ochra::KeyFilter,
                             Norvane::Ochra::KeyType,             Norvane::Ochra::KeyDeltaEFormula};

void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckWeights(const KvMeasureConditions& conditions) {
  const Norvane::Ochra::Internals::Weightfactors factors(conditions);
  for (std::uint16_t axis = 0; axis < 3; ++axis) {
    for (const float w : factors[axis]) Require(std::isfinite(w));
  }
}

void CheckCondition(const std::string& key, const std::string& text) {
  KvMeasureConditions conditions;
  try {
    conditions.SetMeasureCondition(key, text);
  } catch (const std::exception&) {
    return;
  }
  KvMeasureConditions again;
  again.SetMeasureCondition(key, conditions.GetMeasureCondition(key));
  Require(again == conditions);
  if (key == Norvane::Ochra::KeyIllumination &&
      conditions.GetIllumination().GetType() != Norvane::Ochra::IlluminationUserdefined) {
    try {
      CheckWeights(conditions);
    } catch (const std::exception&) {
      // Illuminations without a table ("Undefined") are refused there.
    }
  }
}

void CheckHex(const std::string& text) {
  std::string bytes;
  try {
    bytes = Norvane::Utilities::Tools::HexStringHelper::StringFromHexString(text);
  } catch (const std::exception&) {
    return;
  }
  std::string lower;
  for (const char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  Require(Norvane::Utilities::Tools::HexStringHelper::ToHexString(bytes) == lower);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  constexpr size_t kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);
  if (data[0] % (kKeyCount + 1) == kKeyCount) {
    CheckHex(text);
  } else {
    CheckCondition(kKeys[data[0] % (kKeyCount + 1)], text);
  }
  return 0;
}
