#pragma once
// The adjustment step's portable part: the groups' limits, the profile's
// base grey curves with their inverse table, and the quick preview of one
// variation (filters on the image, then to Lab through the preview
// transform).
#include <cstdint>
#include <vector>

#include "cmm/transform/color_transform.h"
#include "colorlib/separation/tone_curve_set.h"
#include "imaging/formats/pixmap.h"
#include "wizard/print/vx_editor_colour_edits.h"

struct VxAxisLimits {
  int16_t xMin, xMax, yMin, yMax;
};
// Saturation has no y axis (0..0); the other groups -80..80 on both.
VxAxisLimits VxGroupLimits(int32_t group);
// "EditedLastScope" as a group: clamped to 0..3.
int32_t VxGroupOfScope(int32_t scope);

struct VxGreyBase {
  toneCurveSet curves{};
  std::vector<double> inverse;
};
// The profile's grey curves for every channel and their inverse table;
// the open or curve status on failure.
QsaStatus VxPrepareGreyBase(const QsaProfileLocation* location, VxGreyBase* base);

// The transforms of the quick preview (any may be null).
struct VxPreviewTransforms {
  const QsaTransform* toLab = nullptr;
  const QsaTransform* fromLab = nullptr;
  const QsaTransform* preview = nullptr;  // profile space to Lab
};
// One variation drawn quickly on an 8-bit image in the profile's space:
// the grey correction (when grey-balance curves can be made, and always
// while group 2 is shown), the colour-correction curves on the bytes, the
// Lab edit when any of its positions is set; then the image to Lab, which
// replaces *image.  The conversion's status.
QsaStatus VxFastVariationPreview(QsaPixmap** image, const VxEditorPositions& positions, int32_t group,
                                 const VxGreyBase& base, const VxPreviewTransforms& transforms);
