#pragma once
// Paper and ink described by measured reflectance spectra (36 bands,
// 380..730 nm) and names.  An ink's inherited paper part holds the ink
// printed on a black substrate; a light source keeps its spectrum in the
// ink part.
#include <cstdint>

#include "colorlib/numeric/shared_matrix.h"
#include "colorlib/spaces/spectral_tables.h"
#include "framework/core/property_tree.h"

inline constexpr int kQsaInkNameSize = 80;

class spectralPaper {
 public:
  spectralPaper();
  virtual ~spectralPaper();
  // The spectrum this object stands for: the paper's here.
  virtual const qsaVectorG<double>& GetSpectrum() const;

  // Spectra emptied, name cleared, brighteners possible.
  void Clear();
  void CopyFrom(const spectralPaper& other);
  // The keys "Paper", "PaperUV" (36 values each), "PaperName" with
  // "PaperNameEncoding" and "BrightenerMightBePresent".  A malformed
  // spectrum stops the spectra that follow; the failure is returned.
  QsaStatus ReadSpectralSettings(const QsaPropertyTree* tree);

  bool HasPaperSpectrum() const { return paperSpectrum_.Size() == kQsaSpectrumBands; }
  const double* PaperSpectrum() const;  // null when unknown
  const double* PaperUVSpectrum() const;
  void SetPaperSpectrum(const double* values);  // null empties it
  void SetPaperUVSpectrum(const double* values);
  const char* PaperName() const { return paperName_; }
  // Double quotes and apostrophes are dropped; cut to 79 characters.
  void SetPaperName(const char* name);
  int32_t Brightener() const { return brightener_; }
  void SetBrightener(int32_t brightener) { brightener_ = brightener; }
  // 'Lab ' of the paper spectrum; zeros without one.
  void GetPaperLab(double* lab) const;

 protected:
  // Reads one 36-value key into vector; absent keys change nothing.
  static QsaStatus ReadSpectrumKey(const QsaPropertyTree* tree, const char* key, qsaVectorG<double>& vector);
  // Reads name key with its encoding key into name.
  static void ReadNameKey(const QsaPropertyTree* tree, const char* key, const char* encodingKey, char* name);

  qsaVectorG<double> paperSpectrum_;
  qsaVectorG<double> paperUVSpectrum_;
  char paperName_[kQsaInkNameSize];
  int32_t brightener_;  // 1: optical brighteners may be present
};

class spectralInk : public spectralPaper {
 public:
  spectralInk();
  const qsaVectorG<double>& GetSpectrum() const override;

  void Clear();
  void CopyFrom(const spectralInk& other);
  // The paper keys (the ink on black), with readInkSpectra the keys
  // "InkSample" and "InkUVSample", and "InkName" with "InkNameEncoding".
  QsaStatus ReadSpectralSettings(const QsaPropertyTree* tree, bool readInkSpectra);

  bool HasInkSpectrum() const { return inkSpectrum_.Size() == kQsaSpectrumBands; }
  const double* InkSpectrum() const;
  const double* InkUVSpectrum() const;  // null when unknown
  void SetInkSpectrum(const double* values);
  void SetInkUVSpectrum(const double* values);
  const char* InkName() const { return inkName_; }
  void SetInkName(const char* name);
  void GetInkLabFromSpectrum(double* lab) const;

 protected:
  qsaVectorG<double> inkSpectrum_;
  qsaVectorG<double> inkUVSpectrum_;
  char inkName_[kQsaInkNameSize];
};

// Copies a name without double quotes and apostrophes into a buffer of
// kQsaInkNameSize bytes.
void QsaCopyInkName(const char* name, char* buffer);
