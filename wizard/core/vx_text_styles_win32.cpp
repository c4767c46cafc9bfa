/*
 * Asks GDI for the stock interface font's face name and keeps it for later calls.
 */
#include <windows.h>

#include "wizard/core/vx_text_styles.h"

const char* VxDefaultGuiFontFace() {
  static char face[LF_FACESIZE] = "";
  if (!face[0]) {
    LOGFONTA font{};
    if (GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font) == sizeof font)
      lstrcpynA(face, font.lfFaceName, LF_FACESIZE);
  }
  return face;
}
