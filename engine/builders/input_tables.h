#pragma once
// Filling the colour tables of device profiles: the forward tables over a
// grid of three (RGB 0..255) or four (CMYK 0..100) device channels, whose
// nodes a device model turns into colours, and the inverse table over a
// grid of the connection space.  16-bit values in table order (first
// channel slowest, last fastest), three per node.
#include <cstdint>

#include "colorlib/adapt/channel_curves.h"
#include "engine/api/tsm_handle.h"

// The top of an RGB device channel in the tables (0..255).
inline constexpr double kTsmRgbLevelTop = 255;

// A node routine: three input values to three output values.
using TsmTableNode = QsaStatus (*)(void* context, const double* in, double* out);
// A device model: the device values of a node to a colour in output.
using TsmDeviceModel = QsaStatus (*)(void* context, const double* device, icColorSpaceSignature output,
                                     double* out);

// Where a table's progress goes: the handle's progress entry, reported as
// a fraction of [start, end].
struct TsmTableProgress {
  const TsmHandle* handle;
  double start, end;
};

// Flags of the forward tables.  kTsmLenientPlausibility holds the nodes'
// colours only to real colours, not to the object colours of the white:
// for colours relative to a medium's white, which others may exceed in X,
// Y or Z (a scanner's chart paper, a camera's white).
enum : int { kTsmForceBlack = 1, kTsmForceWhite = 2, kTsmLenientPlausibility = 4 };

// The tone adjustments of a camera's perceptual table (they run only when
// camera and perceptual are both set).
struct TsmToneAdjustments {
  int32_t camera;
  int32_t perceptual;
  int32_t fixedEdit;        // the fixed colour edit of skin and foliage
  int32_t highKeyContrast;  // the high-key tone curve
  int16_t push;             // push tone curve strength, 0 off
  int16_t contrast;         // 0 off
  int16_t enhanceDark;      // 1 high, -1 low, 0 off
  int16_t enhanceDarkStrength;
  int16_t saturateSaturated;  // 0 off
  int16_t saturatePastel;     // 0 off
  int16_t neutraliseTints;    // 0..100, -1 off
};

// The three-channel table: node (i, j, k) is the RGB value (i, j, k) x
// 255 / (g - 1), taken back through the device curves when given; the
// model's Lab colour, adjusted, made plausible (leniently with
// kTsmLenientPlausibility or a camera's adjustments), in pcs and through
// the PCS curves when given.  Flag kTsmForceBlack makes the black node
// Lab (0, 0, 0), kTsmForceWhite the white node Lab (100, 0, 0).  20703
// without table, 20002 when the progress entry asks to stop; the model's
// or an adjustment's failure.
QsaStatus QsaFillInputTable3(uint16_t* table, int g, icColorSpaceSignature pcs, int flags, TsmDeviceModel model,
                             void* context, const QsaChannelCurveRec* pcsCurves,
                             const QsaChannelCurveRec* deviceCurves, const TsmTableProgress& progress,
                             const TsmToneAdjustments* tone);
// The four-channel table over CMYK 0..100: kTsmForceWhite makes the node
// without ink Lab (100, 0, 0), kTsmForceBlack the full node Lab (0, 0, 0);
// no adjustments and no plausibility step.
QsaStatus QsaFillInputTable4(uint16_t* table, int g, icColorSpaceSignature pcs, int flags, TsmDeviceModel model,
                             void* context, const QsaChannelCurveRec* pcsCurves,
                             const QsaChannelCurveRec* deviceCurves, const TsmTableProgress& progress);

// Grid of g^3 nodes over the channel ranges of pcs; the node routine
// gives RGB (0..255), followed by the post-curves when given.  Forced
// black gives RGB 0, forced white 255.
QsaStatus TsmFillInverseTable(uint16_t* table, int g, icColorSpaceSignature pcs, TsmTableNode node, void* context,
                              const QsaChannelCurveRec* postCurves, int forced, const TsmTableProgress& progress);

// Scales a* and b* by 1 / (f 10000 / ((sqrt(L / 100) + 1) / 2) / (a^2 +
// b^2)^2 + 1), f = 0.05 + 0.0095 strength: near-neutral colours lose
// their tint, the more the stronger.  The colour is in space.
QsaStatus QsaNeutralizeTints(double* colour, icColorSpaceSignature space, double strength);
