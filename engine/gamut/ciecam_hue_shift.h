#pragma once
// The hue part of the CIECAM02 mapping: how far each device primary peaks
// out of the gamut boundary round it, and the mapped hue per hue sample
// that carries each reference primary to its device primary (or follows
// the device corners when the device has no primaries).
#include "colorlib/measure/meas_data.h"
#include "engine/gamut/ciecam_parameters.h"
#include "engine/gamut/hue_table.h"

constexpr int kTsmHuePrimaries = 6;
constexpr int kTsmBluePrimary = 4;

double TsmWrap360(double h);  // one turn added or taken away
double TsmWrap180(double h);  // into (-180, 180]

// The lightness factor of the hue-shift width: through
// (0|15, factor15), (40, factor40), (85|100, factor85).
double TsmHueShiftLightnessFactor(const TsmCiecamParameters& p, double J);
double TsmBumpKernel(double x);
double TsmBumpShift(double x);  // -0.999 K(x) atan(x)
double TsmCornerShift(double a, double b, double c, double dp, double dn);
double TsmFlatteningShift(double a, double x, double B, double C, double e, double f, double gp, double gn);
double TsmPrimaryShift(double a, double b, double c);

// J, M, h of the device and the reference primaries in the order red,
// yellow, green, cyan, blue, magenta, with the device primaries' peak
// factors on their left and right (0..2).
struct TsmHuePrimaries {
  double device[kTsmHuePrimaries][3];
  double reference[kTsmHuePrimaries][3];
  double peakLeft[kTsmHuePrimaries];
  double peakRight[kTsmHuePrimaries];
};

// Peak factors of the device primaries against the cusp table.
void TsmMeasurePrimaryPeaks(const TsmHueTable& device, TsmHuePrimaries* primaries);
// Mapped hue column of target from the primaries.
void TsmBuildPrimaryHueShift(const TsmCiecamParameters& p, const TsmHuePrimaries& primaries, TsmHueTable* target);
// Mapped hue column of target from the device corner set, converted in
// place to its polar form; 20003 without a set.
QsaStatus TsmBuildCornerHueShift(const TsmCiecamParameters& p, QsaMeasData* cornerSet, TsmHueTable* target);
