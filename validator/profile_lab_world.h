#pragma once
// The colour conversion that the converter needs from one display profile:
// its two colour-space sides, and RGB device words to Lab words through
// the profile's matrix and tone curves with the relative colorimetric
// intent.  Words are 16-bit channel values over the full range (Lab: L on
// 0..100, a and b on -128..127).
#include <array>
#include <cstdint>
#include <vector>

#include "framework/core/status.h"
#include "framework/platform/mem_file.h"

class ProfileLabWorld {
 public:
  // The profile's device and connection sides as colour-space codes.
  static QsaStatus ReadSides(const QsaProfileLocation& location, uint32_t* input, uint32_t* output);

  // Reads the colorants and tone curves of an RGB matrix/TRC display
  // profile; 20005 for a profile of another kind.
  QsaStatus Init(const QsaProfileLocation& location);
  QsaStatus Match(const uint16_t rgb[3], uint16_t lab[3]) const;

 private:
  struct Curve {
    uint32_t type = 0;              // 'curv' or 'para'
    std::array<double, 7> params{};  // 'para': g, a, b, c, d, e, f
    int function = 0;
    std::vector<uint16_t> table;    // 'curv' entries
    double Evaluate(double x) const;
  };

  double colorants_[3][3] = {};  // rows X, Y, Z; columns R, G, B (Y of white 1)
  Curve curves_[3];
  bool ready_ = false;
};
