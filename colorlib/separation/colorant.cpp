/*
 * Holds the settings of one ink channel, such as colour, gradation, priority and ink limit, and
 * fills them from a settings text. The colour has two sources, an ink spectrum kept by the
 * spectralInk base and the stored fullTone_ values, and GetLab prefers the spectrum.
 * ReadChannelKeyword finds the text, ReadChannelSettings has it parsed into a property tree and
 * moves the entries into the fields, and the owner decides whether priority and ink limit may
 * change.
 */
#include "colorlib/separation/colorant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "colorlib/separation/colorant_list.h"
#include "framework/core/property_text.h"
#include "framework/platform/plain_numbers.h"

namespace {

constexpr size_t kChannelTextLength = 1023;

bool IsDeviceSpace(icColorSpaceSignature space) {
  return space == kQsaSigCMY || space == kQsaSigCMYK || space == kQsaSigRGB;
}

}  // namespace

QsaPropertyTree* QsaReadInkSettingsText(const char* text, size_t maxLength) {
  QsaPropertyTree* tree = QsaNewPropertyTree();
  if (!tree || !text) return tree;
  // strnlen bounds the read, so a text without a terminator within maxLength is cut there. Every
  // single quote becomes a double quote, including an apostrophe inside a value.
  std::string quoted(text, strnlen(text, maxLength));
  std::replace(quoted.begin(), quoted.end(), '\'', '"');
  // A text that does not parse leaves what it did parse.
  QsaReadPropertyTreeFromMemory(tree, quoted.data(), quoted.size());
  return tree;
}

// Indexes outside the table act as fixed end points: -1 gives 0 and count gives 100, so an empty
// gradation has just these two.
double ColorantGradation::GetSamplingPoint(int32_t i) const {
  return i < 0 ? 0.0 : i >= count ? 100.0 : samplingPoints[i];
}

double ColorantGradation::GetInkCoverage(int32_t i) const {
  return i < 0 ? 0.0 : i >= count ? 100.0 : inkCoverages[i];
}

QsaStatus ColorantGradation::Set(int32_t n, const double* points, const double* coverages) {
  if (n < 0 || n > kQsaGradationMaxPoints || (n > 0 && (!points || !coverages))) return kQsaBadArgument;
  std::copy(points, points + n, samplingPoints);
  std::copy(coverages, coverages + n, inkCoverages);
  count = n;
  return kQsaOk;
}

TColorant::TColorant()
    : active_(1),
      fullTone_{},
      position_(0),
      channelIndex_(0),
      inkPriority_(0),
      individualInkLimit_(100),
      isDefault_(1),
      owner_(nullptr),
      gradation_{} {
  // Reset copies channelIndex_ into position_, so the initialisers must have set it first.
  Reset();
}

void TColorant::Reset() {
  position_ = channelIndex_;
  std::fill(fullTone_, fullTone_ + 10, 0.0);
  fullTone_[0] = 50;
  active_ = 1;
  isDefault_ = 1;
  inkPriority_ = 0;
  individualInkLimit_ = 100;
  spectralInk::Clear();
  gradation_ = ColorantGradation{};
}

void TColorant::GetLab(double* out, double step) const {
  std::fill(out, out + 10, 0.0);
  if (HasInkSpectrum()) {
    GetInkLabFromSpectrum(out);
    // Cuts toward zero to a multiple of step: with 0.05, 52.37 becomes 52.35. A step of 0, as
    // CopyFrom passes, leaves the values as computed.
    if (step > 1e-9 && step < 0.1)
      for (int i = 0; i < 3; ++i) out[i] = step * std::trunc(out[i] / step);
    return;
  }
  const bool untouched = !HasPaperSpectrum() && !PaperUVSpectrum() && !inkUVSpectrum_.Size() && !paperName_[0] &&
                         !inkName_[0] && isDefault_;
  if (untouched) {
    out[0] = 50;
    return;
  }
  std::copy(fullTone_, fullTone_ + 10, out);
}

void TColorant::SetLab(const double* lab) {
  std::copy(lab, lab + 10, fullTone_);
  QsaColorClip(kQsaSigLab, fullTone_);
  // GetLab prefers an ink spectrum to fullTone_, so one left in place would hide the colour just
  // stored.
  SetInkSpectrum(nullptr);
  isDefault_ = 0;
}

void TColorant::SetActive(bool active) {
  active_ = active ? 1 : 0;
  isDefault_ = 0;
}

void TColorant::SetIndividualInkLimit(double limit) {
  individualInkLimit_ = limit;
  isDefault_ = 0;
}

void TColorant::CopyFrom(const TColorant& other) {
  // Reading through GetLab stores the colour computed from the spectrum when other has one. owner_
  // is not copied, so this colorant stays with its own list.
  other.GetLab(fullTone_, 0);
  channelIndex_ = other.channelIndex_;
  position_ = other.position_;
  active_ = other.active_;
  inkPriority_ = other.inkPriority_;
  individualInkLimit_ = other.individualInkLimit_;
  gradation_ = other.gradation_;
  spectralInk::CopyFrom(other);
  isDefault_ = 0;
}

bool TColorant::GovernedBySeparation() const {
  if (!owner_) return false;
  if (IsDeviceSpace(owner_->GetColorSpace())) return true;
  // Outside the device spaces only channel indexes below 4 can be governed; the fifth channel,
  // index 4, keeps its own limit.
  return owner_->UsesCMYKSeparation() && channelIndex_ < 4;
}

QsaStatus TColorant::ReadChannelSettings(const char* text) {
  QsaPropertyTree* tree = QsaReadInkSettingsText(text, kChannelTextLength);
  if (!tree) return kQsaOutOfMemory;
  const icColorSpaceSignature space = owner_ ? owner_->GetColorSpace() : 0;
  // The spectrum is read first because the Lab text counts only when no ink spectrum is present. A
  // failing status is returned at the end, after the other settings have been applied.
  const QsaStatus status = ReadSpectralSettings(tree, space != kQsaSigRGB && space != kQsaSigCMYK);
  if (const char* lab = QsaGetStringProperty(tree, "LabFullToneColor", nullptr); lab && !HasInkSpectrum()) {
    double values[10] = {};
    for (double& value : values)
      if (!QsaReadPlainNumber(lab, &value, &lab)) break;
    SetLab(values);
  }
  if (!owner_ || owner_->GetInkControl() == 2)
    inkPriority_ = QsaGetDoubleProperty(tree, "InkPriority", inkPriority_);
  if (!GovernedBySeparation())
    individualInkLimit_ = QsaGetDoubleProperty(tree, "IndividualInkLimit", individualInkLimit_);
  isDefault_ = 0;
  QsaDisposePropertyTree(tree, true);
  return status;
}

QsaStatus TColorant::ReadChannelKeyword(const QsaMeasData* ds) {
  char keyword[32];
  // The number is one-based with at least two digits: index 0 gives QSAMCCHANNEL01, index 11
  // QSAMCCHANNEL12.
  std::snprintf(keyword, sizeof keyword, "QSAMCCHANNEL%.2d", channelIndex_ + 1);
  const char* text = QsaMeasDataGetKeyword(ds, keyword, nullptr);
  if (!text) return kQsaAnsweredNo;
  return ReadChannelSettings(text);
}
