#pragma once
// Chromatic adaptation of XYZ colours from one white to another through a
// choice of cone-response matrices, and the XYZ of reflectance spectra
// under an illuminant, adapted to a destination white.
#include <cstdint>

#include "colorlib/spaces/spectral_tables.h"
#include "framework/core/status.h"

// Cone-response matrices (any other type, 0 included, is CAT02).
enum : int32_t {
  kQsaAdaptCAT02 = 0,
  kQsaAdaptType2 = 2,
  kQsaAdaptBradford = 3,
  kQsaAdaptCMCCAT2000 = 4,
  kQsaAdaptVonKries = 5,
  kQsaAdaptXYZScaling = 6,
};

class ChromaticAdaptation {
 public:
  ChromaticAdaptation();

  // Identity matrix, type 0, both whites D50, the D50 illuminant and the
  // default observer; not pending.
  void Reset();
  // The source illuminant (36 bands, 380..730 nm); the source white
  // becomes its white point with Y = 100.  The matrix is then pending.
  void SetIlluminant(const double* spectrum);
  // Null selects the default observer.
  void SetObserver(const QsaObserverTable* observer);

  // Builds the matrix that carries sourceWhite to destinationWhite with
  // the given degree of adaptation (1 full).  Both whites are scaled in
  // place to Y = 100, and a white whose largest component then exceeds 500
  // is scaled down to 500 with status 20701 (the matrix is still built).
  // 20701 with nothing changed when a Y is 0 or a cone response vanishes.
  QsaStatus ComputeMatrix(int32_t adaptationType, double* sourceWhiteXYZ, double* destinationWhiteXYZ,
                          double degree);
  // out = matrix x in; 2001 while the matrix is pending (the stale matrix
  // is used).  out may be in.
  QsaStatus Apply(const double* in, double* out) const;
  // Brings a pending matrix up to date and copies it (row-major) to out.
  QsaStatus GetMatrix(double* out);
  // The XYZ of the reflectance under the illuminant and observer, times
  // the matrix (brought up to date first).
  QsaStatus AdaptSpectrum(const double* reflectance, double* xyz);

  bool IsPending() const { return pending_; }
  int32_t Type() const { return type_; }
  const double* SourceWhite() const { return sourceWhite_; }
  const double* DestinationWhite() const { return destinationWhite_; }

 private:
  QsaStatus UpdatePending();

  bool pending_;
  double matrix_[9];
  int32_t type_;
  double sourceWhite_[3];
  double destinationWhite_[3];
  double illuminant_[kQsaSpectrumBands];
  const QsaObserverTable* observer_;
};
