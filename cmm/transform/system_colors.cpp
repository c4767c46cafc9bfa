/*
 * Maps a colour-space code to the type used with the system's colour management, and a type to its
 * channel words per colour; an unlisted code counts as grey, so as one word.
 */
#include "cmm/transform/system_colors.h"

#include "colorlib/spaces/color_space_codes.h"

QsaSystemColorType QsaSystemColorTypeOf(uint32_t space) {
  switch (space) {
    case kQsaSigCMYK: return QsaSystemColorType::kCMYK;
    case kQsaSigLab: return QsaSystemColorType::kLab;
    case kQsaSigRGB: return QsaSystemColorType::kRGB;
    case kQsaSigXYZ: return QsaSystemColorType::kXYZ;
    default: return QsaSystemColorType::kGray;
  }
}

int QsaSystemColorChannels(QsaSystemColorType type) {
  switch (type) {
    case QsaSystemColorType::kGray: return 1;
    case QsaSystemColorType::kCMYK: return 4;
    default: return 3;
  }
}
