/*
 * Sends colours through the system's translation call, which works on arrays of COLOR: the packed
 * words are spread over one array, translated into a second and packed again. The output is
 * written only after the call succeeds.
 */
#include "cmm/transform/system_colors.h"

#include <cstring>
#include <vector>

#include "framework/platform/color_management_api.h"

namespace {

COLORTYPE TypeOf(QsaSystemColorType type) {
  switch (type) {
    case QsaSystemColorType::kGray: return COLOR_GRAY;
    case QsaSystemColorType::kRGB: return COLOR_RGB;
    case QsaSystemColorType::kXYZ: return COLOR_XYZ;
    case QsaSystemColorType::kLab: return COLOR_Lab;
    default: return COLOR_CMYK;
  }
}

// Every kind of COLOR holds its channel words first, in channel order.
static_assert(sizeof(COLOR) >= 8, "a COLOR holds four words");

}  // namespace

bool QsaSystemTranslateColors(void* transform, const uint16_t* in, int32_t count, QsaSystemColorType inType,
                              uint16_t* out, QsaSystemColorType outType) {
  // The count must not be negative: the cast to size_t would make it a huge length.
  std::vector<COLOR> from(static_cast<size_t>(count)), to(static_cast<size_t>(count));
  const int inChannels = QsaSystemColorChannels(inType), outChannels = QsaSystemColorChannels(outType);
  // Copies 2 bytes a channel, at most the 8 of CMYK, which is what the assertion on COLOR's size
  // guarantees room for.
  for (int32_t p = 0; p < count; ++p) std::memcpy(&from[size_t(p)], in + size_t(p) * inChannels, size_t(inChannels) * 2);
  if (!QsaTranslateColors(static_cast<HTRANSFORM>(transform), from.data(), DWORD(count), TypeOf(inType), to.data(),
                          TypeOf(outType)))
    return false;
  for (int32_t p = 0; p < count; ++p) std::memcpy(out + size_t(p) * outChannels, &to[size_t(p)], size_t(outChannels) * 2);
  return true;
}
