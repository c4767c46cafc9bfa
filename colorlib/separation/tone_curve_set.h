#pragma once
// Editable tone curves, one per channel of a colour space (at most ten).
// A curve maps 0..100 onto 0..100: a base curve sampled at 100 points plus
// a correction interpolated through 2..32 control points.  The control
// points hold absolute outputs; the interpolation runs over their
// differences from the base curve.  The record is plain data and is copied
// by value.
#include <cstdint>

#include "colorlib/spaces/color_space_codes.h"

inline constexpr int kQsaToneCurveChannels = 10;
inline constexpr int kQsaToneCurveMaxPoints = 32;
inline constexpr int kQsaToneCurveBaseSamples = 100;

enum : int32_t {
  kQsaToneCurveSpline = 1,
  kQsaToneCurveLinear = 2,
};

struct toneCurveSet {
  int32_t kind;  // 4 once initialised
  icColorSpaceSignature space;
  int32_t pointCount[kQsaToneCurveChannels];
  double pointX[kQsaToneCurveChannels][kQsaToneCurveMaxPoints];  // strictly increasing, 0..100
  double pointY[kQsaToneCurveChannels][kQsaToneCurveMaxPoints];
  // Spline coefficients of the correction; in linear mode coefA holds the
  // corrections at the control points.
  double coefA[kQsaToneCurveChannels][kQsaToneCurveMaxPoints];
  double coefB[kQsaToneCurveChannels][kQsaToneCurveMaxPoints];
  double coefC[kQsaToneCurveChannels][kQsaToneCurveMaxPoints];
  double coefD[kQsaToneCurveChannels][kQsaToneCurveMaxPoints];
  int32_t mode;
  // Sample j of channel c is the base value at x = j * 100 / 99.
  double base[kQsaToneCurveChannels][kQsaToneCurveBaseSamples];

  // Channel arguments are 0..9; -1 means every channel where stated.

  // Sets kind, space and spline mode, then gives channel c (all ten for
  // -1) n evenly spaced identity points and a zero base curve, and
  // prepares.  20003 for n above 32 (points untouched); n below 2 becomes 2.
  QsaStatus Init(icColorSpaceSignature colourSpace, int32_t n, int32_t c);
  // Replaces the first n control points of channel c with (xs, ys) and
  // prepares the channel.  The point count stays; 20003 (points untouched)
  // for n outside 1..pointCount, so that no more points are written than
  // the channel was initialised for.
  QsaStatus SetPoints(int32_t c, int32_t n, const double* xs, const double* ys);
  // Moves every control point of c (every channel of the space for -1)
  // onto the base curve, then prepares.
  QsaStatus ResetPoints(int32_t c);
  // Recomputes the correction of c (every channel of the space for -1);
  // the status of the last spline set-up (20103 for inputs that do not
  // increase), 0 in linear mode.
  QsaStatus Prepare(int32_t c);

  double BaseValue(int32_t c, double x) const;
  double Evaluate(double x, int32_t c) const;  // 0..100
  // The input on 0..100 whose Evaluate gives y (24 bisection steps).
  double Invert(double y, int32_t c) const;

  uint8_t Apply8(uint8_t value, int32_t c) const;
  uint16_t Apply16(uint16_t value, int32_t c) const;
  uint16_t Invert16(uint16_t value, int32_t c) const;
  // Each of the space's channels of every pixel through Apply8 (Apply16,
  // Invert16); both pointers skip the extra samples after each pixel.
  // Source and destination may be the same.
  void ApplyToPixels8(const uint8_t* source, uint8_t* destination, int32_t pixels, int32_t extra) const;
  void ApplyToPixels16(const uint16_t* source, uint16_t* destination, int32_t pixels, int32_t extra) const;
  void InvertPixels16(const uint16_t* source, uint16_t* destination, int32_t pixels, int32_t extra) const;

  // Kind, space, mode and everything that belongs to channel c are equal.
  bool Equals(const toneCurveSet& other, int32_t c) const;

 private:
  int32_t SpaceChannels() const;
  QsaStatus PrepareChannel(int32_t c);
  double Correction(int32_t c, double x) const;
};
