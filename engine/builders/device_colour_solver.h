#pragma once
// Device values that print a wanted colour, found through a profile's own
// device-to-PCS table: a damped Gauss-Newton search along chosen
// directions of the device space, kept within the ink limits.  The grey
// axis refinement and the refinement of the colorimetric output table use
// it.
#include <cstdint>

#include "cmm/world/color_world.h"
#include "framework/core/status.h"

inline constexpr int kTsmSolverDirections = 4;

// A colour world of one profile with the given intent, device to Lab (or
// PCS to device when inputSpace is the PCS); the world is disposed of with
// the record.
struct TsmProfileWorld {
  QsaColorWorld* world = nullptr;
  TsmProfileWorld() = default;
  TsmProfileWorld(const TsmProfileWorld&) = delete;
  TsmProfileWorld& operator=(const TsmProfileWorld&) = delete;
  ~TsmProfileWorld();
};

// 4 (as the grey refinement reports it) when the world cannot be made.
QsaStatus TsmMakeProfileWorld(QsaProfileRec* profile, int intent, TsmProfileWorld* out, uint32_t inputSpace = 0);

// What one solve works with.  Device values are in the device space's
// units (0..100 for inks); the colour is the world's PCS (Lab).
struct TsmDeviceSolver {
  const QsaColorWorld* world;
  int channels;                    // 3 or 4
  double maxima[4];                // the largest value of each channel
  double totalLimit;               // the largest sum of all channels
  double weights[3];               // of the squared L*, a*, b* errors
  int directionCount;              // 1..4
  double directions[kTsmSolverDirections][4];  // in device units per step unit
  int iterations;
  double goodEnough;               // weighted squared error at which a solve stops
};

// The Lab colour of device values through the solver's world.
QsaStatus TsmDeviceColour(const TsmDeviceSolver& solver, const double* device, double* lab);

// Device values moved into the limits: each channel within 0..its maximum,
// then the colour channels (all but a fourth) scaled down to the total
// limit, and the fourth cut when it alone exceeds it.
void TsmKeepWithinInkLimits(const TsmDeviceSolver& solver, double* device);

// Moves device (in place) so that the world prints target; error receives
// the weighted squared error left.  The world's status when it fails.
QsaStatus TsmSolveDeviceColour(const TsmDeviceSolver& solver, const double* target, double* device, double* error);
