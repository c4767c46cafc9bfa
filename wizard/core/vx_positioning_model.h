#pragma once
// Where an instrument rests on the screen: the positioning model learns
// from seven measured plain colours (black, the three primaries at full
// and at half level) how display and instrument respond, and turns a
// later measurement of the positioning picture back into the red and blue
// drive values under the instrument.  The picture's red grows from left to
// right and its blue from top to bottom.
#include <cstdint>

#include "framework/core/status.h"
#include "framework/platform/geometry.h"

struct QsaPixmap;

constexpr int kPositioningBands = 36;

// The spectra the model learns, in the order of its flags.
enum TVxPositioningSpectrum : int {
  kPositionBlack,
  kPositionRed,
  kPositionGreen,
  kPositionBlue,
  kPositionHalfRed,
  kPositionHalfGreen,
  kPositionHalfBlue,
  kPositionSpectra
};

struct TVxPositioningModel {
  int32_t stored[kPositionSpectra] = {};
  double inverse[3][3] = {};
  int32_t redIndex = 0, greenIndex = 0, blueIndex = 0;
  double spectra[kPositionSpectra][kPositioningBands] = {};
  double gamma[3] = {1.0, 1.0, 1.0};

  void SetBlack(const double* spectrum) { Store(kPositionBlack, spectrum); }
  void SetHalfRed(const double* spectrum) { Store(kPositionHalfRed, spectrum); }
  void SetHalfGreen(const double* spectrum) { Store(kPositionHalfGreen, spectrum); }
  void SetHalfBlue(const double* spectrum) { Store(kPositionHalfBlue, spectrum); }
  // The full primaries also fix the band at which their channel is read.
  void SetRed(const double* spectrum);
  void SetGreen(const double* spectrum);
  void SetBlue(const double* spectrum);
  // Once all seven spectra are known: the inverse response and the gammas; 1.
  int32_t Update();
  // The red, green and blue drive values (0 .. 255) of a measured
  // spectrum; false until all seven spectra are known.
  bool Estimate(const double* spectrum, double* rgb) const;
  bool IsComplete() const;

 private:
  void Store(int which, const double* spectrum);
  int32_t PeakIndex(int which) const;
};

// The marker point of drive values in an item rectangle: red across, blue down.
QsaPoint VxPositionMarker(const QsaRect& item, double red, double blue);
// The positioning picture of width x height ('RGB ', 8 bits): red = x 255 /
// (width - 1), blue = y 255 / (height - 1), green 100, or inside the
// overlay (scaled to fit, centred) 255 minus its 8-bit value.  A null
// overlay leaves the picture plain.  20003 for a size below 1.
QsaStatus VxBuildPositioningPicture(int32_t width, int32_t height, QsaPixmap* overlay, QsaPixmap** out);
