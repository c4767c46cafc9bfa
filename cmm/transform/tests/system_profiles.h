#pragma once
// Profiles of Debian's colour packages that the transform tests convert
// between (ArgyllCMS's reference profiles among them), and the list of
// every profile of the machine's colour folders.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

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
// A wide-gamut matrix profile whose red colorant has a Z below zero.
inline constexpr const char* kRec2020 = "/usr/share/color/argyll/ref/Rec2020.icm";

// The profiles of the machine's colour folders: Debian's free ICC
// profiles with ghostscript's below them, and ArgyllCMS's reference
// profiles; sorted.
inline std::vector<std::string> ColourFolderProfiles() {
  namespace fs = std::filesystem;
  std::vector<std::string> paths;
  for (const char* folder : {"/usr/share/color/icc", "/usr/share/color/argyll/ref"}) {
    std::error_code error;
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
      std::string extension = entry->path().extension().string();
      for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
      if (entry->is_regular_file() && (extension == ".icc" || extension == ".icm"))
        paths.push_back(entry->path().string());
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}
