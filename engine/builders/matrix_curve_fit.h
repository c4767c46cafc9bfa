#pragma once
// The matrix and tone-curve model of an additive RGB device (a display's
// light above black, a scanner's or camera's colours): XYZ is a 3 x 3
// matrix times one tone curve per channel, and the tone curves are taken
// from the measurements themselves.  Matrix and curves are fitted in turn:
// through the matrix's inverse every patch tells each channel's response
// at its own level, the responses of a level (or of a narrow band of
// levels, for charts whose patches rarely share one) are averaged, and the
// curve runs through them, shaped between them by a fitted
// gain-offset-gamma curve.
#include <vector>

#include "framework/core/status.h"

constexpr int kTsmMatrixCurveEntries = 256;

struct TsmMatrixCurvePatch {
  double drive[3];  // device values as the device sees them, 0..255
  double light[3];  // XYZ (for a display: above the black)
};

struct TsmMatrixCurves {
  double matrix[9];  // rows X, Y, Z; columns red, green, blue: the full channel's light
  // Per channel the response 0..1 at kTsmMatrixCurveEntries even drive
  // levels from 0 to 255, channel after channel.
  std::vector<double> response;
};

// What the light is seen against: the black the light above black rests
// on, and the white (full drive, black included) colours are judged by.
// With a frame the matrix is refined for the least colour difference (as
// CIEDE2000 weighs it, of the light with the black relative to the white)
// under the condition that the chart's white (its patch driven furthest)
// gives the white: a device that does not quite add up (a projector's
// white segment, channels that leak) then keeps its primaries' hues, where
// a fit of the light would lend each primary a share of the others.  When
// matrix and curves are all that describes the device (no tables follow
// them), they are last refined together: the curves bent smoothly away
// from the ramps where the other colours ask for it (between a chart's
// sparse ramp levels), with the largest differences brought down.
struct TsmMatrixCurveFrame {
  double black[3];
  double white[3];
  bool alone = false;  // no tables follow the matrix and curves
};

// What tells a level's departure from the fitted shape from its noise,
// where the curve is drawn towards the shape.  A display's ramps are read
// level by level: a level's noise is the scatter its own patches show
// (none for a single reading).  A scanned or photographed chart shows most
// levels in one or two patches, whose noise shows only from level to
// level: with kWithNeighbours the departures are kept only as far as each
// level's is foretold by its neighbours' (a departure the levels share,
// the device's own curve, is; the noise of single patches is not).
enum class TsmLevelNoise { kOwnScatter, kWithNeighbours };

// Fits matrix and curves (refined in the frame when one is given); 20003
// for fewer than four patches or a channel measured at fewer than two
// levels above 0, 20104 when the matrix is singular.
QsaStatus TsmFitMatrixCurves(const std::vector<TsmMatrixCurvePatch>& patches, TsmMatrixCurves* out,
                             const TsmMatrixCurveFrame* frame = nullptr,
                             TsmLevelNoise noise = TsmLevelNoise::kOwnScatter);

// A channel's response at a drive level 0..255, interpolated.
double TsmMatrixCurveResponse(const TsmMatrixCurves& curves, int channel, double drive);
