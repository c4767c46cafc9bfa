#pragma once
// The CIECAM02 colour appearance model with CAT02 chromatic adaptation,
// for one set of viewing conditions.
//
// This variant keeps adapted cone responses below 20 on a straight line
// (0.9625 x + 0.75) with a floor at 0.25.  The floor loses information:
// Inverse(Forward(xyz)) does not give xyz back for colours with a floored
// response, which are saturated violets and blues (some 4.6 % of the
// realisable surface colours, none inside the sRGB gamut).  Callers that map
// gamuts must not count on a round trip there.
#include "framework/core/status.h"

struct QsaCiecamViewingConditions {
  // Surround.
  double c, nc, f;
  // Conditions: adapting luminance L_A in cd/m², adopted white, background
  // Y_b, and a sixth value that is kept but used by no computation.
  double adaptingLuminance;
  double white[3];
  double background;
  double reserved;
  // Derived from the conditions by Setup.
  double whiteCat02[3];       // CAT02 cone responses of the white
  double whiteHpe[3];         // Hunt-Pointer-Estévez responses of the adapted white
  double whiteCompressed[3];  // their post-adaptation compressed values
  double whiteAdapted[3];     // the adapted white
  double d, k, fl, n, nbb, ncb, z, aw;
  double inputScale, outputScale;
  double chromaFactor;  // (1.64 - 0.29^n)^0.73
  double inverseCz;     // 1/(c·z)
  double hundredOverFl; // 100/F_L
  double flRoot;        // F_L^0.25
  double inverseFlRoot; // 1/F_L^0.25
  double adaptation[3];        // D·Y_w/W_i + 1 - D per cone channel
  double inverseAdaptation[3];

  // conditions: L_A, X_w, Y_w, Z_w, Y_b and the unused sixth value;
  // surround: c, N_c, F.  With fullAdaptation D is 1.  Returns 0.
  QsaStatus Setup(const double conditions[6], const double surround[3], bool fullAdaptation);
  // L_A 31.83, white D50 (96.42, 100, 82.49), Y_b 20, average surround,
  // full adaptation.
  QsaStatus SetDefault();

  // XYZ (white Y = 100) to lightness J, colourfulness M and hue h (degrees).
  void Forward(const double xyz[3], double jmh[3]) const;
  void ForwardScaled(const double xyz[3], double jmh[3]) const;
  void Inverse(const double jmh[3], double xyz[3]) const;
  void InverseScaled(const double jmh[3], double xyz[3]) const;
  // J of the neutral X = Y = Z = x.
  double NeutralLightness(double x) const;
  double NeutralLightnessScaled(double x) const;

 private:
  // Steps 1 to 3 of the forward model: compressed cone responses.
  void CompressedResponses(const double xyz[3], double out[3]) const;
  double Lightness(const double compressed[3]) const;
};

// The process-wide model, set up with the default conditions on first use.
// Its conditions must not change while conversions run on other threads.
QsaCiecamViewingConditions& QsaCiecamModel();

// The CAT02 matrix (four decimals) and its inverse.
void QsaXYZToCat02(const double xyz[3], double rgb[3]);
void QsaCat02ToXYZ(const double rgb[3], double xyz[3]);
