#include "cmm/transform/system_colors.h"

// There is no system colour management outside Windows.
bool QsaSystemTranslateColors(void*, const uint16_t*, int32_t, QsaSystemColorType, uint16_t*, QsaSystemColorType) {
  return false;
}
