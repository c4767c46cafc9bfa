/*
 * Attaches the framework's indicator first and loads the scale picture only when that succeeded;
 * the empty language part makes VxPicturePath leave the language folder out.
 */
#include "wizard/core/vx_quality_indicator_win32.h"

#include <string>

#include "wizard/core/vx_jpeg_image_win32.h"
#include "wizard/core/vx_screen_pictures.h"

TVxQualityIndicatorControl::TVxQualityIndicatorControl() { SetScaleSize(186, 30); }

QsaStatus TVxQualityIndicatorControl::AttachWithColor(TDialog* dialog, int16_t item, QsaRGB color) {
  QsaStatus status = TQualityIndicatorControl::AttachWithColor(dialog, item, color);
  if (status != kQsaOk) return status;
  const std::string path = VxPicturePath(VxGetScreensFolderBase(), "", "QualityIndicatorBG");
  return LoadPicture(path.c_str());
}
