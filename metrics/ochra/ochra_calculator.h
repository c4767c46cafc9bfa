// Conversions between colour spaces and the delta E formulas.  Results are
// computed in double precision and stored as floats; an output vector
// receives the input's conditions and channels 0 to 2.
#pragma once

#include "metrics/ochra/color_vector.h"
#include "metrics/ochra/spectrum.h"

namespace Norvane {
namespace Ochra {
namespace Internals {

class OchraCalculator {
 public:
  // Marks a difference that cannot be computed.
  static constexpr float NotComputable = 1000000.0f;

  bool GetVector_CIELab(const KvColorVector& xyz, KvColorVector& output) const;
  bool GetVector_CIEXYZ(const KvColorVector& lab, KvColorVector& output) const;
  bool GetVector_CIEXYZ(const KvSpectrum& spectrum, const KvMeasureConditions& conditions,
                        KvColorVector& output) const;
  bool GetVector_CIELCh_ab(const KvColorVector& lab, KvColorVector& output) const;
  bool GetVector_DeltaCIELCH_ab(const KvColorVector& first, const KvColorVector& second,
                                KvColorVector& output) const;
  bool GetVector_CIExyY(const KvColorVector& xyz, KvColorVector& output) const;
  bool GetVector_CIEuvY1976(const KvColorVector& input, KvColorVector& output) const;
  bool GetVector_CIEuvY1960(const KvColorVector& input, KvColorVector& output) const;
  bool GetVector_CIELab_RGB(const KvColorVector& lab, KvColorVector& output) const;

  float GetDeltaE_CIELAB(const KvColorVector& first, const KvColorVector& second) const;
  float GetDeltaE_94(const KvColorVector& first, const KvColorVector& second, double kL, double kC,
                     double kH) const;
  float GetDeltaE_CMC(const KvColorVector& first, const KvColorVector& second, double l, double c) const;
  float GetDeltaE_2000(const KvColorVector& first, const KvColorVector& second, double kL, double kC,
                       double kH) const;
};

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
