#pragma once
// Profiles of Debian's colour packages that the transform tests convert
// between (ArgyllCMS's reference profiles among them).
inline constexpr const char* kSrgb = "/usr/share/color/icc/sRGB.icc";
inline constexpr const char* kAdobe = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
inline constexpr const char* kCmyk = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
inline constexpr const char* kPressCmyk = "/usr/share/color/icc/ghostscript/ps_cmyk.icc";
inline constexpr const char* kGrey = "/usr/share/color/icc/ghostscript/sgray.icc";
// Grey profiles of a pure gamma 1.0 curve (XYZ connection), and of a
// gamma curve towards Lab.
inline constexpr const char* kLinearGrey = "/usr/share/color/icc/Gray.icc";
inline constexpr const char* kLabGrey = "/usr/share/color/icc/Gray-CIE_L.icc";
// A version 4 matrix profile of parametric tone curves.
inline constexpr const char* kParametricRgb = "/usr/share/color/icc/ghostscript/ps_rgb.icc";
// A matrix profile whose tone curves are linear (tables of 1024 words).
inline constexpr const char* kLinearRgb = "/usr/share/color/argyll/ref/ProPhotoLin.icm";
