#pragma once
// One colorant of an ink set: its name and spectra, full-tone colour,
// place in the separation order, priority and ink limit.
#include <cstdint>

#include "colorlib/measure/meas_data.h"
#include "colorlib/separation/spectral_ink.h"

class TColorantList;

inline constexpr int kQsaGradationMaxPoints = 100;

// The gradation of a colorant: the wanted ink coverage (percent) at each
// of count nominal device values (percent, increasing).
struct ColorantGradation {
  double samplingPoints[kQsaGradationMaxPoints];
  double inkCoverages[kQsaGradationMaxPoints];
  int32_t count;

  int32_t GetCount() const { return count; }
  // 0 below the first point, 100 from count on.
  double GetSamplingPoint(int32_t i) const;
  double GetInkCoverage(int32_t i) const;
  // Takes n points; 20003 (record unchanged) for n outside
  // 0..kQsaGradationMaxPoints or null arrays with n > 0.
  QsaStatus Set(int32_t n, const double* points, const double* coverages);
};

class TColorant : public spectralInk {
 public:
  TColorant();

  // position = channelIndex, full tone (50, 0, 0), active, default, no
  // priority, limit 100, spectra and names emptied, gradation cleared.
  void Reset();
  // The colour: from the ink spectrum when there is one (each of L*, a*,
  // b* cut to a multiple of step for steps between 1e-9 and 0.1); (50, 0,
  // 0) for an untouched colorant; else the full tone.  out has ten values.
  void GetLab(double* out, double step) const;
  // The full tone, clipped to the ranges of 'Lab '; the ink spectrum is
  // dropped (the name stays).
  void SetLab(const double* lab);
  void CopyFrom(const TColorant& other);
  // The channel settings text of a "QSAMCCHANNELnn" keyword (apostrophes
  // for double quotes).
  QsaStatus ReadChannelSettings(const char* text);
  // Reads the keyword of this channel from ds; 20001 when it has none.
  QsaStatus ReadChannelKeyword(const QsaMeasData* ds);

  bool IsActive() const { return active_ != 0; }
  void SetActive(bool active);
  const double* FullTone() const { return fullTone_; }
  int16_t Position() const { return position_; }
  void SetPosition(int16_t position) { position_ = position; }
  int16_t ChannelIndex() const { return channelIndex_; }
  void SetChannelIndex(int16_t index) { channelIndex_ = index; }
  double InkPriority() const { return inkPriority_; }
  void SetInkPriority(double priority) { inkPriority_ = priority; }
  double IndividualInkLimit() const { return individualInkLimit_; }
  void SetIndividualInkLimit(double limit);
  bool IsDefault() const { return isDefault_ != 0; }
  // Whether the colorant keeps a limit of its own: always outside a list,
  // never in an 'RGB ', 'CMY ' or 'CMYK' list, and not for the first four
  // channels of a list that separates them as CMYK.
  bool HasIndividualInkLimit() const { return !GovernedBySeparation(); }
  TColorantList* Owner() const { return owner_; }
  void SetOwner(TColorantList* owner) { owner_ = owner; }
  const ColorantGradation& GetGradation() const { return gradation_; }
  ColorantGradation& GetGradation() { return gradation_; }

 private:
  // Whether the separation sets this ink's limit (so its own is not read).
  bool GovernedBySeparation() const;

  int32_t active_;
  double fullTone_[10];
  int16_t position_;
  int16_t channelIndex_;
  double inkPriority_;
  double individualInkLimit_;
  int32_t isDefault_;
  TColorantList* owner_;
  ColorantGradation gradation_;
};

// Reads a settings text whose double quotes are written as apostrophes
// (at most maxLength characters of it) into a new tree; null when out of
// memory.  Free it with QsaDisposePropertyTree(tree, true).
QsaPropertyTree* QsaReadInkSettingsText(const char* text, size_t maxLength);
