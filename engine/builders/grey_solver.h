#pragma once
// The solver that finds device values printing a neutral grey, as the grey
// axis refinement of a printer's output tables uses it: the profile's own
// device-to-PCS table of the table's intent, the darkest colour it can
// print, the lightness of the device white and, for four-channel devices,
// the grey exchange between black and the three colour inks.  Device
// values and colours are in 0..255 units, the colour world's 16-bit words
// / 257: L* x 2.55, a* and b* + 128 (so a neutral has a* = b* = 128).
#include <cstdint>

#include "engine/builders/device_colour_solver.h"

inline constexpr double kTsmNeutralUnits = 128;

struct TsmGreySolver {
  TsmProfileWorld world;    // device to PCS with the intent of the table being refined
  TsmProfileWorld reverse;  // PCS to device, when asked for
  uint32_t deviceSpace = 0, pcs = 0;
  int channels = 0;
  int mode = 0;                       // 0 perceptual, 1 colorimetric
  double lightnessRange[2] = {};      // the levels refined
  double darkestLightness = 0;        // of the darkest colour the world prints
  double darkestDevice[4] = {};       // its device values
  double whiteLightness = 0;          // of the device white, rounded
  int iterations = 24;
  double weights[3] = {1.0, 0.8, 1.0};  // of the L*, a*, b* errors
  double lightnessDivisor = 7.0;        // the L* error is divided by it first
  // Four-channel devices: the colour inks' amount that darkens as much as
  // 50 of black, three times, and -50 for black.
  double exchange[4] = {};
  double start[4] = {};  // where a solve without start values begins
  // The limits the solutions keep, in the device space's units (0..100
  // for inks): the full range of each channel until the caller sets them.
  double maxima[4] = {};
  double totalLimit = 0;
};

// Fills the record for the profile's tables of the given intent (mode):
// 4 when a colour world cannot be made, 5 when it cannot evaluate a colour.
// lightnessMin and lightnessMax are L* (0..100); secondWorld also makes the
// PCS-to-device world.
QsaStatus TsmPrepareGreySolver(QsaProfileRec* profile, int mode, double lightnessMin, double lightnessMax,
                               TsmGreySolver* record, int solverMode, bool secondWorld);

// The colour (0..255 units) the world prints for device values (0..255),
// 16 bits in and out; 5 when the world fails.
QsaStatus TsmGreySolverColour(const TsmGreySolver& record, const double* device, double* colour);

// Device values (in place, 0..255) that print target (0..255 units): the
// three colour inks move, and for four channels the grey exchange too.
// error receives the weighted squared error left (in L*, a*, b* units).
// 5 when the world fails.
QsaStatus TsmSolveGrey(const TsmGreySolver& record, const double* target, double* device, double* error);
