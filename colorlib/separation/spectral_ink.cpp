/*
 * Stores measured spectra and names for papers and inks, fills them from property trees and
 * derives Lab values from them. Spectra enter through Assign and leave through SpectrumOrNull, so
 * a vector holds either 36 bands or counts as unknown. The ink class adds its own spectra and name
 * to the inherited paper part and calls the paper's methods explicitly before handling its own
 * members.
 */
#include "colorlib/separation/spectral_ink.h"

#include <algorithm>
#include <cstring>

#include "colorlib/spaces/spectral.h"
#include "framework/platform/text_utils.h"

namespace {

void Assign(qsaVectorG<double>& vector, const double* values) {
  if (!values) {
    vector = qsaVectorG<double>();
    return;
  }
  // A fresh buffer, so that no other vector shares the one written.
  qsaVectorG<double> fresh(kQsaSpectrumBands);
  // If the new buffer does not have the full size, the target keeps its old contents.
  if (fresh.Size() != kQsaSpectrumBands) return;
  std::copy(values, values + kQsaSpectrumBands, fresh.Data());
  vector = fresh;
}

const double* SpectrumOrNull(const qsaVectorG<double>& vector) {
  return vector.Size() == kQsaSpectrumBands ? vector.Data() : nullptr;
}

void SpectrumLab(const qsaVectorG<double>& vector, double* lab) {
  // Starts as zeros, which is the answer for a missing spectrum.
  double values[10] = {};
  if (const double* spectrum = SpectrumOrNull(vector)) QsaSpectrumToColorOrDensity(spectrum, kQsaSigLab, values);
  std::copy(values, values + 3, lab);
}

}  // namespace

void QsaCopyInkName(const char* name, char* buffer) {
  size_t n = 0;
  // Dropped quotes do not count towards the 79 characters; Rot "warm" becomes Rot warm. A null
  // name gives an empty string, and the buffer is terminated in every case.
  for (; name && *name && n + 1 < kQsaInkNameSize; ++name)
    if (*name != '"' && *name != '\'') buffer[n++] = *name;
  buffer[n] = 0;
}

spectralPaper::spectralPaper() : paperName_{}, brightener_(1) {}

spectralPaper::~spectralPaper() = default;

const qsaVectorG<double>& spectralPaper::GetSpectrum() const { return paperSpectrum_; }

void spectralPaper::Clear() {
  Assign(paperSpectrum_, nullptr);
  Assign(paperUVSpectrum_, nullptr);
  paperName_[0] = 0;
  brightener_ = 1;
}

// A source spectrum that is unknown arrives as null and empties the one here, so no old data
// survives the copy.
void spectralPaper::CopyFrom(const spectralPaper& other) {
  Assign(paperSpectrum_, other.PaperSpectrum());
  Assign(paperUVSpectrum_, other.PaperUVSpectrum());
  std::memcpy(paperName_, other.paperName_, sizeof paperName_);
  brightener_ = other.brightener_;
}

QsaStatus spectralPaper::ReadSpectrumKey(const QsaPropertyTree* tree, const char* key, qsaVectorG<double>& vector) {
  if (!QsaHasProperty(tree, key)) return kQsaOk;
  // Read into a local array first, so a failed read leaves the vector as it was.
  double values[kQsaSpectrumBands];
  int32_t count = kQsaSpectrumBands;
  const QsaStatus status = QsaGetDoubleArrayProperty(tree, key, values, &count);
  if (status == kQsaOk) Assign(vector, values);
  return status;
}

// The name buffer must hold kQsaInkNameSize bytes. An absent key leaves the old name in place.
void spectralPaper::ReadNameKey(const QsaPropertyTree* tree, const char* key, const char* encodingKey, char* name) {
  const char* text = QsaGetStringProperty(tree, key, nullptr);
  if (!text) return;
  // Converted before copying, so quotes are dropped and the length is cut on the converted text.
  if (std::strcmp(QsaGetStringProperty(tree, encodingKey, ""), "MacRoman") == 0)
    text = QsaConvertCharset(text, kQsaMacToIso);
  QsaCopyInkName(text, name);
}

QsaStatus spectralPaper::ReadSpectralSettings(const QsaPropertyTree* tree) {
  QsaStatus status = ReadSpectrumKey(tree, "Paper", paperSpectrum_);
  if (status == kQsaOk) status = ReadSpectrumKey(tree, "PaperUV", paperUVSpectrum_);
  // The name and the brightener flag are read even after a spectrum failed. An absent flag resets
  // brightener_ to 1, unlike absent spectra and names, which change nothing.
  ReadNameKey(tree, "PaperName", "PaperNameEncoding", paperName_);
  brightener_ = QsaGetBoolProperty(tree, "BrightenerMightBePresent", 1);
  return status;
}

const double* spectralPaper::PaperSpectrum() const { return SpectrumOrNull(paperSpectrum_); }
const double* spectralPaper::PaperUVSpectrum() const { return SpectrumOrNull(paperUVSpectrum_); }
void spectralPaper::SetPaperSpectrum(const double* values) { Assign(paperSpectrum_, values); }
void spectralPaper::SetPaperUVSpectrum(const double* values) { Assign(paperUVSpectrum_, values); }
void spectralPaper::SetPaperName(const char* name) { QsaCopyInkName(name, paperName_); }
void spectralPaper::GetPaperLab(double* lab) const { SpectrumLab(paperSpectrum_, lab); }

spectralInk::spectralInk() : inkName_{} {}

const qsaVectorG<double>& spectralInk::GetSpectrum() const { return inkSpectrum_; }

// Hides the paper's method rather than overriding it: called through a spectralPaper reference,
// only the paper part would be cleared. CopyFrom and ReadSpectralSettings behave the same way.
void spectralInk::Clear() {
  spectralPaper::Clear();
  Assign(inkSpectrum_, nullptr);
  Assign(inkUVSpectrum_, nullptr);
  inkName_[0] = 0;
}

void spectralInk::CopyFrom(const spectralInk& other) {
  spectralPaper::CopyFrom(other);
  Assign(inkSpectrum_, other.InkSpectrum());
  Assign(inkUVSpectrum_, SpectrumOrNull(other.inkUVSpectrum_));
  std::memcpy(inkName_, other.inkName_, sizeof inkName_);
}

QsaStatus spectralInk::ReadSpectralSettings(const QsaPropertyTree* tree, bool readInkSpectra) {
  QsaStatus status = spectralPaper::ReadSpectralSettings(tree);
  // Without readInkSpectra the ink spectra already stored remain. The ink name is read in either
  // case, even after a failure.
  if (readInkSpectra && status == kQsaOk) status = ReadSpectrumKey(tree, "InkSample", inkSpectrum_);
  if (readInkSpectra && status == kQsaOk) status = ReadSpectrumKey(tree, "InkUVSample", inkUVSpectrum_);
  ReadNameKey(tree, "InkName", "InkNameEncoding", inkName_);
  return status;
}

const double* spectralInk::InkSpectrum() const { return SpectrumOrNull(inkSpectrum_); }
const double* spectralInk::InkUVSpectrum() const { return SpectrumOrNull(inkUVSpectrum_); }
void spectralInk::SetInkSpectrum(const double* values) { Assign(inkSpectrum_, values); }
void spectralInk::SetInkUVSpectrum(const double* values) { Assign(inkUVSpectrum_, values); }
void spectralInk::SetInkName(const char* name) { QsaCopyInkName(name, inkName_); }
void spectralInk::GetInkLabFromSpectrum(double* lab) const { SpectrumLab(inkSpectrum_, lab); }
