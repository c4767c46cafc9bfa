/*
 * Supplies a fixed interface face where no system font is queried.
 */
#include "wizard/core/vx_text_styles.h"

const char* VxDefaultGuiFontFace() { return "Arial"; }
