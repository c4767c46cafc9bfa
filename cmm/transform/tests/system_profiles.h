#pragma once
// Profiles of Debian's colour packages that the transform tests convert
// between.
inline constexpr const char* kSrgb = "/usr/share/color/icc/sRGB.icc";
inline constexpr const char* kAdobe = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
inline constexpr const char* kCmyk = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
inline constexpr const char* kPressCmyk = "/usr/share/color/icc/ghostscript/ps_cmyk.icc";
