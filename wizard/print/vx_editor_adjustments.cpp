/*
 * Supplies the adjustment page with axis limits, the grey base and the quick preview. The grey
 * base is read from the profile once and then shared by the previews, each of which runs its
 * filters on the image in a fixed order and ends with the conversion to Lab.
 */
#include "wizard/print/vx_editor_adjustments.h"

#include <algorithm>

#include "cmm/world/tone_curve_base.h"
#include "colorlib/icc/profile_file.h"
#include "imaging/formats/pixmap_color.h"

VxAxisLimits VxGroupLimits(int32_t group) {
  const int16_t y = group == kVxGroupSaturation ? 0 : kVxPositionLimit;
  return {int16_t(-kVxPositionLimit), kVxPositionLimit, int16_t(-y), y};
}

// A stored 7 becomes 3 and -1 becomes 0, so the result can index group arrays.
int32_t VxGroupOfScope(int32_t scope) { return std::clamp(scope, 0, kVxGroupCount - 1); }

QsaStatus VxPrepareGreyBase(const QsaProfileLocation* location, VxGreyBase* base) {
  QsaProfileRec* profile = nullptr;
  QsaStatus status = location ? QsaICCOpenProfile(&profile, location) : kQsaBadArgument;
  if (status) return status;
  status = QsaToneCurveBaseFromProfile(profile, &base->curves, -1);
  QsaICCFreeProfile(profile);
  // Built only from curves that were read successfully, so table and curves belong together.
  if (!status) base->inverse = VxGreyInverseTable(base->curves);
  return status;
}

QsaStatus VxFastVariationPreview(QsaPixmap** image, const VxEditorPositions& p, int32_t group, const VxGreyBase& base,
                                 const VxPreviewTransforms& t) {
  toneCurveSet grey = base.curves;
  // The curve maker stands first so that it runs in the grey group too. At position 0/0 it
  // declines, and the filter then works with the unchanged base curves.
  if (VxMakeGrayBalanceCurves(p, base.curves, &grey) || group == kVxGroupGrayBalance) {
    TVxEditorGrayCorrectionFilter filter(&grey, &base.inverse);
    QsaApplyPixelTransform(*image, nullptr, &filter);
  }
  toneCurveSet colour{};
  if (VxMakeColorCorrectionCurves(p, (*image)->colorSpace, &colour)) {
    auto* pixels = static_cast<uint8_t*>(QsaLockPixmap(*image));
    // Source and target are the same bytes; the curves work in place.
    colour.ApplyToPixels8(pixels, pixels, (*image)->height * (*image)->width, QsaGetPixmapExtraChannels(*image));
    QsaUnlockPixmap(*image);
  }
  if (VxHasLabEdit(p)) {
    TVxEditorCntrstStrtnBrghtFilter filter(VxLabEditFromPositions(p, (*image)->colorSpace), (*image)->colorSpace,
                                           t.toLab, t.fromLab);
    QsaApplyPixelTransform(*image, nullptr, &filter);
  }
  QsaPixmap* lab = nullptr;
  const QsaStatus status = QsaConvertPixmap(*image, &lab, t.preview, nullptr, nullptr, nullptr);
  // On failure *image is still the filtered picture in its old space, and still the caller's.
  if (status) return status;
  QsaDisposePixmap(*image);
  *image = lab;
  return kQsaOk;
}
