/*
 * Keeps a session's options as text in its property tree and turns them into numbers or switches
 * when they are read. The typed getters go through TsmGetOptionText and return the caller's
 * fallback when the option is missing or unreadable, so a bad value raises no error. TsmSetOption
 * stores any key it is given; checking it with TsmIsAcceptedOptionKey is up to the caller.
 */
#include "engine/api/option_store.h"

#include <cstdio>
#include <cstring>

#include "framework/platform/text_utils.h"

namespace {

constexpr const char* kPublicKeys[] = {
    "TestOption",        "StrictnessLPerceptual", "StrictnessLColorimetric", "StrictnessLSaturation",
    "GridSizeA2B0",      "GridSizeA2B1",          "GridSizeA2B2",            "GridSizeB2A0",
    "GridSizeB2A1",      "GridSizeB2A2",          "UseLinearization",        "GammaWhite",
    "GammaBlack",        "SaveData2Profile",      "Copyright",               "HueCorrection",
    "MappingTolerance",  "GamutMappingMethod",    "MonitorGammaModel",       "MonitorWhitePoint",
    "MonitorID",         "BlackCompensation",     "ViewingCondition",        "CompensateFluorescence",
    "BalanceBlackPoint", "ICCProfileVersion",     "CopyPerceptualToColRI",
};

// The position is the index into session->gridSize, and the three A2B keys must stay in front for
// the choice of fallback.
constexpr const char* kGridSizeKeys[6] = {"GridSizeA2B0", "GridSizeA2B1", "GridSizeA2B2",
                                          "GridSizeB2A0", "GridSizeB2A1", "GridSizeB2A2"};

}  // namespace

// Keys starting with a dot are private and pass unchecked; others must match a public key exactly,
// including case. An empty key is refused, and key must not be null.
bool TsmIsAcceptedOptionKey(const char* key) {
  if (key[0] == '.') return true;
  for (const char* publicKey : kPublicKeys)
    if (std::strcmp(key, publicKey) == 0) return true;
  return false;
}

QsaStatus TsmSetOption(TsmSession* session, const char* key, const char* text) {
  return QsaSetStringProperty(session->options, key, text);
}

const char* TsmGetOptionText(const TsmSession* session, const char* key, const char* fallback) {
  return QsaGetStringProperty(session->options, key, fallback);
}

double TsmGetOptionDouble(const TsmSession* session, const char* key, double fallback) {
  const char* text = TsmGetOptionText(session, key, nullptr);
  double value = 0;
  // A leading number is enough: "2.5x" gives 2.5, while "x" or an empty text gives the fallback.
  return text && std::sscanf(text, "%lf", &value) == 1 ? value : fallback;
}

int32_t TsmGetOptionInteger(const TsmSession* session, const char* key, int32_t fallback) {
  const char* text = TsmGetOptionText(session, key, nullptr);
  int value = 0;
  // Reading stops at the first character that is no digit, so "3.7" gives 3.
  return text && std::sscanf(text, "%d", &value) == 1 ? value : fallback;
}

int32_t TsmGetOptionBool(const TsmSession* session, const char* key, int32_t fallback) {
  const char* text = TsmGetOptionText(session, key, nullptr);
  if (!text) return fallback;
  // Only these spellings count: "2" or "yes" gives the fallback, not true.
  if (std::strcmp(text, "1") == 0 || QsaCompareStringsIgnoreCase(text, "TRUE") == 0) return 1;
  if (std::strcmp(text, "0") == 0 || QsaCompareStringsIgnoreCase(text, "FALSE") == 0) return 0;
  return fallback;
}

void TsmReadGridSizeOptions(TsmSession* session, double forward, double inverse) {
  for (int i = 0; i < 6; ++i) {
    const double size = TsmGetOptionDouble(session, kGridSizeKeys[i], i < 3 ? forward : inverse);
    // The fraction is cut off, not rounded: "33.9" gives 33.
    session->gridSize[i] = static_cast<int16_t>(size);
  }
}
