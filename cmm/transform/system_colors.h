#pragma once
// The system's colour management as image transforms use it: count
// colours of 16-bit words through a system transform handle.
#include <cstdint>

enum class QsaSystemColorType { kGray, kRGB, kXYZ, kLab, kCMYK };

// The type for a colour-space code: grey for any space without its own.
QsaSystemColorType QsaSystemColorTypeOf(uint32_t space);
int QsaSystemColorChannels(QsaSystemColorType type);  // 1 grey, 4 CMYK, else 3
// False when the service is missing or fails.
bool QsaSystemTranslateColors(void* transform, const uint16_t* in, int32_t count, QsaSystemColorType inType,
                              uint16_t* out, QsaSystemColorType outType);
