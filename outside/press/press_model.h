#pragma once
// A simulated offset press, as a physical model of its own: a spectral
// Yule-Nielsen modified Neugebauer model.  The paper reflects, and its
// optical brightener adds light where the measuring light's ultraviolet
// reaches it through the inks; four inks (printed K, C, M, Y) are layers
// with a transmittance spectrum, and an ink printed wet onto an earlier
// one takes only part of its film (trapping); each ink's dot gain turns
// the nominal area into the effective one, Demichel's overlaps of the
// effective areas weigh the sixteen primaries, and the light reflected at
// the surface adds to all.  The parameters come from fit/fit_press_model.py,
// which fits them once to a published characterisation data set; the
// press fitted to FOGRA39L is built in.
//
// Spectra run from 380 to 730 nm in 10 nm bands.  Colours come from them
// through the D50 / 2 degree weights of each band (fit/d50_2degree_weights.txt,
// as ArgyllCMS's spec2cie converts spectra), relative to the perfect
// diffuser (Y = 100).
#include <array>
#include <string>

constexpr int kPressBands = 36;
using PressSpectrum = std::array<double, kPressBands>;

class PressModel {
 public:
  // The press fitted to FOGRA39L.
  static const PressModel& Fogra39L();
  // The parameters as the fit script writes them; false with a message
  // naming the line for text that is no such record (model unchanged).
  static bool Parse(const std::string& text, PressModel* model, std::string* error);

  // Reflectance of a CMYK colour (0..100 per ink, held to that range).
  // uvShare: the measuring light's ultraviolet relative to the one the
  // data were measured under (0: a light without any, the brightener dark).
  PressSpectrum Reflectance(const double cmyk[4], double uvShare = 1.0) const;

 private:
  struct Primary {
    PressSpectrum paperPart;       // reflected by the paper through the inks
    PressSpectrum brightenerPart;  // the brightener's light through the inks
  };
  void MakePrimaries();
  void EffectiveAreas(const double cmyk[4], double areas[4]) const;

  PressSpectrum paper_{};
  PressSpectrum brightener_{};
  PressSpectrum ink_[4] = {};  // C, M, Y, K
  double uv_[4] = {};
  double trapping_[4] = {};
  double yuleNielsen_ = 1;
  double surface_ = 0;
  double spread_[4][3] = {};
  Primary primaries_[16];
};

// XYZ (perfect white Y = 100, D50, 2 degree) of a reflectance spectrum.
void PressXyz(const PressSpectrum& reflectance, double xyz[3]);
// The weights' white (the perfect diffuser) and CIELAB relative to it.
const double* PressWhite();
void PressLab(const double xyz[3], double lab[3]);
void PressXyzOfLab(const double lab[3], double xyz[3]);
// The three bands' weights as spectra (X, Y, Z): smooth functions whose
// sums make any small change of a spectrum's colour.
const PressSpectrum* PressWeights();
