/*
 * Draws a picture into a wizard page's preview box for pages that supply their own preparation
 * step. A scaled copy is passed to that step, converted to the screen's RGB through a transform
 * built for this one call, and turned into the bitmap the control shows. The caller's image is
 * left as it was.
 */
#include "wizard/print/vx_test_image_preview_win32.h"

#include <cstdio>

#include "cmm/transform/color_transform.h"
#include "colorlib/icc/display_profile.h"
#include "colorlib/icc/profile_file.h"
#include "colorlib/spaces/color_space_codes.h"
#include "framework/platform/paths.h"
#include "imaging/views/window_bitmaps_win32.h"

namespace {

// The transform from the copy's space to the screen's RGB; null (with 0)
// when the screen has no profile.
QsaStatus ScreenTransform(const QsaPixmap* copy, QsaProfileRec* imageProfile, QsaTransform** transform) {
  *transform = nullptr;
  char path[kQsaPathSize] = {};
  if (QsaGetDisplayProfilePath(path, -1) != kQsaOk) return kQsaOk;
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", path);
  QsaProfileRec* screen = nullptr;
  QsaStatus status = QsaICCOpenProfile(&screen, &location);
  // A missing screen profile is accepted above, but one that exists and does not open ends the
  // preview with its status.
  if (status != kQsaOk) return status;
  const bool lab = copy->colorSpace == kQsaSigLab || !imageProfile;
  QsaProfileRec* profiles[2] = {lab ? screen : imageProfile, screen};
  const int16_t intents[2] = {0, 0};
  status = QsaICCCreateTransform(copy->colorSpace, kQsaSigRGB, lab ? 1 : 2, profiles, intents, 0, transform);
  // The screen profile is needed only to build the transform, so it is freed whether or not that
  // succeeded.
  QsaICCFreeProfile(screen);
  return status;
}

}  // namespace

QsaStatus VxShowPreview(TVxWizardPage& page, TDisplayDataPictureCntrl& preview, int16_t item, QsaPixmap* image,
                        const VxPreviewPreparation& prepare, QsaProfileRec* imageProfile, VxPreviewSize* shown) {
  const VxPreviewSize size = VxFitPreview(kVxPreviewBoxWidth, kVxPreviewBoxHeight, image->width, image->height);
  QsaPixmap* copy = QsaScalePixmap(image, nullptr, size.width, size.height);
  if (!copy) return kQsaOutOfMemory;
  // The step gets the address of the pointer and may put another pixmap there; whatever copy
  // points to afterwards is converted and disposed of below.
  QsaStatus status = prepare ? prepare(&copy) : kQsaOk;
  QsaTransform* transform = nullptr;
  if (status == kQsaOk) status = ScreenTransform(copy, imageProfile, &transform);
  HBITMAP bitmap = nullptr;
  if (status == kQsaOk) QsaPixmapToDisplayBitmap(copy, transform, page.GetHWND(), &bitmap);
  QsaICCDisposeTransform(transform);
  QsaDisposePixmap(copy);
  // On failure the control, its place and *shown all keep their former state.
  if (status != kQsaOk) return status;
  if (!bitmap) return kQsaSystemError;
  page.PlaceItem(item, kVxPreviewBoxLeft + (kVxPreviewBoxWidth - size.width) / 2,
                 kVxPreviewBoxTop + (kVxPreviewBoxHeight - size.height) / 2, size.width, size.height);
  preview.SetBitmap(bitmap);
  *shown = size;
  ::InvalidateRect(page.GetHWND(), nullptr, TRUE);
  return kQsaOk;
}
