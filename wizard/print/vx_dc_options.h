#pragma once
// The camera profile options: tint neutralising, contrast, saturation of
// saturated and of pastel colours, shadow and highlight enhancement,
// exposure push, chromatic adaptation, colour sets and the light source of
// the photograph, and how they are handed to the profile engine.
//
// The record owns its two colour sets: a copy duplicates them and a move
// takes them, so no two records ever free the same set.
#include <cstdint>

#include "framework/core/status.h"

struct QsaMeasData;
struct TsmHandle;

// A data set owned by one holder: copies are deep, moves hand it over.
class TVxOwnedMeasData {
 public:
  TVxOwnedMeasData() = default;
  TVxOwnedMeasData(const TVxOwnedMeasData& other);
  TVxOwnedMeasData(TVxOwnedMeasData&& other) noexcept : set_(other.set_) { other.set_ = nullptr; }
  TVxOwnedMeasData& operator=(const TVxOwnedMeasData& other);
  TVxOwnedMeasData& operator=(TVxOwnedMeasData&& other) noexcept;
  ~TVxOwnedMeasData() { reset(); }

  QsaMeasData* get() const { return set_; }
  // Frees the held set and takes the given one.
  void reset(QsaMeasData* set = nullptr);

 private:
  QsaMeasData* set_ = nullptr;
};

// What an options record sends the engine through; the engine's own exports
// unless a caller hands in others.
struct TVxEngineOptionCalls {
  QsaStatus (*setOption)(TsmHandle* handle, const char* key, const char* value);
  QsaStatus (*setViewingCondition)(TsmHandle* handle, const char* name, const double* spectrum36);
};

constexpr int kVxIlluminationBands = 36;  // 380 .. 730 nm in 10 nm steps
constexpr int kVxMaxIndividualColors = 8;

struct DCOptions {
  DCOptions() { Init(); }

  // The defaults: contrast 50, shadow enhancement high at 3, push 30,
  // chromatic adaptation on, everything else off, no sets, no light.
  void Init();
  void FreeSets();
  void SetNeutralGray(int32_t flag) { DCNeutralGray = flag; }
  void SetSuggestNeutralGray(int32_t flag) { DCSuggestNeutralGray = flag; }
  // Strengths clamped to -100..100.
  void SetContrast(int32_t on, int32_t strength);
  void SetSaturation(int32_t on, int32_t removeAll, int32_t saturated, int32_t pastel);
  // Kinds kept as given, strengths clamped to 0..100.
  void SetEnhanceDark(int32_t use, int32_t kind, int32_t strength);
  void SetEnhanceLight(int32_t use, int32_t kind, int32_t strength);
  void SetPush(int32_t value);  // 0..100
  // A copy of the set cut to its first 8 patches; null clears.
  void SetIndividualColors(const QsaMeasData* set);
  // A null spectrum only turns the light off; a name keeps 63 characters.
  void SetIllumination(const double* spectrum, const char* name);
  // The adjustments and both sets of the other record (clamped as by the
  // setters); the name, the neutral-grey flags, the light and the intent
  // choice stay.  20003 for null.
  QsaStatus CopyFrom(const DCOptions* other);
  // Every option to the engine handle at the address, in the engine's
  // order; the first refused option ends it with its status.  20003 for a
  // null address or handle.
  QsaStatus SetEngineOptions(TsmHandle* const* handle, const TVxEngineOptionCalls* calls = nullptr) const;

  char DCOptName[64];
  int32_t DCNeutralizeTints;
  int32_t DCNeutralizeTintsStrength;  // 0..100
  int32_t DCContrast;
  int32_t DCContrastStrength;  // -100..100
  int32_t DCSaturation;
  int32_t DCRemovebAllSaturation;
  int32_t DCSatStrengthSaturation;  // -100..100
  int32_t DCSatStrengthPastel;      // -100..100
  int32_t DCUseEnhanceDark;
  int32_t DCContrastEnhanceDark;  // -1 low, 0 none, 1 high
  int32_t DCEnhanceDarkStrength;  // 0..100
  int32_t DCUseEnhanceLight;
  int32_t DCContrastEnhanceLight;
  int32_t DCEnhanceLightStrength;  // 0..100
  int32_t DCPush;                  // 0..100
  int32_t DCChromaAdaptation;      // -1 partial, 0 no, 1 yes
  TVxOwnedMeasData DCIndividualColors;  // at most 8 patches
  TVxOwnedMeasData DCOptimizeColors;    // null: the built-in colours
  int32_t DCNeutralGray;
  int32_t DCSuggestNeutralGray;
  int32_t DCUseIllumination;
  double DCIllumination[kVxIlluminationBands];
  char DCIlluminationName[64];
  int32_t DCKeepColorimetricIntent;
};

// The measurement text of the 17 spectral colours the engine optimises for
// when no set of the user's is given (CR line ends, TAB fields).
const char* VxBuiltInOptimizeColorsText();
